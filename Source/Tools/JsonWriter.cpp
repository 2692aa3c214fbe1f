#include "Tools/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace
{
constexpr std::array<bool, 256> EscapedBytes = [] {
    std::array<bool, 256> Table{};
    for (int C = 0; C < 0x20; ++C)
        Table[C] = true;
    Table['"'] = true;
    Table['\\'] = true;
    return Table;
}();

bool NeedsEscape(unsigned char C)
{
    return EscapedBytes[C];
}

void AppendEscaped(std::string& Out, unsigned char C)
{
    switch (C)
    {
    case '\t': Out += "\\t"; break;
    case '\n': Out += "\\n"; break;
    case '\r': Out += "\\r"; break;
    case '"': Out += "\\\""; break;
    case '\\': Out += "\\\\"; break;
    default:
    {
        constexpr char Hex[] = "0123456789abcdef";
        const char Escape[] = {'\\', 'u', '0', '0', Hex[C >> 4], Hex[C & 15]};
        Out.append(Escape, sizeof Escape);
        break;
    }
    }
}

// A comma, a newline and enough indent for any depth the reader accepts,
// so that the start of a line is one append.
constexpr size_t MaxPrefixDepth = 80;
constexpr std::array<char, 2 + 2 * MaxPrefixDepth> CommaNewlineIndent = [] {
    std::array<char, 2 + 2 * MaxPrefixDepth> Text{};
    Text.fill(' ');
    Text[0] = ',';
    Text[1] = '\n';
    return Text;
}();

void AppendLineStart(std::string& Out, bool bComma, size_t Depth)
{
    if (Depth > MaxPrefixDepth)
    {
        if (bComma)
            Out.push_back(',');
        Out.push_back('\n');
        Out.append(2 * Depth, ' ');
        return;
    }
    const size_t Skip = bComma ? 0 : 1;
    Out.append(CommaNewlineIndent.data() + Skip, 2 - Skip + 2 * Depth);
}
} // namespace

void FJsonWriter::Separator()
{
    if (bAfterKey)
    {
        bAfterKey = false;
        return;
    }
    if (Levels.empty())
        return;
    const bool bComma = !Levels.back();
    Levels.back() = false;
    AppendLineStart(Text, bComma, Levels.size());
}

void FJsonWriter::Begin(char Bracket)
{
    Separator();
    Text.push_back(Bracket);
    Levels.push_back(true);
}

void FJsonWriter::End(char Bracket)
{
    // An End without a Begin is the caller's fault; closing nothing keeps
    // the text as it is rather than corrupting memory.
    if (Levels.empty())
        return;
    const bool bHadItems = !Levels.back();
    Levels.pop_back();
    if (bHadItems)
        AppendLineStart(Text, false, Levels.size());
    Text.push_back(Bracket);
    if (Levels.empty())
        Text.push_back('\n');
}

void FJsonWriter::BeginObject()
{
    Begin('{');
}

void FJsonWriter::EndObject()
{
    End('}');
}

void FJsonWriter::BeginArray()
{
    Begin('[');
}

void FJsonWriter::EndArray()
{
    End(']');
}

void FJsonWriter::RawString(std::string_view Value)
{
    Text.push_back('"');
    size_t RunStart = 0;
    for (size_t I = 0; I < Value.size(); ++I)
    {
        const auto C = static_cast<unsigned char>(Value[I]);
        if (!NeedsEscape(C))
            continue;
        Text.append(Value.data() + RunStart, I - RunStart);
        AppendEscaped(Text, C);
        RunStart = I + 1;
    }
    Text.append(Value.data() + RunStart, Value.size() - RunStart);
    Text.push_back('"');
}

void FJsonWriter::Key(std::string_view Name)
{
    Separator();
    RawString(Name);
    Text += ": ";
    bAfterKey = true;
}

void FJsonWriter::String(std::string_view Value)
{
    Separator();
    RawString(Value);
}

void FJsonWriter::Int(int64_t Value)
{
    Separator();
    char Buffer[24];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Text.append(Buffer, Result.ptr);
}

void FJsonWriter::Bool(bool Value)
{
    Separator();
    Text += Value ? "true" : "false";
}

void FJsonWriter::Number(double Value)
{
    Separator();
    if (!std::isfinite(Value))
    {
        Text += "null";
        return;
    }
    // The shortest text that reads back as the same double, in fixed or
    // exponent form, whichever is shorter (100000 is "1e+05"). The longest,
    // "-2.2250738585072014e-308", takes 24 bytes.
    char Buffer[32];
    const std::to_chars_result Written = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    Text.append(Buffer, Written.ptr);
}

void FJsonWriter::KeyString(std::string_view Name, const std::string& Value)
{
    Key(Name);
    String(Value);
}

void FJsonWriter::KeyStringView(std::string_view Name, std::string_view Value)
{
    Key(Name);
    String(Value);
}

void FJsonWriter::KeyInt(std::string_view Name, int32_t Value)
{
    Key(Name);
    Int(Value);
}

void FJsonWriter::KeyUnsigned(std::string_view Name, uint32_t Value)
{
    Key(Name);
    Int(static_cast<int64_t>(Value));
}

void FJsonWriter::KeyBool(std::string_view Name, bool Value)
{
    Key(Name);
    Bool(Value);
}
