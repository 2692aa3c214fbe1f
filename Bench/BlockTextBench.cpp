// Parsing a class library against the floor of any line-based reader: a
// plain memchr line split of the same bytes. Goal: parsing within 4x of it.

#include "Resources/BlockText/BlockText.h"
#include "Resources/Values/ValueParsers.h"
#include "Support/BlockTextBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// About 1 MB of class library text.
const std::string& LibraryText()
{
    static const std::string Text = []
    {
        std::string Written;
        // Starting at 2000 classes and adding 500 each pass, the whole text is regenerated until
        // it reaches 1 MiB (1048576 bytes). The kept text is the first one at or past that size.
        for (size_t Count = 2000; Written.size() < (1u << 20); Count += 500)
        {
            Written = Fixture::WriteBlockText(Fixture::MakeClassLibrary(Count));
        }
        return Written;
    }();
    return Text;
}

// Returns views into Text without copying, valid only while Text lives. A last line without a line
// feed is still returned, but a trailing line feed adds no empty line. For example, "a\n\nb" gives
// "a", "", "b".
std::vector<std::string_view> SplitAtLineFeeds(std::string_view Text)
{
    std::vector<std::string_view> Lines;
    const char* Cursor = Text.data();
    const char* const End = Cursor + Text.size();
    while (Cursor < End)
    {
        const void* Feed = std::memchr(Cursor, '\n', static_cast<size_t>(End - Cursor));
        const char* LineEnd = Feed ? static_cast<const char*>(Feed) : End;
        Lines.emplace_back(Cursor, static_cast<size_t>(LineEnd - Cursor));
        Cursor = LineEnd + (Feed ? 1 : 0);
    }
    return Lines;
}

void BM_MemchrLineSplit(benchmark::State& State)
{
    const std::string& Text = LibraryText();
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(SplitAtLineFeeds(Text));
    }
    // The total is iterations times the text size, so the rate matches the parse benchmark byte
    // for byte.
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_ParseBlockFile(benchmark::State& State)
{
    const std::string& Text = LibraryText();
    for (auto _ : State)
    {
        auto Root = ParseBlockFile(Text);
        benchmark::DoNotOptimize(Root);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}

void BM_ParseFloat(benchmark::State& State)
{
    // The inputs mix short decimals, a negative integer, exponent notation, a 39-digit integer and
    // a long fraction.
    const std::vector<std::string> Values = {
        "12.5", "0.1", "-3", "1e-40", "340282346638528859811704183484516925440", "3.14159265358979323846"};
    for (auto _ : State)
    {
        for (const std::string& Value : Values)
        {
            benchmark::DoNotOptimize(ParseFloat(Value));
        }
    }
    // Items count every parsed value, six per iteration.
    State.SetItemsProcessed(static_cast<int64_t>(State.iterations() * Values.size()));
}
} // namespace

BENCHMARK(BM_MemchrLineSplit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseBlockFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseFloat);
