#pragma once

// The one pass over block text that finds its lines. Each line is looked at
// sixteen bytes at a time from its start: one load gives the line feed that
// ends it and its first '#', '[' and '=' at once, and most lines of a class
// library fit in one such load.

#include "Resources/Text/TextHelpers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One non-empty line as SplitLines gives it, with the offsets in it of its
// first '[' and of its first '=' (npos for none).
struct FScannedLine
{
    std::string_view Line;
    size_t Open = std::string_view::npos;
    size_t Equals = std::string_view::npos;
};

// Calls Visit(FScannedLine) for each line in order until Visit returns false.
template <typename FVisit>
void ScanLines(std::string_view Text, FVisit&& Visit);

namespace LineScannerDetail
{
constexpr size_t ChunkSize = 16;
constexpr size_t None = std::string_view::npos;

// Bit i set when byte i of a chunk is the byte in question.
struct FChunkMarks
{
    uint32_t Feeds = 0;
    uint32_t Comments = 0;
    uint32_t Opens = 0;
    uint32_t Equals = 0;
};

inline FChunkMarks FindMarks(const char* Chunk)
{
#if defined(__SSE2__)
    const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk));
    const auto Mask = [Bytes](char Mark)
    { return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8(Mark)))); };
    return {Mask('\n'), Mask('#'), Mask('['), Mask('=')};
#else
    FChunkMarks Marks;
    for (uint32_t Index = 0; Index < ChunkSize; ++Index)
    {
        const uint32_t Bit = 1u << Index;
        Marks.Feeds |= Chunk[Index] == '\n' ? Bit : 0u;
        Marks.Comments |= Chunk[Index] == '#' ? Bit : 0u;
        Marks.Opens |= Chunk[Index] == '[' ? Bit : 0u;
        Marks.Equals |= Chunk[Index] == '=' ? Bit : 0u;
    }
    return Marks;
#endif
}

// The chunk from Offset on; past the end of the text it reads line feeds, so
// the last line ends there like any other.
inline FChunkMarks ChunkMarksAt(std::string_view Text, size_t Offset)
{
    if (Offset + ChunkSize <= Text.size()) [[likely]]
    {
        return FindMarks(Text.data() + Offset);
    }
    char Padded[ChunkSize];
    std::memset(Padded, '\n', ChunkSize);
    std::memcpy(Padded, Text.data() + Offset, Text.size() - Offset);
    return FindMarks(Padded);
}

inline size_t FirstIn(size_t Offset, uint32_t Mask)
{
    return Mask != 0 ? Offset + static_cast<size_t>(__builtin_ctz(Mask)) : None;
}

// The bits of a chunk before its first set bit of Stops (all for none).
inline uint32_t BitsBefore(uint32_t Stops)
{
    return (Stops & (0u - Stops)) - 1;
}

// A raw line from Begin: where it ends (its line feed or the end of the
// text), where its comment begins (the end when it has none), and its first
// '[' and '=' before the comment.
struct FRawLine
{
    size_t End = 0;
    size_t ContentEnd = 0;
    size_t Open = None;
    size_t Equals = None;
};

// Inlined so that the line stays in registers: this runs once a line.
[[gnu::always_inline]] inline FRawLine FindRawLine(std::string_view Text, size_t Begin)
{
    FChunkMarks Marks = ChunkMarksAt(Text, Begin);
    uint32_t BeforeContentEnd = BitsBefore(Marks.Feeds | Marks.Comments);
    FRawLine Raw;
    Raw.Open = FirstIn(Begin, Marks.Opens & BeforeContentEnd);
    Raw.Equals = FirstIn(Begin, Marks.Equals & BeforeContentEnd);
    size_t Offset = Begin;
    size_t Comment = FirstIn(Begin, Marks.Comments & BitsBefore(Marks.Feeds));
    // Lines longer than a chunk: marks are looked for until the comment.
    while (Marks.Feeds == 0)
    {
        Offset += ChunkSize;
        Marks = ChunkMarksAt(Text, Offset);
        if (Comment == None)
        {
            BeforeContentEnd = BitsBefore(Marks.Feeds | Marks.Comments);
            Raw.Open = Raw.Open != None ? Raw.Open : FirstIn(Offset, Marks.Opens & BeforeContentEnd);
            Raw.Equals = Raw.Equals != None ? Raw.Equals : FirstIn(Offset, Marks.Equals & BeforeContentEnd);
            Comment = FirstIn(Offset, Marks.Comments & BitsBefore(Marks.Feeds));
        }
    }
    Raw.End = Offset + static_cast<size_t>(__builtin_ctz(Marks.Feeds));
    Raw.ContentEnd = Comment != None ? Comment : Raw.End;
    return Raw;
}

// The raw line without its comment, trimmed, with its marks.
[[gnu::always_inline]] inline FScannedLine MakeScannedLine(std::string_view Text, size_t Begin, const FRawLine& Raw)
{
    FScannedLine Scanned{Trim(Text.substr(Begin, Raw.ContentEnd - Begin))};
    const size_t TrimmedBegin = static_cast<size_t>(Scanned.Line.data() - Text.data());
    // Marks are never blanks, so every mark of the content is inside the trimmed line.
    Scanned.Open = Raw.Open != None ? Raw.Open - TrimmedBegin : None;
    Scanned.Equals = Raw.Equals != None ? Raw.Equals - TrimmedBegin : None;
    return Scanned;
}
} // namespace LineScannerDetail

template <typename FVisit>
void ScanLines(std::string_view Text, FVisit&& Visit)
{
    using namespace LineScannerDetail;
    size_t LineBegin = 0;
    while (LineBegin < Text.size())
    {
        const FRawLine Raw = FindRawLine(Text, LineBegin);
        const FScannedLine Scanned = MakeScannedLine(Text, LineBegin, Raw);
        if (!Scanned.Line.empty() && !Visit(Scanned))
        {
            return;
        }
        LineBegin = Raw.End + 1;
    }
}
