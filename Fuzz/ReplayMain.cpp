// Replay driver for compilers without libFuzzer: runs every file of the given
// folders (or files) through LLVMFuzzerTestOneInput, then a fixed number of
// deterministic mutations of each (bit flips, byte changes, truncation,
// insertion, splicing of two seeds), so a replay also explores nearby inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace
{
// Xorshift generator with a fixed start state, so each replay of the same seeds in the same order
// makes the same mutations.
struct FMutator
{
    uint64_t State = 0x9E3779B97F4A7C15ull;
    uint64_t Next()
    {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return State;
    }
    // Maps a draw to 0 to Limit-1 by modulo, and to 0 when Limit is 0, so callers on empty inputs
    // need no check.
    size_t Below(size_t Limit) { return Limit == 0 ? 0 : static_cast<size_t>(Next() % Limit); }
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void Run(const std::vector<uint8_t>& Input)
{
    // A copy of exactly the input's size, so ASan sees any read past its end.
    std::vector<uint8_t> Copy(Input);
    // An empty input goes in as a null pointer with size 0 instead of the data pointer of an empty
    // vector.
    LLVMFuzzerTestOneInput(Copy.empty() ? nullptr : Copy.data(), Copy.size());
}

std::vector<uint8_t> Mutate(FMutator& Random, std::vector<uint8_t> Input, const std::vector<uint8_t>& Other)
{
    // Each mutation applies one to four edits in a row, each to the result of the one before.
    const int Steps = 1 + static_cast<int>(Random.Below(4));
    for (int Step = 0; Step < Steps; ++Step)
    {
        switch (Random.Below(6))
        {
        case 0:
            if (!Input.empty())
            {
                Input[Random.Below(Input.size())] ^= static_cast<uint8_t>(1u << Random.Below(8));
            }
            break;
        case 1:
            if (!Input.empty())
            {
                Input[Random.Below(Input.size())] = static_cast<uint8_t>(Random.Next());
            }
            break;
        case 2:
            // Truncates to any length from 0 to the full size, so an input may become empty.
            Input.resize(Random.Below(Input.size() + 1));
            break;
        case 3:
            // The insert position runs from 0 to the size, so a byte may also be appended at the
            // end.
            Input.insert(Input.begin() + static_cast<std::ptrdiff_t>(Random.Below(Input.size() + 1)),
                         static_cast<uint8_t>(Random.Next()));
            break;
        case 4:
            if (!Input.empty())
            {
                // Interesting integer values: 0, -1, 0x7FFF..., small numbers.
                static const uint32_t Values[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 1, 255, 65535, 4096, 4097};
                const uint32_t Value = Values[Random.Below(std::size(Values))];
                const size_t At = Random.Below(Input.size());
                // The copy is clipped at the end of the input: with size 6 and At 4, only the
                // first 2 bytes of Value in memory order are written.
                const size_t Count = std::min<size_t>(4, Input.size() - At);
                std::memcpy(Input.data() + At, &Value, Count);
            }
            break;
        default:
            if (!Other.empty())
            {
                const size_t From = Random.Below(Other.size());
                // From and Count keep the spliced range inside Other: with size 10 and From 7,
                // Count is 0 to 3.
                const size_t Count = Random.Below(Other.size() - From + 1);
                const size_t At = Random.Below(Input.size() + 1);
                Input.insert(Input.begin() + static_cast<std::ptrdiff_t>(At),
                             Other.begin() + static_cast<std::ptrdiff_t>(From),
                             Other.begin() + static_cast<std::ptrdiff_t>(From + Count));
            }
            break;
        }
    }
    return Input;
}
} // namespace

int main(int Argc, char** Argv)
{
    int Mutations = 0;
    std::vector<std::vector<uint8_t>> Seeds;
    for (int Index = 1; Index < Argc; ++Index)
    {
        const std::string Argument = Argv[Index];
        // Matches the prefix only at position 0; the 12 skipped characters are the prefix itself,
        // and a non-numeric count makes std::stoi throw.
        if (Argument.rfind("--mutations=", 0) == 0)
        {
            Mutations = std::stoi(Argument.substr(12));
            continue;
        }
        const std::filesystem::path Path(Argument);
        if (std::filesystem::is_directory(Path))
        {
            // Only the folder's top level is read, and seeds go in directory iteration order,
            // which decides which draws each seed gets.
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
            {
                if (Entry.is_regular_file())
                {
                    Seeds.push_back(ReadFile(Entry.path()));
                }
            }
        }
        else if (std::filesystem::is_regular_file(Path))
        {
            Seeds.push_back(ReadFile(Path));
        }
        else
        {
            std::fprintf(stderr, "No such input: %s\n", Argument.c_str());
            return 1;
        }
    }
    // The empty seed always runs, and it also keeps Seeds nonempty for the partner draw below.
    Seeds.push_back({});
    FMutator Random;
    size_t Runs = 0;
    for (const auto& Seed : Seeds)
    {
        Run(Seed);
        ++Runs;
        for (int Round = 0; Round < Mutations; ++Round, ++Runs)
        {
            // The splice partner can be any seed, including this one or the empty seed.
            Run(Mutate(Random, Seed, Seeds[Random.Below(Seeds.size())]));
        }
    }
    std::printf("Replayed %zu seeds, %zu runs\n", Seeds.size(), Runs);
    return 0;
}
