#pragma once

// Copying a byte range between two open files through a bounded buffer, for
// when the system cannot copy between them itself.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

template <typename FFile>
bool CopyThroughBuffer(const FFile& Source, FFile& Destination, uint64_t Offset, uint64_t Count)
{
    constexpr uint64_t ChunkSize = uint64_t{1} << 20;
    const auto Chunk = std::make_unique_for_overwrite<uint8_t[]>(std::min(Count, ChunkSize));
    while (Count > 0)
    {
        const uint64_t Piece = std::min(Count, ChunkSize);
        if (!Source.ReadAt(Offset, Chunk.get(), Piece) || !Destination.WriteAll(std::span(Chunk.get(), Piece)))
        {
            return false;
        }
        Offset += Piece;
        Count -= Piece;
    }
    return true;
}
