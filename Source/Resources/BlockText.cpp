#include "Resources/BlockText.h"

#include "Resources/LineScanner.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

// Parsing runs in two passes. The first reads every line, finds all errors
// and notes where each key, value, keyword and name lies in the text, and
// how many properties and children every block will get. The second builds
// the tree from those notes: every vector is reserved to its final size and
// every block is built in place in its parent, so nothing is copied or moved
// after it is made. Allocation, not scanning, was most of the cost before.

namespace
{
// Blocks open at once, the root included.
constexpr size_t MaxOpenBlocks = 64;

enum class ELineKind : uint8_t
{
    Property,
    Open,
    Close,
};

// One line as the first pass read it. Offsets into the text, with the kind in
// the two top bits of the first one; small offsets keep the notes of a large
// text compact, and texts too long for them use wide ones.
template <typename FOffset>
struct FLineRecord
{
    static constexpr unsigned KindShift = std::numeric_limits<FOffset>::digits - 2;
    static constexpr FOffset OffsetMask = (FOffset{1} << KindShift) - 1;

    FOffset KindAndFirst; // key or keyword
    FOffset FirstSize;
    FOffset Second; // value or name
    FOffset SecondSize;

    ELineKind Kind() const { return static_cast<ELineKind>(KindAndFirst >> KindShift); }
};

struct FBlockCounts
{
    size_t Properties = 0;
    size_t Children = 0;
};

// Whether a text is short enough for the compact notes.
template <typename FOffset>
bool FitsOffsets(std::string_view Text)
{
    return Text.size() <= FLineRecord<FOffset>::OffsetMask;
}

// Inlined, as the helpers below: they run several times a line.
[[gnu::always_inline]] inline bool IsTrimmed(char C)
{
    return C == ' ' || C == '\t' || C == '\r';
}

[[gnu::always_inline]] inline std::string_view TrimEnd(std::string_view Text)
{
    size_t End = Text.size();
    while (End > 0 && IsTrimmed(Text[End - 1]))
    {
        --End;
    }
    return Text.substr(0, End);
}

[[gnu::always_inline]] inline std::string_view TrimStart(std::string_view Text)
{
    size_t Begin = 0;
    while (Begin < Text.size() && IsTrimmed(Text[Begin]))
    {
        ++Begin;
    }
    return Text.substr(Begin);
}

size_t FindBlankOrTab(std::string_view Text)
{
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        if (Text[Index] == ' ' || Text[Index] == '\t')
        {
            return Index;
        }
    }
    return std::string_view::npos;
}

// The first pass: the lines' kinds and pieces, every block's counts, and the
// first error, in the order the lines come.
template <typename FOffset>
class FLineReader
{
public:
    explicit FLineReader(std::string_view InText)
        : Text(InText)
    {
        // A class library has about one line in fifteen bytes; more lines
        // only cost the vector a regrowth.
        Records.reserve(Text.size() / 12 + 16);
        Counts.emplace_back();
    }

    // Takes one cleaned-up line (the lines are views into the text); an
    // error text on failure.
    std::expected<void, std::string> ReadLine(const FScannedLine& Scanned);

    std::expected<void, std::string> Finish() const
    {
        if (OpenCount > 1)
        {
            return std::unexpected(std::string("unterminated block"));
        }
        return {};
    }

    const std::vector<FLineRecord<FOffset>>& GetRecords() const { return Records; }
    const std::vector<FBlockCounts>& GetCounts() const { return Counts; }

private:
    std::expected<void, std::string> ReadBracketLine(std::string_view Line, size_t Open);

    FOffset OffsetOf(std::string_view Piece) const { return static_cast<FOffset>(Piece.data() - Text.data()); }

    [[gnu::always_inline]] void Note(ELineKind Kind, std::string_view First, std::string_view Second)
    {
        Records.push_back({static_cast<FOffset>(OffsetOf(First) | (static_cast<FOffset>(Kind) << FLineRecord<FOffset>::KindShift)),
                           static_cast<FOffset>(First.size()), OffsetOf(Second), static_cast<FOffset>(Second.size())});
    }

    void AddProperty(std::string_view Key, std::string_view Value)
    {
        ++Counts[OpenBlocks[OpenCount - 1]].Properties;
        Note(ELineKind::Property, Key, Value);
    }

    void OpenBlock(std::string_view Head)
    {
        ++Counts[OpenBlocks[OpenCount - 1]].Children;
        OpenBlocks[OpenCount++] = Counts.size();
        Counts.emplace_back();
        const size_t Split = FindBlankOrTab(Head);
        if (Split == std::string_view::npos)
        {
            Note(ELineKind::Open, Head, Head.substr(Head.size()));
            return;
        }
        // The head ends trimmed already.
        Note(ELineKind::Open, Head.substr(0, Split), TrimStart(Head.substr(Split)));
    }

    std::string_view Text;
    std::vector<FLineRecord<FOffset>> Records;
    std::vector<FBlockCounts> Counts; // of every block in the order they open, the root first
    std::array<size_t, MaxOpenBlocks> OpenBlocks{}; // their indices in Counts, the root first
    size_t OpenCount = 1;
};

template <typename FOffset>
std::expected<void, std::string> FLineReader<FOffset>::ReadLine(const FScannedLine& Scanned)
{
    // Scanned lines are trimmed at both ends, so each piece below needs
    // trimming only where it was cut.
    const std::string_view Line = Scanned.Line;
    if (Line.size() == 1 && Line[0] == ']')
    {
        if (OpenCount == 1)
        {
            return std::unexpected(std::string("unbalanced ']'"));
        }
        --OpenCount;
        Note(ELineKind::Close, Line, Line);
        return {};
    }
    if (Scanned.Open != std::string_view::npos)
    {
        return ReadBracketLine(Line, Scanned.Open);
    }
    if (Scanned.Equals != std::string_view::npos)
    {
        AddProperty(TrimEnd(Line.substr(0, Scanned.Equals)), TrimStart(Line.substr(Scanned.Equals + 1)));
        return {};
    }
    AddProperty(Line, Line.substr(Line.size()));
    return {};
}

template <typename FOffset>
std::expected<void, std::string> FLineReader<FOffset>::ReadBracketLine(std::string_view Line, size_t Open)
{
    const std::string_view Head = TrimEnd(Line.substr(0, Open));
    const std::string_view Rest = TrimStart(Line.substr(Open + 1));
    if (Rest.empty())
    {
        if (OpenCount >= MaxOpenBlocks)
        {
            return std::unexpected(std::string("property nesting limit exceeded"));
        }
        OpenBlock(Head);
        return {};
    }
    if (Rest.back() == ']')
    {
        AddProperty(Head, TrimEnd(Rest.substr(0, Rest.size() - 1)));
        return {};
    }
    return std::unexpected(fmt::format("unsupported line '{}'", Line));
}

// Copies up to 16 bytes without a library call: most keys and values fit a
// string's own buffer.
[[gnu::always_inline]] inline void CopyShort(char* Target, const char* Source, size_t Size)
{
    if (Size >= 8)
    {
        std::memcpy(Target, Source, 8);
        std::memcpy(Target + Size - 8, Source + Size - 8, 8);
    }
    else if (Size >= 4)
    {
        std::memcpy(Target, Source, 4);
        std::memcpy(Target + Size - 4, Source + Size - 4, 4);
    }
    else if (Size > 0)
    {
        Target[0] = Source[0];
        Target[Size / 2] = Source[Size / 2];
        Target[Size - 1] = Source[Size - 1];
    }
}

// Longer pieces take the library's exact-size copy. The size is captured
// rather than taken from resize_and_overwrite, which in this library may
// hand its callback the grown capacity instead.
[[gnu::always_inline]] inline void AssignPiece(std::string& Target, const char* Source, size_t Size)
{
    if (Size > 15)
    {
        Target.assign(Source, Size);
        return;
    }
    Target.resize_and_overwrite(Size, [Source, Size](char* Buffer, size_t) {
        CopyShort(Buffer, Source, Size);
        return Size;
    });
}

// The second pass. The notes are free of errors, so it cannot fail.
template <typename FOffset>
FBlock BuildTree(std::string_view Text, const FLineReader<FOffset>& Reader)
{
    const auto Reserve = [](FBlock& Block, const FBlockCounts& Counts) {
        Block.Properties.reserve(Counts.Properties);
        Block.Children.reserve(Counts.Children);
    };
    const std::vector<FBlockCounts>& Counts = Reader.GetCounts();
    FBlock Root;
    Reserve(Root, Counts[0]);
    size_t NextBlock = 1;
    // Children are reserved in full before the first is made, so no open
    // block moves while it is referred to.
    std::array<FBlock*, MaxOpenBlocks> Open{};
    size_t Innermost = 0;
    Open[0] = &Root;
    for (const FLineRecord<FOffset>& Record : Reader.GetRecords())
    {
        const char* First = Text.data() + (Record.KindAndFirst & FLineRecord<FOffset>::OffsetMask);
        const char* Second = Text.data() + Record.Second;
        switch (Record.Kind())
        {
        case ELineKind::Property:
        {
            FBlockProperty& Property = Open[Innermost]->Properties.emplace_back();
            AssignPiece(Property.Key, First, Record.FirstSize);
            AssignPiece(Property.Value, Second, Record.SecondSize);
            break;
        }
        case ELineKind::Open:
        {
            FBlock& Child = Open[Innermost]->Children.emplace_back();
            AssignPiece(Child.Keyword, First, Record.FirstSize);
            AssignPiece(Child.Name, Second, Record.SecondSize);
            Reserve(Child, Counts[NextBlock++]);
            Open[++Innermost] = &Child;
            break;
        }
        case ELineKind::Close:
            --Innermost;
            break;
        }
    }
    return Root;
}

template <typename FOffset>
std::expected<FBlock, std::string> ParseWithOffsets(std::string_view Text)
{
    FLineReader<FOffset> Reader(Text);
    bool bFirstLine = true;
    std::string Error;
    ScanLines(Text, [&](const FScannedLine& Scanned) {
        if (bFirstLine && Scanned.Line != "1.3")
        {
            return false;
        }
        bFirstLine = false;
        if (auto Result = Reader.ReadLine(Scanned); !Result)
        {
            Error = std::move(Result.error());
            return false;
        }
        return true;
    });
    if (bFirstLine)
    {
        return std::unexpected(std::string("unknown block file format"));
    }
    if (!Error.empty())
    {
        return std::unexpected(std::move(Error));
    }
    if (auto Finished = Reader.Finish(); !Finished)
    {
        return std::unexpected(std::move(Finished.error()));
    }
    return BuildTree(Text, Reader);
}
} // namespace

std::expected<FBlock, std::string> ParseBlockFile(std::string_view Text)
{
    if (FitsOffsets<uint32_t>(Text))
    {
        return ParseWithOffsets<uint32_t>(Text);
    }
    return ParseWithOffsets<uint64_t>(Text);
}

std::expected<FBlock, std::string> ParseBlockFileForward(std::string_view Text)
{
    return ParseBlockFile(Text);
}

std::expected<FBlock, std::string> ParseBlockResource(const std::expected<std::string, std::string>& Text)
{
    if (!Text)
    {
        return std::unexpected(Text.error());
    }
    return ParseBlockFile(*Text);
}
