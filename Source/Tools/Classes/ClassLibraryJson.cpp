/*
 * Converts class-library block trees to JSON and back, and compares two trees. The export decodes
 * the archive's code page, parses the block text and writes the tree as nested objects with
 * "Kind", "Name", "Fields" and "Children". The way back reads the same members into a block tree,
 * then FormatBlockList writes the format line and the tree's lines. The Fits* checks run before
 * anything is written, and FormatBlockText gives up on the first key, value, keyword or name that
 * the block text could not read back unchanged. A refusal leaves Out partly written, but
 * FormatBlockList then returns nothing.
 */
#include "Tools/Classes/ClassLibraryJson.h"

#include "Tools/Extract/OutputFiles.h"

namespace
{
bool IsBlankByte(char C)
{
    // Only these bytes count as blank at the ends of a key or value; a newline is excluded by
    // FitsOnALine instead.
    return C == ' ' || C == '\t' || C == '\r';
}

// Line breaks end a line and "#" starts a comment wherever they stand.
bool FitsOnALine(std::string_view Text)
{
    return Text.find_first_of("\n\r#") == std::string_view::npos;
}

bool IsTrimmed(std::string_view Text)
{
    return Text.empty() || (!IsBlankByte(Text.front()) && !IsBlankByte(Text.back()));
}

// A key as the part of a line before its first "[" (and before its first
// "=" too, unless it is followed by a bracket).
bool FitsAsKey(std::string_view Key)
{
    // A key with blanks at its ends would not read back with the same bytes, so it is refused.
    return FitsOnALine(Key) && IsTrimmed(Key) && Key.find('[') == std::string_view::npos;
}

bool FitsEqualsLayout(std::string_view Key, std::string_view Value)
{
    // The equals layout also needs a key without "=", and a value without "[", which could be read
    // as a bracket property.
    return FitsAsKey(Key) && Key.find('=') == std::string_view::npos && FitsOnALine(Value) && IsTrimmed(Value) &&
           Value.find('[') == std::string_view::npos;
}

bool FitsBareLayout(std::string_view Key)
{
    // A lone "]" is the line that closes a block, and an empty key would give an empty line, so
    // neither can stand as a bare key.
    return !Key.empty() && Key != "]" && FitsAsKey(Key) && Key.find('=') == std::string_view::npos;
}

bool FitsBracketLayout(std::string_view Key, std::string_view Value)
{
    // The bracket layout lets the key hold "=" and the value hold "[", because only the key part
    // must stop before the first bracket.
    return FitsAsKey(Key) && FitsOnALine(Value) && IsTrimmed(Value);
}

bool FitsHeader(const FBlock& Block)
{
    // The header is written as "Keyword Name [", so a blank inside the keyword would move the
    // split between keyword and name.
    const bool bKeyword = FitsAsKey(Block.Keyword) && Block.Keyword.find_first_of(" \t") == std::string::npos;
    // A name needs a keyword: with an empty keyword, the line "Name [" would read back with the
    // name as its keyword.
    const bool bName = FitsAsKey(Block.Name) && (Block.Name.empty() || !Block.Keyword.empty());
    return bKeyword && bName;
}

void AppendBracketProperty(std::string& Out, const FBlockProperty& Property, const FBlockTextStyle& Style)
{
    Out += Property.Key;
    Out += " [";
    Out += Property.Value;
    Out += "]";
    Out += Style.LineEnd;
}

bool AppendProperty(std::string& Out, const FBlockProperty& Property, uint32_t Depth, const std::string& Indent,
                    const FBlockTextStyle& Style)
{
    Out += Indent;
    if (Depth > 0)
    {
        Out += '\t';
    }
    // With bRootBrackets set, every root property that has a value takes "Key [Value]", even when
    // it would fit the equals layout.
    const bool bRootBracketStyle = Depth == 0 && Style.bRootBrackets && !Property.Value.empty();
    const bool bPlain =
        Property.Value.empty() ? FitsBareLayout(Property.Key) : FitsEqualsLayout(Property.Key, Property.Value);
    // A property whose key and value are both empty is written as an empty line, which keeps its
    // place in the list.
    if (!bRootBracketStyle && (bPlain || (Property.Key.empty() && Property.Value.empty())))
    {
        Out += Property.Key;
        if (!Property.Value.empty())
        {
            Out += "\t= ";
            Out += Property.Value;
        }
        Out += Style.LineEnd;
        return true;
    }
    if (!FitsBracketLayout(Property.Key, Property.Value))
    {
        return false;
    }
    AppendBracketProperty(Out, Property, Style);
    return true;
}

const std::string& StringOf(const FJsonValue& Value)
{
    static const std::string Empty;
    return Value.Kind == EJsonKind::String ? Value.String : Empty;
}
} // namespace

bool IsFormatLine(std::string_view Key, std::string_view Value)
{
    // For example, "1.3" with an empty value is a format line, while "13" (no dot) and "v1.3" (not
    // starting with a digit) are not.
    return Value.empty() && !Key.empty() && Key[0] >= '0' && Key[0] <= '9' && Key.find('.') != std::string_view::npos;
}

void BlockToJson(FJsonWriter& Writer, const FBlock& Block, bool bDocumentRoot)
{
    // Only index 0 of the document's root is tested, so a nested block or a later property that
    // looks like "1.3" stays a field.
    const auto IsFormatProperty = [&](size_t Index)
    { return bDocumentRoot && Index == 0 && IsFormatLine(Block.Properties[0].Key, Block.Properties[0].Value); };
    Writer.BeginObject();
    if (!Block.Properties.empty() && IsFormatProperty(0))
    {
        Writer.KeyString("Format", Block.Properties[0].Key);
    }
    Writer.KeyString("Kind", Block.Keyword);
    Writer.KeyString("Name", Block.Name);
    Writer.Key("Fields");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Block.Properties.size(); ++Index)
    {
        if (IsFormatProperty(Index))
        {
            continue;
        }
        Writer.BeginObject();
        Writer.KeyString("Name", Block.Properties[Index].Key);
        Writer.KeyString("Value", Block.Properties[Index].Value);
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.Key("Children");
    Writer.BeginArray();
    for (const FBlock& Child : Block.Children)
    {
        BlockToJson(Writer, Child, false);
    }
    Writer.EndArray();
    Writer.EndObject();
}

bool ExportClassLibrary(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
                        std::span<const uint8_t> Bytes, const FCodePageTable& Table)
{
    const std::string Text =
        CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), Table);
    const auto Root = ParseBlockFile(Text);
    if (!Root)
    {
        // A parse failure is reported through the entry, and no JSON file is written.
        Entry.Error = Root.error();
        return false;
    }
    FJsonWriter Writer;
    BlockToJson(Writer, *Root);
    // The output goes next to the entry's base path with ".json" appended.
    return WriteOutputText(Context, Entry, std::string(BasePath) + ".json", Writer.Text);
}

FBlock JsonToBlock(const FJsonValue& Value)
{
    FBlock Block;
    // "Format" is not read here; JsonDocumentToClassText passes it to FormatBlockList, which
    // writes it as the first line.
    Block.Keyword = StringOf(FindJsonMember(Value, "Kind"));
    Block.Name = StringOf(FindJsonMember(Value, "Name"));
    for (const FJsonValue& Field : FindJsonMember(Value, "Fields").Items)
    {
        Block.Properties.push_back({StringOf(FindJsonMember(Field, "Name")), StringOf(FindJsonMember(Field, "Value"))});
    }
    for (const FJsonValue& Child : FindJsonMember(Value, "Children").Items)
    {
        Block.Children.push_back(JsonToBlock(Child));
    }
    return Block;
}

bool FormatBlockText(std::string& Out, const FBlock& Block, uint32_t Depth, const FBlockTextStyle& Style)
{
    // Root properties (Depth 0) and the headers of top-level blocks (Depth 1) take no indent, and
    // AppendProperty adds one tab inside a block; at Depth 3, for example, the header takes two
    // tabs and its properties take three.
    const std::string Indent(Depth > 1 ? Depth - 1 : 0, '\t');
    if (Depth > 0)
    {
        if (!FitsHeader(Block))
        {
            return false;
        }
        Out += Indent;
        Out += Block.Keyword;
        if (!Block.Name.empty())
        {
            Out += ' ';
            Out += Block.Name;
        }
        Out += " [";
        Out += Style.LineEnd;
    }
    for (const FBlockProperty& Property : Block.Properties)
    {
        if (!AppendProperty(Out, Property, Depth, Indent, Style))
        {
            return false;
        }
    }
    for (const FBlock& Child : Block.Children)
    {
        // Each top-level block follows an empty line; nested blocks do not.
        if (Depth == 0)
        {
            Out += Style.LineEnd;
        }
        if (!FormatBlockText(Out, Child, Depth + 1, Style))
        {
            return false;
        }
    }
    if (Depth > 0)
    {
        Out += Indent;
        Out += "]";
        Out += Style.LineEnd;
    }
    return true;
}

std::optional<std::string> FormatBlockList(const FBlock& Root, std::string_view FormatText,
                                           const FBlockTextStyle& Style)
{
    // The format text becomes a line of its own, so a line break or "#" in it is refused like any
    // other text.
    if (!FitsOnALine(FormatText))
    {
        return std::nullopt;
    }
    std::string Out(FormatText.empty() ? std::string_view("1.3") : FormatText);
    Out += Style.LineEnd;
    if (!FormatBlockText(Out, Root, 0, Style))
    {
        return std::nullopt;
    }
    return Out;
}

std::optional<std::string> JsonToClassText(const std::string& JsonText)
{
    const auto Document = ParseJsonText(JsonText);
    return Document ? JsonDocumentToClassText(*Document) : std::nullopt;
}

std::optional<std::string> JsonDocumentToClassText(const FJsonValue& Document)
{
    if (Document.Kind != EJsonKind::Object)
    {
        return std::nullopt;
    }
    // Class libraries keep CRLF line ends and the plain root layout, without bRootBrackets.
    const FBlockTextStyle Style{"\r\n", false};
    return FormatBlockList(JsonToBlock(Document), StringOf(FindJsonMember(Document, "Format")), Style);
}

bool CompareBlocks(const FBlock& A, const FBlock& B)
{
    // Comparing the counts first lets the loops below index both sides with the same index.
    if (A.Keyword != B.Keyword || A.Name != B.Name || A.Properties.size() != B.Properties.size() ||
        A.Children.size() != B.Children.size())
    {
        return false;
    }
    // Properties are compared in order and byte for byte, so a reordering or a changed blank
    // counts as a difference.
    for (size_t Index = 0; Index < A.Properties.size(); ++Index)
    {
        if (A.Properties[Index].Key != B.Properties[Index].Key ||
            A.Properties[Index].Value != B.Properties[Index].Value)
        {
            return false;
        }
    }
    for (size_t Index = 0; Index < A.Children.size(); ++Index)
    {
        if (!CompareBlocks(A.Children[Index], B.Children[Index]))
        {
            return false;
        }
    }
    return true;
}
