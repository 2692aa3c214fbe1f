#pragma once

// The one pass over block text that finds its lines: the bytes that matter
// ('\n', '#', '[', '=') are located sixteen at a time, so the rest of each
// line is never looked at byte by byte.

#include "Resources/TextHelpers.h"

#include <cstddef>
#include <cstdint>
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

inline bool IsMarkByte(char C)
{
    return C == '\n' || C == '#' || C == '[' || C == '=';
}

// Bit i set when byte Offset + i is a mark byte.
inline uint32_t MarkMask(std::string_view Text, size_t Offset)
{
#if defined(__SSE2__)
    if (Offset + ChunkSize <= Text.size())
    {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + Offset));
        const __m128i Marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('#'))),
            _mm_or_si128(_mm_cmpeq_epi8(Bytes, _mm_set1_epi8('[')), _mm_cmpeq_epi8(Bytes, _mm_set1_epi8('='))));
        return static_cast<uint32_t>(_mm_movemask_epi8(Marks));
    }
#endif
    uint32_t Mask = 0;
    for (size_t Index = 0; Index < ChunkSize && Offset + Index < Text.size(); ++Index)
    {
        Mask |= IsMarkByte(Text[Offset + Index]) ? (1u << Index) : 0u;
    }
    return Mask;
}

// Positions of the mark bytes of a text, in order; the text's size at the end.
class FMarkCursor
{
public:
    explicit FMarkCursor(std::string_view InText)
        : Text(InText)
        , Mask(MarkMask(InText, 0))
    {
    }

    size_t Next()
    {
        while (Mask == 0)
        {
            ChunkStart += ChunkSize;
            if (ChunkStart >= Text.size())
            {
                return Text.size();
            }
            Mask = MarkMask(Text, ChunkStart);
        }
        const size_t Position = ChunkStart + static_cast<size_t>(__builtin_ctz(Mask));
        Mask &= Mask - 1;
        return Position;
    }

private:
    std::string_view Text;
    size_t ChunkStart = 0;
    uint32_t Mask = 0;
};

// The line [Begin, End) without its comment, trimmed, with its marks.
inline FScannedLine MakeScannedLine(std::string_view Text, size_t Begin, size_t End, size_t Open, size_t Equals)
{
    const std::string_view Raw = Text.substr(Begin, End - Begin);
    FScannedLine Scanned{Trim(Raw)};
    const size_t TrimmedBegin = static_cast<size_t>(Scanned.Line.data() - Raw.data()) + Begin;
    // Marks are never blanks, so every mark inside the content is inside the trimmed line.
    Scanned.Open = Open < End ? Open - TrimmedBegin : std::string_view::npos;
    Scanned.Equals = Equals < End ? Equals - TrimmedBegin : std::string_view::npos;
    return Scanned;
}
} // namespace LineScannerDetail

template <typename FVisit>
void ScanLines(std::string_view Text, FVisit&& Visit)
{
    using namespace LineScannerDetail;
    constexpr size_t None = std::string_view::npos;
    FMarkCursor Cursor(Text);
    size_t LineBegin = 0;
    size_t Comment = None;
    size_t Open = None;
    size_t Equals = None;
    while (LineBegin < Text.size())
    {
        const size_t Position = Cursor.Next();
        const bool bLineEnds = Position == Text.size() || Text[Position] == '\n';
        if (!bLineEnds)
        {
            const char Mark = Text[Position];
            size_t& First = Mark == '#' ? Comment : (Mark == '[' ? Open : Equals);
            First = First == None ? Position : First;
            continue;
        }
        const size_t ContentEnd = Comment < Position ? Comment : Position;
        const FScannedLine Scanned = MakeScannedLine(Text, LineBegin, ContentEnd, Open, Equals);
        if (!Scanned.Line.empty() && !Visit(Scanned))
        {
            return;
        }
        LineBegin = Position + 1;
        Comment = Open = Equals = None;
    }
}
