#include "Resources/BlockText.h"

#include "Resources/LineScanner.h"

#include <fmt/format.h>
#include <iterator>

namespace
{
// Blocks open at once, the root included.
constexpr size_t MaxOpenBlocks = 64;

size_t FindBlankOrTab(std::string_view Text)
{
    return Text.find_first_of(" \t");
}

FBlock MakeChildBlock(std::string_view Head)
{
    FBlock Child;
    const size_t Split = FindBlankOrTab(Head);
    if (Split == std::string_view::npos)
    {
        Child.Keyword = Head;
    }
    else
    {
        Child.Keyword = Head.substr(0, Split);
        Child.Name = Trim(Head.substr(Split));
    }
    return Child;
}

// One open block while it is read: its properties and children gather in
// buffers that keep their capacity from one block to the next and move into
// the block, sized exactly, when it closes. Allocation is most of the cost of
// parsing.
struct FOpenBlock
{
    FBlock Block;
    std::vector<FBlockProperty> Properties;
    std::vector<FBlock> Children;

    void Seal()
    {
        Block.Properties.assign(std::make_move_iterator(Properties.begin()), std::make_move_iterator(Properties.end()));
        Block.Children.assign(std::make_move_iterator(Children.begin()), std::make_move_iterator(Children.end()));
        Properties.clear();
        Children.clear();
    }
};

class FBlockParser
{
public:
    FBlockParser()
        : Frames(1)
    {
    }

    // Handles one cleaned-up line; an error text on failure.
    std::expected<void, std::string> ParseLine(const FScannedLine& Scanned);

    std::expected<FBlock, std::string> Finish()
    {
        if (OpenCount > 1)
        {
            return std::unexpected(std::string("unterminated block"));
        }
        Frames.front().Seal();
        return std::move(Frames.front().Block);
    }

private:
    std::expected<void, std::string> ParseBracketLine(std::string_view Line, size_t Open);

    FOpenBlock& Innermost() { return Frames[OpenCount - 1]; }

    void OpenBlock(std::string_view Head)
    {
        if (Frames.size() == OpenCount)
        {
            Frames.emplace_back();
        }
        Frames[OpenCount].Block = MakeChildBlock(Head);
        ++OpenCount;
    }

    void CloseBlock()
    {
        FOpenBlock& Closing = Innermost();
        Closing.Seal();
        --OpenCount;
        Innermost().Children.push_back(std::move(Closing.Block));
    }

    void AddProperty(std::string_view Key, std::string_view Value)
    {
        FBlockProperty& Property = Innermost().Properties.emplace_back();
        Property.Key.assign(Key);
        Property.Value.assign(Value);
    }

    // Indexed by depth, the root first; the first OpenCount are open.
    std::vector<FOpenBlock> Frames;
    size_t OpenCount = 1;
};

std::expected<void, std::string> FBlockParser::ParseLine(const FScannedLine& Scanned)
{
    const std::string_view Line = Scanned.Line;
    if (Line == "]")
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
        return ParseBracketLine(Line, Scanned.Open);
    }
    if (Scanned.Equals != std::string_view::npos)
    {
        AddProperty(Trim(Line.substr(0, Scanned.Equals)), Trim(Line.substr(Scanned.Equals + 1)));
        return {};
    }
    AddProperty(Line, {});
    return {};
}

std::expected<void, std::string> FBlockParser::ParseBracketLine(std::string_view Line, size_t Open)
{
    const std::string_view Head = Trim(Line.substr(0, Open));
    const std::string_view Rest = Trim(Line.substr(Open + 1));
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
        AddProperty(Head, Trim(Rest.substr(0, Rest.size() - 1)));
        return {};
    }
    return std::unexpected(fmt::format("unsupported line '{}'", Line));
}
} // namespace

std::expected<FBlock, std::string> ParseBlockFile(std::string_view Text)
{
    FBlockParser Parser;
    bool bFirstLine = true;
    std::string Error;
    ScanLines(Text, [&](const FScannedLine& Scanned) {
        if (bFirstLine && Scanned.Line != "1.3")
        {
            return false;
        }
        bFirstLine = false;
        if (auto Result = Parser.ParseLine(Scanned); !Result)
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
