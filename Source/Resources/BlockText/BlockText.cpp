#include "Resources/BlockText/BlockText.h"

#include "Resources/Text/LineScanner.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstring>

// Each block directly under the root is read in two steps. Its lines are
// first only noted (kind and pieces, as views into the text) together with
// how many properties and children each of its blocks gets; when it closes,
// it is built from the notes with every vector reserved to its final size and
// every child made in place in its parent, so nothing is copied or moved
// after it is made. The notes of one such block are small enough to stay in
// the cache between the two steps. Allocation, not scanning, was most of the
// cost of parsing before.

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

// A noted line: key and value of a property, keyword and name of a block.
// Made in place by its constructor: a temporary copied in whole reads back
// its fields before their stores have settled.
struct FLineNote
{
    FLineNote(ELineKind InKind, std::string_view InFirst, std::string_view InSecond)
        : Kind(InKind), First(InFirst), Second(InSecond)
    {
    }

    ELineKind Kind;
    std::string_view First;
    std::string_view Second;
};

struct FBlockCounts
{
    size_t Properties = 0;
    size_t Children = 0;
};

// The helpers below are inlined: they run several times a line.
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
[[gnu::always_inline]] inline void AssignPiece(std::string& Target, std::string_view Piece)
{
    if (Piece.size() > 15)
    {
        Target.assign(Piece);
        return;
    }
    Target.resize_and_overwrite(Piece.size(),
                                [Piece](char* Buffer, size_t)
                                {
                                    CopyShort(Buffer, Piece.data(), Piece.size());
                                    return Piece.size();
                                });
}

// Pieces that emplace_back turns into a property or a block in place,
// through the conversion: this spares the zeroing that an empty element made
// first and filled afterwards would cost.
struct FPropertyPieces
{
    std::string_view Key;
    std::string_view Value;

    [[gnu::always_inline]] operator FBlockProperty() const
    {
        FBlockProperty Property;
        AssignPiece(Property.Key, Key);
        AssignPiece(Property.Value, Value);
        return Property;
    }
};

struct FBlockPieces
{
    std::string_view Keyword;
    std::string_view Name;
    const FBlockCounts& Sizes;

    [[gnu::always_inline]] operator FBlock() const
    {
        FBlock Block;
        AssignPiece(Block.Keyword, Keyword);
        AssignPiece(Block.Name, Name);
        Block.Properties.reserve(Sizes.Properties);
        Block.Children.reserve(Sizes.Children);
        return Block;
    }
};

class FBlockParser
{
public:
    // Takes one cleaned-up line; an error text on failure. Inlined into the
    // scanning loop, which calls it for every line.
    [[gnu::always_inline]] std::expected<void, std::string> ReadLine(const FScannedLine& Scanned);

    std::expected<FBlock, std::string> Finish()
    {
        if (OpenCount > 1)
        {
            return std::unexpected(std::string("unterminated block"));
        }
        return std::move(Root);
    }

private:
    std::expected<void, std::string> ReadBracketLine(std::string_view Line, size_t Open);

    [[gnu::always_inline]] void AddProperty(std::string_view Key, std::string_view Value)
    {
        if (OpenCount == 1)
        {
            Root.Properties.emplace_back(FPropertyPieces{Key, Value});
            return;
        }
        ++Counts[OpenBlocks[OpenCount - 1]].Properties;
        Notes.emplace_back(ELineKind::Property, Key, Value);
    }

    void OpenBlock(std::string_view Head)
    {
        if (OpenCount > 1)
        {
            ++Counts[OpenBlocks[OpenCount - 1]].Children;
        }
        OpenBlocks[OpenCount++] = Counts.size();
        Counts.emplace_back();
        const size_t Split = FindBlankOrTab(Head);
        if (Split == std::string_view::npos)
        {
            Notes.emplace_back(ELineKind::Open, Head, std::string_view());
            return;
        }
        // The head ends trimmed already.
        Notes.emplace_back(ELineKind::Open, Head.substr(0, Split), TrimStart(Head.substr(Split)));
    }

    void CloseBlock()
    {
        Notes.emplace_back(ELineKind::Close, std::string_view(), std::string_view());
        if (--OpenCount == 1)
        {
            BuildNotedBlock();
        }
    }

    void BuildNotedBlock();

    FBlock Root;
    // Of the block under the root being read: its lines, and the counts of
    // it and its blocks in the order they open.
    std::vector<FLineNote> Notes;
    std::vector<FBlockCounts> Counts;
    std::array<size_t, MaxOpenBlocks> OpenBlocks{}; // indices in Counts, from depth 1 on
    size_t OpenCount = 1;
};

inline std::expected<void, std::string> FBlockParser::ReadLine(const FScannedLine& Scanned)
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
        CloseBlock();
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
    AddProperty(Line, {});
    return {};
}

std::expected<void, std::string> FBlockParser::ReadBracketLine(std::string_view Line, size_t Open)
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

// The notes hold one whole block under the root, its opening line first.
// Flattened: the string and vector calls of a line are worth inlining.
[[gnu::flatten]] void FBlockParser::BuildNotedBlock()
{
    // Children are reserved in full before the first is made, so no block
    // being built moves while it is referred to.
    std::array<FBlock*, MaxOpenBlocks> Open;
    size_t Innermost = 0;
    Open[0] = &Root;
    size_t NextBlock = 0;
    for (const FLineNote& Note : Notes)
    {
        switch (Note.Kind)
        {
        case ELineKind::Property:
            Open[Innermost]->Properties.emplace_back(FPropertyPieces{Note.First, Note.Second});
            break;
        case ELineKind::Open:
        {
            FBlock& Child =
                Open[Innermost]->Children.emplace_back(FBlockPieces{Note.First, Note.Second, Counts[NextBlock++]});
            Open[++Innermost] = &Child;
            break;
        }
        case ELineKind::Close:
            --Innermost;
            break;
        }
    }
    Notes.clear();
    Counts.clear();
}
} // namespace

std::expected<FBlock, std::string> ParseBlockFile(std::string_view Text)
{
    FBlockParser Parser;
    bool bFirstLine = true;
    std::string Error;
    ScanLines(Text,
              [&](const FScannedLine& Scanned)
              {
                  if (bFirstLine && Scanned.Line != "1.3")
                  {
                      return false;
                  }
                  bFirstLine = false;
                  if (auto Result = Parser.ReadLine(Scanned); !Result)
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
    return Parser.Finish();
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
