// Opening the largest archive the format allows (65535 directory records)
// and reading every entry by name, beside reading the same bytes with one
// pread each.
//
// Name offsets are signed 16-bit, so at most 32768 names can start in the
// names block; with 3-letter names that is 8192 distinct entries. The other
// records repeat those names, so opening still checks all 65535 of them.

#include "Resources/Archive/ArchiveFormat.h"
#include "Resources/Archive/ResourceArchive.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The header takes the record count as a uint16_t, and 65535 is the largest value that fits.
constexpr size_t RecordCount = 65535;
constexpr size_t NameLength = 3;
// Each name takes NameLength bytes plus a terminating zero, so name i starts at i * 4: 32768 / 4 =
// 8192 names. The last one starts at 8191 * 4 = 32764, which still fits a signed 16-bit offset.
constexpr size_t DistinctNames = 32768 / (NameLength + 1);

// Built once and written to a temporary file, which the destructor deletes.
struct FBenchArchive
{
    std::filesystem::path Path;
    // Names[i] is NameOf(i), and Entries[i] holds that name's bytes.
    std::vector<std::string> Names;
    std::vector<FArchiveEntry> Entries; // of the distinct names, in name order

    FBenchArchive();
    ~FBenchArchive() { std::filesystem::remove(Path); }
};

// Writes Index in base 36, most significant digit first, padded with 'a' (digit zero). For
// example, 37 gives 37 % 36 = 1 ('b') last, then 1 ('b'), then 0 ('a'): "abb". Results stay
// distinct below 36^3 = 46656, which covers all 8192 names.
std::string NameOf(size_t Index)
{
    static constexpr char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name(NameLength, 'a');
    for (size_t Place = 0; Place < NameLength; ++Place, Index /= 36)
    {
        Name[NameLength - 1 - Place] = Digits[Index % 36];
    }
    return Name;
}

FBenchArchive::FBenchArchive()
{
    // The process id in the file name keeps concurrent runs from writing the same file.
    Path = std::filesystem::temp_directory_path() / ("talox-archive-bench-" + std::to_string(::getpid()) + ".rsc");
    // A fixed seed gives the same entry sizes, and so the same file, on every run.
    std::mt19937 Random(20261214);
    // Sizes run from 64 to 4096 inclusive, so every entry fits the 4096-byte buffer of
    // RawPreadAll.
    std::uniform_int_distribution<uint32_t> Size(64, 4096);

    std::vector<uint8_t> Directory;
    std::vector<uint8_t> NameBlock;
    std::vector<uint8_t> Data;
    for (size_t Index = 0; Index < DistinctNames; ++Index)
    {
        Names.push_back(NameOf(Index));
        NameBlock.insert(NameBlock.end(), Names.back().begin(), Names.back().end());
        NameBlock.push_back(0);
        const uint32_t EntrySize = Size(Random);
        // The offset is taken before Data grows, so it is where this entry's bytes begin, counted
        // from the start of the data block.
        Entries.push_back({static_cast<uint32_t>(Data.size()), EntrySize, 0});
        // Each entry is filled with its index truncated to a byte.
        Data.resize(Data.size() + EntrySize, static_cast<uint8_t>(Index));
    }
    // Record i reuses name and entry i % 8192. Record 8193, for example, points at name offset 4
    // and entry 1. The records keep data-relative offsets; only Entries are made absolute below.
    for (size_t Index = 0; Index < RecordCount; ++Index)
    {
        const FArchiveEntry& Entry = Entries[Index % DistinctNames];
        AppendArchiveRecord(Directory, {static_cast<int16_t>((Index % DistinctNames) * (NameLength + 1)), 0, 0,
                                        Entry.Offset, Entry.Size});
    }

    // The header is derived from the record count and the three block sizes; its DataBase is where
    // the data block starts in the file.
    const FArchiveHeader Header =
        WriterLayoutHeader(static_cast<uint16_t>(RecordCount), static_cast<uint32_t>(Directory.size()),
                           static_cast<uint32_t>(NameBlock.size()), static_cast<uint32_t>(Data.size()));
    // Entries are made absolute so RawPreadAll can pread them straight from the file.
    for (FArchiveEntry& Entry : Entries)
    {
        Entry.Offset += Header.DataBase;
    }

    std::vector<uint8_t> Bytes;
    AppendArchiveHeader(Bytes, Header);
    // The blocks go out in the order header, directory, names, data. The absolute offsets above
    // rely on Data landing at Header.DataBase.
    for (const auto* Block : {&Directory, &NameBlock, &Data})
    {
        Bytes.insert(Bytes.end(), Block->begin(), Block->end());
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any benchmark opens it.
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

const FBenchArchive& BenchArchive()
{
    // A function-local static is built on first use and shared by all three benchmarks. Its
    // destructor removes the file at exit.
    static const FBenchArchive Archive;
    return Archive;
}

// Each iteration opens the archive from scratch. An EntryCount of 8192 shows the 65535 records
// collapsed to the distinct names.
void ArchiveOpen(benchmark::State& State)
{
    const FBenchArchive& Bench = BenchArchive();
    for (auto _ : State)
    {
        FResourceArchive Archive;
        if (!Archive.Open(Bench.Path) || Archive.EntryCount() != DistinctNames)
        {
            State.SkipWithError("the archive did not open");
        }
        benchmark::DoNotOptimize(Archive);
    }
    State.counters["records"] = RecordCount;
}
BENCHMARK(ArchiveOpen)->Unit(benchmark::kMillisecond);

void ArchiveReadAll(benchmark::State& State)
{
    const FBenchArchive& Bench = BenchArchive();
    // Opened once outside the loop, so only the lookups by name and the reads are timed.
    FResourceArchive Archive;
    if (!Archive.Open(Bench.Path))
    {
        State.SkipWithError("the archive did not open");
    }
    // Bytes accumulates over all iterations, which matches what SetBytesProcessed expects as a
    // total.
    size_t Bytes = 0;
    for (auto _ : State)
    {
        for (const std::string& Name : Bench.Names)
        {
            auto Entry = Archive.Read(Name);
            Bytes += Entry->size();
            benchmark::DoNotOptimize(Entry);
        }
    }
    State.SetBytesProcessed(static_cast<int64_t>(Bytes));
    State.counters["entries"] = static_cast<double>(Bench.Names.size());
}
BENCHMARK(ArchiveReadAll)->Unit(benchmark::kMillisecond);

// The floor: the same entries read by offset, one pread each, into one buffer.
void RawPreadAll(benchmark::State& State)
{
    const FBenchArchive& Bench = BenchArchive();
    // The file is opened once, so the loop times only the preads.
    const int File = ::open(Bench.Path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> Buffer(4096);
    size_t Bytes = 0;
    for (auto _ : State)
    {
        // Every read lands in the same buffer, overwriting the last one.
        for (const FArchiveEntry& Entry : Bench.Entries)
        {
            // Any read shorter than the entry's size marks the run as failed.
            if (::pread(File, Buffer.data(), Entry.Size, Entry.Offset) != static_cast<ssize_t>(Entry.Size))
            {
                State.SkipWithError("short read");
            }
            Bytes += Entry.Size;
            benchmark::DoNotOptimize(Buffer.data());
        }
    }
    ::close(File);
    State.SetBytesProcessed(static_cast<int64_t>(Bytes));
}
BENCHMARK(RawPreadAll)->Unit(benchmark::kMillisecond);
} // namespace
