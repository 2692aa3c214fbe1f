/*
 * Indexes archive entry names held in one name block. Nodes sit in a vector and are all threaded
 * on one doubly linked chain from Head to Tail, and each bucket's nodes form one contiguous run of
 * that chain from First to Last. Lookup walks only that run. Add links a new node at the front of
 * its bucket's run, or at the end of the chain when the bucket is empty. Growing rebuckets by
 * walking the chain, and that reorders it.
 */
#include "Resources/Archive/ArchiveTable.h"

#include "Core/Fnv1aHash.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr size_t InitialBucketCount = 8;

uint64_t HashName(std::string_view Name)
{
    return Fnv1a64(Name);
}
} // namespace

// Only ASCII A to Z are lowered; other bytes stay as they are. "Data/Foo.BMP" becomes
// "data\foo.bmp".
void NormaliseArchiveNameInPlace(std::string& Name)
{
    for (char& Byte : Name)
    {
        if (Byte == '/')
        {
            Byte = '\\';
        }
        else if (Byte >= 'A' && Byte <= 'Z')
        {
            Byte = static_cast<char>(Byte - 'A' + 'a');
        }
    }
}

std::string NormaliseArchiveName(std::string_view Name)
{
    std::string Normalised(Name);
    NormaliseArchiveNameInPlace(Normalised);
    return Normalised;
}

// The bucket count must stay a power of two, because a bucket is chosen by masking the hash.
FArchiveTable::FArchiveTable() : Buckets(InitialBucketCount) {}

void FArchiveTable::Reset(std::string NormalisedNameBlock, size_t ExpectedEntries)
{
    NameBlock = std::move(NormalisedNameBlock);
    Nodes.clear();
    Nodes.reserve(ExpectedEntries);
    std::fill(Buckets.begin(), Buckets.end(), FBucket{});
    Head = None;
    Tail = None;
}

std::string_view FArchiveTable::NameOf(const FNode& Node) const
{
    // substr throws std::out_of_range when the offset lies past the block and shortens a length
    // that runs past its end.
    return std::string_view(NameBlock).substr(Node.NameOffset, Node.NameLength);
}

const FArchiveEntry* FArchiveTable::Find(std::string_view NormalisedName) const
{
    return FindHashed(NormalisedName, HashName(NormalisedName));
}

const FArchiveEntry* FArchiveTable::FindHashed(std::string_view NormalisedName, uint64_t Hash) const
{
    // With 64 buckets the mask keeps the hash's low 6 bits.
    const FBucket& Bucket = Buckets[Hash & (Buckets.size() - 1)];
    if (Bucket.First == None)
    {
        return nullptr;
    }
    // The walk stops at Bucket.Last rather than at None because the chain continues into other
    // buckets' runs. The hash is compared first so most mismatches skip the string comparison.
    for (uint32_t Index = Bucket.First;; Index = Nodes[Index].Next)
    {
        const FNode& Node = Nodes[Index];
        if (Node.Hash == Hash && NameOf(Node) == NormalisedName)
        {
            return &Node.Entry;
        }
        if (Index == Bucket.Last)
        {
            return nullptr;
        }
    }
}

bool FArchiveTable::Add(uint32_t NameOffset, uint32_t NameLength, const FArchiveEntry& Entry)
{
    FNode Node;
    Node.NameOffset = NameOffset;
    Node.NameLength = NameLength;
    Node.Entry = Entry;
    Node.Hash = HashName(NameOf(Node));
    // Duplicates are rejected before growth, so a refused name never triggers rebucketing.
    if (FindHashed(NameOf(Node), Node.Hash))
    {
        return false;
    }
    // Growth runs before the push, so the rebucketing walk sees only nodes that are already
    // linked.
    GrowFor(Nodes.size() + 1);
    Nodes.push_back(Node);

    const auto Index = static_cast<uint32_t>(Nodes.size() - 1);
    FBucket& Bucket = BucketOf(Node.Hash);
    // After adding A and B into empty buckets, the chain is A, B; then adding C to A's bucket
    // gives C, A, B.
    if (Bucket.First == None)
    {
        LinkBefore(Index, None);
        Bucket.Last = Index;
    }
    else
    {
        LinkBefore(Index, Bucket.First);
    }
    Bucket.First = Index;
    return true;
}

void FArchiveTable::VisitNames(const std::function<void(std::string_view, const FArchiveEntry&)>& Visit) const
{
    // Visits in chain order, which after Add and rebucketing is not insertion order.
    for (uint32_t Index = Head; Index != None; Index = Nodes[Index].Next)
    {
        Visit(NameOf(Nodes[Index]), Nodes[Index].Entry);
    }
}

std::vector<std::string> FArchiveTable::Names() const
{
    std::vector<std::string> Result;
    Result.reserve(Nodes.size());
    VisitNames([&Result](std::string_view Name, const FArchiveEntry&) { Result.emplace_back(Name); });
    return Result;
}

// Maximum load 1.0. Growth goes 8, 64, 512, then to the power of two that
// holds the entries: 1024, 2048 and so on.
void FArchiveTable::GrowFor(size_t EntryCount)
{
    const size_t OldCount = Buckets.size();
    if (EntryCount <= OldCount)
    {
        return;
    }
    const size_t Required = std::max<size_t>(InitialBucketCount, EntryCount);
    // From 8 buckets, a 9th entry gives 64 and a 65th gives 512. From 512, a 513th entry gives
    // bit_ceil(513), which is 1024.
    const size_t NewCount = OldCount < 512 && 8 * OldCount >= Required ? 8 * OldCount : Required;
    Rebucket(std::bit_ceil(NewCount));
}

void FArchiveTable::Rebucket(size_t NewBucketCount)
{
    // The next index is saved before PlaceInBucket, because placing a node can relink it elsewhere
    // in the chain.
    Buckets.assign(NewBucketCount, FBucket{});
    for (uint32_t Index = Head; Index != None;)
    {
        const uint32_t Following = Nodes[Index].Next;
        PlaceInBucket(Index);
        Index = Following;
    }
}

// An entry re-bucketed into a bucket that holds entries already moves to the
// front of that bucket; the first entry of a bucket stays where it stands.
void FArchiveTable::PlaceInBucket(uint32_t Index)
{
    FBucket& Bucket = BucketOf(Nodes[Index].Hash);
    if (Bucket.First == None)
    {
        // The first node placed in an empty bucket keeps its position in the chain.
        Bucket.Last = Index;
    }
    else
    {
        Unlink(Index);
        LinkBefore(Index, Bucket.First);
    }
    Bucket.First = Index;
}

void FArchiveTable::Unlink(uint32_t Index)
{
    // The neighbours, or Head and Tail, are joined around the node before its own links are
    // cleared.
    FNode& Node = Nodes[Index];
    (Node.Prev == None ? Head : Nodes[Node.Prev].Next) = Node.Next;
    (Node.Next == None ? Tail : Nodes[Node.Next].Prev) = Node.Prev;
    Node.Prev = None;
    Node.Next = None;
}

// Before None means at the end of the chain.
void FArchiveTable::LinkBefore(uint32_t Index, uint32_t Before)
{
    // When Before is None, the node takes Tail as its Prev and becomes the new Tail.
    FNode& Node = Nodes[Index];
    Node.Next = Before;
    Node.Prev = Before == None ? Tail : Nodes[Before].Prev;
    (Node.Prev == None ? Head : Nodes[Node.Prev].Next) = Index;
    (Before == None ? Tail : Nodes[Before].Prev) = Index;
}
