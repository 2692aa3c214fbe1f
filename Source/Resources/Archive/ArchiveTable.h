#pragma once

// The archive's name table. Tools and checks list entries in the table's own
// chain order, which is part of the archive's observable behaviour, so this is
// a chained hash table of its own rather than std::unordered_map.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FArchiveEntry
{
    // Absolute position of the first byte in the archive file.
    uint32_t Offset = 0;
    uint32_t Size = 0;
    // Bit 0: stored complemented (honoured only in scramble-1 archives).
    uint8_t Flags = 0;
};

// Entry names compare lower-case (ASCII letters only) with '\' separators.
std::string NormaliseArchiveName(std::string_view Name);
void NormaliseArchiveNameInPlace(std::string& Name);

class FArchiveTable
{
public:
    FArchiveTable();

    // Forgets every entry and takes the block that the names of the next
    // entries lie in. The bucket count stays, and with it the order in which
    // a reopened archive lists its entries.
    void Reset(std::string NormalisedNameBlock, size_t ExpectedEntries);
    void Clear() { Reset({}, 0); }

    // The entry named by NameLength bytes at NameOffset of the name block.
    // Keeps the earlier entry when the name is present already; false then.
    bool Add(uint32_t NameOffset, uint32_t NameLength, const FArchiveEntry& Entry);
    const FArchiveEntry* Find(std::string_view NormalisedName) const;

    // Names in chain order. Visiting copies nothing, so a directory that
    // points many records into one long name costs no memory.
    void VisitNames(const std::function<void(std::string_view, const FArchiveEntry&)>& Visit) const;
    std::vector<std::string> Names() const;
    size_t Size() const { return Nodes.size(); }
    std::string_view NameBlockView() const { return NameBlock; }
    size_t BucketCount() const { return Buckets.size(); }

private:
    static constexpr uint32_t None = UINT32_MAX;

    struct FNode
    {
        uint64_t Hash = 0;
        uint32_t NameOffset = 0;
        uint32_t NameLength = 0;
        FArchiveEntry Entry;
        uint32_t Prev = None;
        uint32_t Next = None;
    };

    struct FBucket
    {
        uint32_t First = None;
        uint32_t Last = None;
    };

    std::string_view NameOf(const FNode& Node) const;
    const FArchiveEntry* FindHashed(std::string_view NormalisedName, uint64_t Hash) const;
    FBucket& BucketOf(uint64_t Hash) { return Buckets[Hash & (Buckets.size() - 1)]; }
    void GrowFor(size_t EntryCount);
    void Rebucket(size_t NewBucketCount);
    void PlaceInBucket(uint32_t Index);
    void Unlink(uint32_t Index);
    void LinkBefore(uint32_t Index, uint32_t Before);

    // Nodes refer to their names by offset, so the table moves and grows
    // without copying a name.
    std::string NameBlock;
    std::vector<FNode> Nodes;
    std::vector<FBucket> Buckets;
    uint32_t Head = None;
    uint32_t Tail = None;
};
