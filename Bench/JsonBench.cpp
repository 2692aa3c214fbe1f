// Parsing and writing a 10 MB tool document (manifest-like entries, demo
// records, a compact tile run, strings with escapes), beside nlohmann::json
// doing the same work on the same text when its header is installed.
#include "Tools/JsonTreeWriter.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <malloc.h>
#include <string>

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>
#define TALOX_BENCH_NLOHMANN 1
#endif

namespace
{
constexpr size_t TargetBytes = 10 * 1024 * 1024;

// On these machines a fresh page costs more than writing a whole line of
// JSON, and whether memory is fresh depends on which benchmark ran before.
// Keeping freed memory in the process makes every run measure the code.
const bool bKeepFreedMemory = []
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

void WriteEntry(FJsonWriter& Writer, uint32_t Index)
{
    Writer.BeginObject();
    Writer.KeyString("Name", fmt::format("common\\data\\sound\\{}\\\"voice\" {}.wav", Index % 7, Index));
    Writer.KeyUnsigned("Size", Index * 2654435761u);
    Writer.KeyInt("Offset", -static_cast<int32_t>(Index % 100000));
    Writer.Key("X");
    Writer.Number(Index * 0.37 + 0.125);
    Writer.Key("Y");
    Writer.Number(static_cast<float>(Index) / 3.0f);
    Writer.KeyBool("Loop", Index % 3 == 0);
    Writer.KeyString("Text", "Caf\xC3\xA9 \xD0\x90\xD0\xB1\tline\nnext \x01 end");
    Writer.Key("Files");
    Writer.BeginArray();
    for (uint32_t File = 0; File < Index % 3 + 1; ++File)
    {
        Writer.BeginObject();
        Writer.KeyString("Path", fmt::format("Common/Data/Sound/Voice{}_{}.wav", Index, File));
        Writer.KeyString("Hash", fmt::format("{:016x}", uint64_t{Index} * 0x9E3779B97F4A7C15ull + File));
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.Key("Tiles");
    Writer.Separator();
    Writer.Text += '[';
    for (uint32_t Tile = 0; Tile < 24; ++Tile)
    {
        Writer.Text += fmt::format("{}{}", Tile == 0 ? "" : ",", (Index + Tile * 13) % 400);
    }
    Writer.Text += ']';
    Writer.EndObject();
}

const std::string& Document()
{
    static const std::string Text = []
    {
        FJsonWriter Writer;
        Writer.BeginObject();
        Writer.KeyInt("Version", 1);
        Writer.Key("Entries");
        Writer.BeginArray();
        for (uint32_t Index = 0; Writer.Text.size() < TargetBytes; ++Index)
        {
            WriteEntry(Writer, Index);
        }
        Writer.EndArray();
        Writer.EndObject();
        return Writer.Text;
    }();
    return Text;
}

void BM_JsonParse(benchmark::State& State)
{
    const std::string& Text = Document();
    // A first tree, untimed, brings the process the memory every later one
    // reuses; otherwise whichever parser runs first pays for fresh pages.
    benchmark::DoNotOptimize(ParseJson(Text));
    for (auto _ : State)
    {
        auto Root = ParseJson(Text);
        if (!Root)
        {
            State.SkipWithError("the document did not parse");
        }
        benchmark::DoNotOptimize(Root);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}
// Stable reference: callgrind counts 376 M instructions in one ParseJson of
// the document (--toggle-collect='ParseJson(*').
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

// Parsed once, so that the write benchmarks do not also time the freeing of
// the previous run's tree.
const FJsonValue& ParsedDocument()
{
    static const FJsonValue Root = ParseJson(Document()).value_or(FJsonValue{});
    return Root;
}

void BM_JsonWrite(benchmark::State& State)
{
    const FJsonValue& Root = ParsedDocument();
    size_t Written = 0;
    for (auto _ : State)
    {
        FJsonWriter Writer;
        WriteJsonValue(Writer, Root);
        Written = Writer.Text.size();
        benchmark::DoNotOptimize(Writer.Text);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Written));
}
// Stable reference: callgrind counts 252 M instructions in one
// WriteJsonValue of the parsed document (--toggle-collect='WriteJsonValue*').
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

#ifdef TALOX_BENCH_NLOHMANN
void BM_NlohmannParse(benchmark::State& State)
{
    const std::string& Text = Document();
    benchmark::DoNotOptimize(nlohmann::json::parse(Text));
    for (auto _ : State)
    {
        auto Root = nlohmann::json::parse(Text);
        benchmark::DoNotOptimize(Root);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& State)
{
    static const auto Root = nlohmann::json::parse(Document());
    size_t Written = 0;
    for (auto _ : State)
    {
        std::string Text = Root.dump(2);
        Written = Text.size();
        benchmark::DoNotOptimize(Text);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Written));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
#endif
} // namespace
