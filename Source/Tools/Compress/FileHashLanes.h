#pragma once

// Hashing many files on one thread, four at a time. FNV-1a is one chain of
// dependent multiplications per file; the processor runs four independent
// chains side by side about as fast as one, so four files cost little more
// than the longest of them.

#include "Platform/Files/NativeFile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

class FFileHashLanes
{
public:
    // Files are taken by index from Next until it passes the last; each
    // file's FNV-1a 64 goes to Hashes at its index, nothing when the file
    // cannot be opened or read. Several instances may share Next.
    FFileHashLanes(std::span<const std::filesystem::path> Paths, std::span<std::optional<uint64_t>> Hashes,
                   std::atomic<size_t>& Next);
    ~FFileHashLanes();
    FFileHashLanes(const FFileHashLanes&) = delete;
    FFileHashLanes& operator=(const FFileHashLanes&) = delete;

    // Returns when no file is left.
    void Run();

private:
    static constexpr size_t LaneCount = 4;
    // Most files of a tree fit one piece; the few long ones take several.
    static constexpr size_t PieceSize = 32 * 1024;

    struct FLane
    {
        uint8_t* Buffer = nullptr;
        size_t File = 0;
        FNativeFile Handle;
        uint64_t Hash = 0;
        size_t Position = 0;
        size_t Length = 0;
        bool bLastPiece = false;
        bool bBusy = false;
    };

    void StartNextFile(FLane& Lane);
    // False when the file cannot be read.
    bool ReadPiece(FLane& Lane);
    void Finish(FLane& Lane, bool bRead);
    // Reads pieces, finishes files and starts new ones until the lane has
    // bytes to hash or no file is left for it.
    void Refill(FLane& Lane);
    void HashSideBySide(size_t Count);

    std::span<const std::filesystem::path> Paths;
    std::span<std::optional<uint64_t>> Hashes;
    std::atomic<size_t>& Next;
    // One block for the pieces of all lanes.
    std::unique_ptr<uint8_t[]> Pieces;
    std::array<FLane, LaneCount> Lanes;
};
