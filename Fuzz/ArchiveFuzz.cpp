// Opens arbitrary bytes as a resource archive and reads every entry it lists.
// Beyond surviving, no single allocation may exceed the file's size by more
// than the fixed costs of opening a file, and every entry must lie inside it.

#include "Resources/Archive/ResourceArchive.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargestAllocation{0};

void NoteAllocation(size_t Size)
{
    if (!gWatching.load(std::memory_order_relaxed))
    {
        return;
    }
    size_t Largest = gLargestAllocation.load(std::memory_order_relaxed);
    while (Size > Largest && !gLargestAllocation.compare_exchange_weak(Largest, Size))
    {
    }
}

// One in-memory file per process, rewritten for every input: it never
// reaches a disk, and the archive opens it by path like any other file.
struct FFuzzFile
{
    int Descriptor = ::memfd_create("talox-archive-fuzz", MFD_CLOEXEC);
    std::filesystem::path Path = "/proc/self/fd/" + std::to_string(Descriptor);

    void Write(const uint8_t* Data, size_t Size) const
    {
        if (Descriptor < 0 || ::ftruncate(Descriptor, 0) != 0)
        {
            std::abort();
        }
        for (size_t Done = 0; Done < Size;)
        {
            const ssize_t Written = ::pwrite(Descriptor, Data + Done, Size - Done, static_cast<off_t>(Done));
            if (Written <= 0)
            {
                std::abort();
            }
            Done += static_cast<size_t>(Written);
        }
    }
};

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "ArchiveFuzz: %s\n", What);
    std::abort();
}
} // namespace

// Every plain and array form goes through one counting allocation, so that
// each memory block is freed by the family that made it.
namespace
{
void* CountedAllocation(size_t Size) noexcept
{
    NoteAllocation(Size);
    return std::malloc(Size ? Size : 1);
}

void* CountedAllocationOrThrow(size_t Size)
{
    if (void* Memory = CountedAllocation(Size))
    {
        return Memory;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t Size)
{
    return CountedAllocationOrThrow(Size);
}
void* operator new[](size_t Size)
{
    return CountedAllocationOrThrow(Size);
}
void* operator new(size_t Size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(Size);
}
void* operator new[](size_t Size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(Size);
}
void operator delete(void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, size_t) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, size_t) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, const std::nothrow_t&) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, const std::nothrow_t&) noexcept
{
    std::free(Memory);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const FFuzzFile File;
    File.Write(Data, Size);

    gLargestAllocation = 0;
    gWatching = true;
    FResourceArchive Archive;
    if (Archive.Open(File.Path))
    {
        Archive.Table().VisitNames(
            [&](std::string_view Name, const FArchiveEntry& Entry)
            {
                if (uint64_t{Entry.Offset} + Entry.Size > Size)
                {
                    Fail("an entry lies past the end of the file");
                }
                const auto Bytes = Archive.Read(Name);
                if (!Bytes || Bytes->size() != Entry.Size)
                {
                    Fail("a listed entry does not read back");
                }
            });
    }
    else if (Archive.EntryCount() != 0)
    {
        Fail("a failed opening left entries");
    }
    gWatching = false;

    // Names, buckets and the table's nodes are bounded by the directory's
    // 65535 records; everything else by the file.
    constexpr size_t FixedCosts = 65536 * 48;
    if (gLargestAllocation > Size + FixedCosts)
    {
        Fail("an allocation beyond the file's size");
    }
    return 0;
}
