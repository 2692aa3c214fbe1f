#include "Tools/Compress/FileHashLanes.h"

#include "Core/Fnv1aHash.h"

#include <algorithm>
#include <string_view>
#include <utility>

FFileHashLanes::FFileHashLanes(std::span<const std::filesystem::path> Paths, std::span<std::optional<uint64_t>> Hashes,
                               std::atomic<size_t>& Next)
    : Paths(Paths), Hashes(Hashes), Next(Next), Pieces(std::make_unique_for_overwrite<uint8_t[]>(PieceSize * LaneCount))
{
    for (size_t Lane = 0; Lane < LaneCount; ++Lane)
    {
        Lanes[Lane].Buffer = Pieces.get() + Lane * PieceSize;
    }
}

FFileHashLanes::~FFileHashLanes() = default;

void FFileHashLanes::Run()
{
    for (FLane& Lane : Lanes)
    {
        StartNextFile(Lane);
    }
    for (;;)
    {
        size_t Busy = 0;
        size_t Shortest = PieceSize;
        for (FLane& Lane : Lanes)
        {
            Refill(Lane);
            if (Lane.bBusy)
            {
                ++Busy;
                Shortest = std::min(Shortest, Lane.Length - Lane.Position);
            }
        }
        if (Busy == 0)
        {
            return;
        }
        if (Busy == LaneCount)
        {
            HashSideBySide(Shortest);
            continue;
        }
        // Too few files left to pair: each lane on its own.
        for (FLane& Lane : Lanes)
        {
            if (Lane.bBusy)
            {
                const auto* Bytes = reinterpret_cast<const char*>(Lane.Buffer);
                Lane.Hash = Fnv1a64(std::string_view(Bytes + Lane.Position, Lane.Length - Lane.Position), Lane.Hash);
                Lane.Position = Lane.Length;
            }
        }
    }
}

void FFileHashLanes::StartNextFile(FLane& Lane)
{
    Lane.bBusy = false;
    for (size_t File = Next++; File < Paths.size(); File = Next++)
    {
        std::optional<FNativeFile> Opened = FNativeFile::OpenForRead(Paths[File]);
        if (!Opened)
        {
            Hashes[File] = std::nullopt;
            continue;
        }
        Lane.Handle = std::move(*Opened);
        Lane.File = File;
        Lane.Hash = Fnv1a64Basis;
        Lane.Position = 0;
        Lane.Length = 0;
        Lane.bLastPiece = false;
        Lane.bBusy = true;
        return;
    }
}

bool FFileHashLanes::ReadPiece(FLane& Lane)
{
    const std::optional<size_t> Read = Lane.Handle.ReadSome(Lane.Buffer, PieceSize);
    // A folder may open but cannot be read: that is a failure, not an empty
    // file.
    if (!Read)
    {
        return false;
    }
    Lane.Position = 0;
    Lane.Length = *Read;
    // A file reads short only at its end, so most files take one read and
    // no second one to find the end. Were a read ever to stop early, the
    // hash would differ and the entry would be rebuilt from its whole file:
    // never a wrong archive.
    Lane.bLastPiece = Lane.Length < PieceSize;
    return true;
}

void FFileHashLanes::Finish(FLane& Lane, bool bRead)
{
    Lane.Handle.Close();
    Hashes[Lane.File] = bRead ? std::optional(Lane.Hash) : std::nullopt;
    StartNextFile(Lane);
}

void FFileHashLanes::Refill(FLane& Lane)
{
    while (Lane.bBusy && Lane.Position == Lane.Length)
    {
        if (Lane.bLastPiece || !ReadPiece(Lane))
        {
            Finish(Lane, Lane.bLastPiece);
        }
    }
}

void FFileHashLanes::HashSideBySide(size_t Count)
{
    static_assert(LaneCount == 4);
    const uint8_t* const A = Lanes[0].Buffer + Lanes[0].Position;
    const uint8_t* const B = Lanes[1].Buffer + Lanes[1].Position;
    const uint8_t* const C = Lanes[2].Buffer + Lanes[2].Position;
    const uint8_t* const D = Lanes[3].Buffer + Lanes[3].Position;
    uint64_t HashA = Lanes[0].Hash;
    uint64_t HashB = Lanes[1].Hash;
    uint64_t HashC = Lanes[2].Hash;
    uint64_t HashD = Lanes[3].Hash;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        HashA = (HashA ^ A[Index]) * Fnv1a64Prime;
        HashB = (HashB ^ B[Index]) * Fnv1a64Prime;
        HashC = (HashC ^ C[Index]) * Fnv1a64Prime;
        HashD = (HashD ^ D[Index]) * Fnv1a64Prime;
    }
    Lanes[0].Hash = HashA;
    Lanes[1].Hash = HashB;
    Lanes[2].Hash = HashC;
    Lanes[3].Hash = HashD;
    for (FLane& Lane : Lanes)
    {
        Lane.Position += Count;
    }
}
