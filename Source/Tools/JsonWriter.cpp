#include "Tools/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// An empty view may hold no pointer at all, which memcpy must never be given.
void CopyBytes(char* Out, const char* From, size_t Size)
{
    if (Size != 0)
    {
        std::memcpy(Out, From, Size);
    }
}

constexpr std::array<bool, 256> EscapedBytes = []
{
    std::array<bool, 256> Table{};
    for (int C = 0; C < 0x20; ++C)
    {
        Table[C] = true;
    }
    Table['"'] = true;
    Table['\\'] = true;
    return Table;
}();

// The longest escape of one byte, "\\u001f".
constexpr size_t MaxEscapeSize = 6;
// Longer strings are written run by run rather than in one step, so that the
// room their worst case needs is not reserved.
constexpr size_t OneStepStringLimit = 4096;

char* WriteEscaped(char* Out, unsigned char C)
{
    char Second = 0;
    switch (C)
    {
    case '\t':
        Second = 't';
        break;
    case '\n':
        Second = 'n';
        break;
    case '\r':
        Second = 'r';
        break;
    case '"':
        Second = '"';
        break;
    case '\\':
        Second = '\\';
        break;
    default:
    {
        constexpr char Hex[] = "0123456789abcdef";
        const char Escape[] = {'\\', 'u', '0', '0', Hex[C >> 4], Hex[C & 15]};
        std::memcpy(Out, Escape, sizeof Escape);
        return Out + sizeof Escape;
    }
    }
    Out[0] = '\\';
    Out[1] = Second;
    return Out + 2;
}

constexpr uint64_t EveryByte(uint8_t Byte)
{
    return 0x0101010101010101ull * Byte;
}

// Whether any of eight bytes is a control byte, a quote or a backslash.
bool HasEscapedByte(uint64_t Bytes)
{
    constexpr uint64_t High = EveryByte(0x80);
    const auto HasZero = [](uint64_t Word) { return (Word - EveryByte(1)) & ~Word & High; };
    const uint64_t Control = (Bytes - EveryByte(0x20)) & ~Bytes & High;
    return (Control | HasZero(Bytes ^ EveryByte('"')) | HasZero(Bytes ^ EveryByte('\\'))) != 0;
}

// The quoted, escaped string; at most Value.size() * MaxEscapeSize + 2 bytes.
char* WriteQuoted(char* Out, std::string_view Value)
{
    *Out++ = '"';
    const char* const Data = Value.data();
    size_t RunStart = 0;
    for (size_t I = 0; I < Value.size(); ++I)
    {
        // Plain text is passed over eight bytes at a time.
        uint64_t Bytes = 0;
        while (I + 8 <= Value.size() && (std::memcpy(&Bytes, Data + I, 8), !HasEscapedByte(Bytes)))
        {
            I += 8;
        }
        if (I == Value.size())
        {
            break;
        }
        const auto C = static_cast<unsigned char>(Data[I]);
        if (!EscapedBytes[C])
        {
            continue;
        }
        CopyBytes(Out, Data + RunStart, I - RunStart);
        Out = WriteEscaped(Out + (I - RunStart), C);
        RunStart = I + 1;
    }
    CopyBytes(Out, Data + RunStart, Value.size() - RunStart);
    Out += Value.size() - RunStart;
    *Out++ = '"';
    return Out;
}

// Room beyond an item's longest form, so that its line start can be copied
// in whole blocks.
constexpr size_t BlockSize = 16;

// Appends what Write puts at the end of Text, given room for MaxBytes: one
// capacity check for a whole item instead of one for each piece of it.
template <typename FWrite>
void AppendAtMost(std::string& Text, size_t MaxBytes, const FWrite& Write)
{
    const size_t Old = Text.size();
    Text.resize_and_overwrite(Old + MaxBytes + BlockSize,
                              [&](char* Data, size_t) { return static_cast<size_t>(Write(Data + Old) - Data); });
}

// A comma, a newline and enough indent for any depth the reader accepts,
// so that the start of a line is one copy.
constexpr size_t MaxPrefixDepth = 80;
constexpr std::array<char, 2 + 2 * MaxPrefixDepth + BlockSize> CommaNewlineIndent = []
{
    std::array<char, 2 + 2 * MaxPrefixDepth + BlockSize> Text{};
    Text.fill(' ');
    Text[0] = ',';
    Text[1] = '\n';
    return Text;
}();

char* WriteItemStart(char* Out, const FJsonWriter::FItemStart& Start)
{
    if (!Start.bLine)
    {
        return Out;
    }
    if (Start.Depth > MaxPrefixDepth)
    {
        if (Start.bComma)
        {
            *Out++ = ',';
        }
        *Out++ = '\n';
        std::memset(Out, ' ', 2 * Start.Depth);
        return Out + 2 * Start.Depth;
    }
    const size_t Skip = Start.bComma ? 0 : 1;
    const size_t Size = 2 - Skip + 2 * Start.Depth;
    for (size_t Done = 0; Done < Size; Done += BlockSize)
    {
        std::memcpy(Out + Done, CommaNewlineIndent.data() + Skip + Done, BlockSize);
    }
    return Out + Size;
}

// Appends the item start and a short fixed text.
void AppendItem(std::string& Text, const FJsonWriter::FItemStart& Start, std::string_view Item)
{
    AppendAtMost(Text, Start.MaxSize() + Item.size(),
                 [&](char* Out)
                 {
                     Out = WriteItemStart(Out, Start);
                     CopyBytes(Out, Item.data(), Item.size());
                     return Out + Item.size();
                 });
}
} // namespace

FJsonWriter::FItemStart FJsonWriter::NextItem()
{
    if (bAfterKey)
    {
        bAfterKey = false;
        return {};
    }
    if (Levels.empty())
    {
        return {};
    }
    const bool bComma = Levels.back() == 0;
    Levels.back() = 0;
    return {true, bComma, Levels.size()};
}

void FJsonWriter::Separator()
{
    const FItemStart Start = NextItem();
    if (Start.bLine)
    {
        AppendItem(Text, Start, {});
    }
}

void FJsonWriter::Begin(char Bracket)
{
    AppendItem(Text, NextItem(), std::string_view(&Bracket, 1));
    Levels.push_back(1);
}

void FJsonWriter::End(char Bracket)
{
    // An End without a Begin is the caller's fault; closing nothing keeps
    // the text as it is rather than corrupting memory.
    if (Levels.empty())
    {
        return;
    }
    const bool bHadItems = Levels.back() == 0;
    Levels.pop_back();
    const char Close[] = {Bracket, '\n'};
    AppendItem(Text, {bHadItems, false, Levels.size()}, std::string_view(Close, Levels.empty() ? 2 : 1));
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
    if (Value.size() <= OneStepStringLimit)
    {
        AppendAtMost(Text, Value.size() * MaxEscapeSize + 2, [&](char* Out) { return WriteQuoted(Out, Value); });
        return;
    }
    Text.push_back('"');
    char Escape[MaxEscapeSize];
    size_t RunStart = 0;
    for (size_t I = 0; I < Value.size(); ++I)
    {
        const auto C = static_cast<unsigned char>(Value[I]);
        if (!EscapedBytes[C])
        {
            continue;
        }
        Text.append(Value.data() + RunStart, I - RunStart);
        Text.append(Escape, WriteEscaped(Escape, C));
        RunStart = I + 1;
    }
    Text.append(Value.data() + RunStart, Value.size() - RunStart);
    Text.push_back('"');
}

// The item start, the quoted string and what follows it, in one step when
// the string is short.
void FJsonWriter::QuotedItem(std::string_view Value, std::string_view After)
{
    const FItemStart Start = NextItem();
    if (Value.size() > OneStepStringLimit)
    {
        AppendItem(Text, Start, {});
        RawString(Value);
        Text.append(After);
        return;
    }
    AppendAtMost(Text, Start.MaxSize() + Value.size() * MaxEscapeSize + 2 + After.size(),
                 [&](char* Out)
                 {
                     Out = WriteQuoted(WriteItemStart(Out, Start), Value);
                     CopyBytes(Out, After.data(), After.size());
                     return Out + After.size();
                 });
}

void FJsonWriter::Key(std::string_view Name)
{
    QuotedItem(Name, ": ");
    bAfterKey = true;
}

void FJsonWriter::String(std::string_view Value)
{
    QuotedItem(Value, {});
}

void FJsonWriter::Int(int64_t Value)
{
    const FItemStart Start = NextItem();
    // "-9223372036854775808" takes 20 bytes.
    AppendAtMost(Text, Start.MaxSize() + 20,
                 [&](char* Out)
                 { return std::to_chars(WriteItemStart(Out, Start), Out + Start.MaxSize() + 20, Value).ptr; });
}

void FJsonWriter::Bool(bool Value)
{
    AppendItem(Text, NextItem(), Value ? "true" : "false");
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
