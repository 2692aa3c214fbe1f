#include "Tools/JsonValue.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace
{
const FJsonValue SharedNull{};

bool IsJsonWhitespace(char C)
{
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool AtEnd(const FJsonReader& Reader)
{
    return Reader.Pos >= Reader.Text.size();
}

char Peek(const FJsonReader& Reader)
{
    return Reader.Text[Reader.Pos];
}

constexpr uint64_t EveryByte(uint8_t Byte)
{
    return 0x0101010101010101ull * Byte;
}

// Whether any of eight bytes equals Byte.
bool HasByte(uint64_t Bytes, uint8_t Byte)
{
    const uint64_t Word = Bytes ^ EveryByte(Byte);
    return ((Word - EveryByte(1)) & ~Word & EveryByte(0x80)) != 0;
}

uint64_t LoadEight(const char* At)
{
    uint64_t Bytes = 0;
    std::memcpy(&Bytes, At, sizeof Bytes);
    return Bytes;
}

void SkipJsonWhitespace(FJsonReader& Reader)
{
    const char* const Data = Reader.Text.data();
    const size_t Size = Reader.Text.size();
    size_t Pos = Reader.Pos;
    while (Pos < Size && IsJsonWhitespace(Data[Pos]))
    {
        ++Pos;
        // Indents are long runs of spaces.
        while (Pos + 8 <= Size && LoadEight(Data + Pos) == EveryByte(' '))
        {
            Pos += 8;
        }
    }
    Reader.Pos = Pos;
}

template <size_t N>
bool MatchJsonLiteral(FJsonReader& Reader, const char (&Literal)[N])
{
    constexpr size_t Size = N - 1;
    if (Reader.Text.size() - Reader.Pos < Size || std::memcmp(Reader.Text.data() + Reader.Pos, Literal, Size) != 0)
    {
        return false;
    }
    Reader.Pos += Size;
    return true;
}

int HexDigitValue(char C)
{
    if (C >= '0' && C <= '9')
    {
        return C - '0';
    }
    if (C >= 'a' && C <= 'f')
    {
        return C - 'a' + 10;
    }
    if (C >= 'A' && C <= 'F')
    {
        return C - 'A' + 10;
    }
    return -1;
}

// Surrogates are not paired: each half becomes its own three-byte form, so
// the bytes survive unchanged into whatever reads the string.
void AppendUtf8(std::string& Out, uint32_t CodePoint)
{
    if (CodePoint < 0x80)
    {
        Out.push_back(static_cast<char>(CodePoint));
    }
    else if (CodePoint < 0x800)
    {
        Out.push_back(static_cast<char>(0xC0 | (CodePoint >> 6)));
        Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
    }
    else
    {
        Out.push_back(static_cast<char>(0xE0 | (CodePoint >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (CodePoint & 0x3F)));
    }
}

// Reads the four digits after "\u"; Pos is at the backslash.
bool ParseUnicodeEscape(FJsonReader& Reader, std::string& Out)
{
    if (Reader.Text.size() - Reader.Pos < 6)
    {
        return false;
    }
    uint32_t CodePoint = 0;
    for (size_t I = 2; I < 6; ++I)
    {
        const int Digit = HexDigitValue(Reader.Text[Reader.Pos + I]);
        if (Digit < 0)
        {
            return false;
        }
        CodePoint = CodePoint << 4 | static_cast<uint32_t>(Digit);
    }
    AppendUtf8(Out, CodePoint);
    Reader.Pos += 6;
    return true;
}

// Pos is at the backslash; moves past the whole escape.
bool ParseEscape(FJsonReader& Reader, std::string& Out)
{
    if (Reader.Pos + 1 >= Reader.Text.size())
    {
        return false;
    }
    const char Code = Reader.Text[Reader.Pos + 1];
    switch (Code)
    {
    case 'b':
        Out.push_back('\b');
        break;
    case 'f':
        Out.push_back('\f');
        break;
    case 'n':
        Out.push_back('\n');
        break;
    case 'r':
        Out.push_back('\r');
        break;
    case 't':
        Out.push_back('\t');
        break;
    case 'u':
        return ParseUnicodeEscape(Reader, Out);
    default:
        Out.push_back(Code);
        break;
    }
    Reader.Pos += 2;
    return true;
}

bool ParseJsonString(FJsonReader& Reader, std::string& Out)
{
    if (AtEnd(Reader) || Peek(Reader) != '"')
    {
        return false;
    }
    ++Reader.Pos;
    const std::string_view Text = Reader.Text;
    while (Reader.Pos < Text.size())
    {
        // Copy the plain run up to the next quote or backslash in one go,
        // looking at eight bytes at a time while none of them ends it.
        size_t RunEnd = Reader.Pos;
        while (RunEnd + 8 <= Text.size())
        {
            const uint64_t Bytes = LoadEight(Text.data() + RunEnd);
            if (HasByte(Bytes, '"') || HasByte(Bytes, '\\'))
            {
                break;
            }
            RunEnd += 8;
        }
        while (RunEnd < Text.size() && Text[RunEnd] != '"' && Text[RunEnd] != '\\')
        {
            ++RunEnd;
        }
        Out.append(Text.data() + Reader.Pos, RunEnd - Reader.Pos);
        Reader.Pos = RunEnd;
        if (Reader.Pos >= Text.size())
        {
            break;
        }
        if (Text[Reader.Pos] == '"')
        {
            ++Reader.Pos;
            return true;
        }
        if (!ParseEscape(Reader, Out))
        {
            return false;
        }
    }
    return false;
}

// Plain integers of up to 15 digits, the usual numbers of tool files, are
// exact as doubles and need no general conversion; anything else, or none,
// is left to it.
std::optional<double> ParseShortInteger(const char* First, const char* Last, const char*& End)
{
    const char* At = First;
    const bool bNegative = At < Last && *At == '-';
    At += bNegative ? 1 : 0;
    const char* const Digits = At;
    uint64_t Value = 0;
    while (At < Last && At - Digits < 16 && static_cast<unsigned char>(*At - '0') < 10)
    {
        Value = Value * 10 + static_cast<uint64_t>(*At++ - '0');
    }
    const auto Count = At - Digits;
    if (Count == 0 || Count > 15 || (At < Last && (*At == '.' || *At == 'e' || *At == 'E')))
    {
        return std::nullopt;
    }
    End = At;
    const auto Magnitude = static_cast<double>(Value);
    return bNegative ? -Magnitude : Magnitude;
}

bool ParseJsonNumber(FJsonReader& Reader, FJsonValue& Out)
{
    const char* First = Reader.Text.data() + Reader.Pos;
    const char* Last = Reader.Text.data() + Reader.Text.size();
    double Value = 0.0;
    const char* End = First;
    if (const auto Integer = ParseShortInteger(First, Last, End))
    {
        Value = *Integer;
    }
    else
    {
        const auto Result = std::from_chars(First, Last, Value, std::chars_format::general);
        if (Result.ec != std::errc() || Result.ptr == First)
        {
            return false;
        }
        End = Result.ptr;
    }
    Reader.Pos += static_cast<size_t>(End - First);
    Out.Kind = EJsonKind::Number;
    Out.Number = Value;
    return true;
}

// Children are gathered in a scratch list kept for each depth and moved into
// their container once complete, so that each container allocates once
// instead of growing step by step.
struct FJsonScratch
{
    std::vector<std::vector<FJsonValue>> Items = std::vector<std::vector<FJsonValue>>(MaxJsonDepth + 1);
    std::vector<std::vector<std::pair<std::string, FJsonValue>>> Members =
        std::vector<std::vector<std::pair<std::string, FJsonValue>>>(MaxJsonDepth + 1);
};

template <typename T>
void MoveInto(std::vector<T>& Scratch, std::vector<T>& Out)
{
    Out.reserve(Scratch.size());
    for (auto& Child : Scratch)
    {
        Out.push_back(std::move(Child));
    }
    Scratch.clear();
}

bool ParseJsonValue(FJsonReader& Reader, FJsonScratch& Scratch, int Depth, FJsonValue& Out);

// An empty container: its closing byte right after the opening one.
bool SkipEmptyContainer(FJsonReader& Reader, char Close)
{
    SkipJsonWhitespace(Reader);
    if (AtEnd(Reader) || Peek(Reader) != Close)
    {
        return false;
    }
    ++Reader.Pos;
    return true;
}

// After an item comes a comma or the closing byte; anything else fails.
bool ReadItemEnd(FJsonReader& Reader, char Close, bool& bClosed)
{
    SkipJsonWhitespace(Reader);
    if (AtEnd(Reader))
    {
        return false;
    }
    const char Next = Peek(Reader);
    ++Reader.Pos;
    bClosed = Next == Close;
    return bClosed || Next == ',';
}

// Pos is at the opening byte. A comma before the closing byte fails, since
// the next item cannot start with it.
template <typename T, typename FParseItem>
bool ParseJsonContainer(FJsonReader& Reader, char Close, std::vector<T>& Scratch, std::vector<T>& Out,
                        const FParseItem& ParseItem)
{
    ++Reader.Pos;
    if (SkipEmptyContainer(Reader, Close))
    {
        return true;
    }
    for (bool bClosed = false; !bClosed;)
    {
        if (!ParseItem(Scratch.emplace_back()) || !ReadItemEnd(Reader, Close, bClosed))
        {
            Scratch.clear();
            return false;
        }
    }
    MoveInto(Scratch, Out);
    return true;
}

bool ParseJsonObject(FJsonReader& Reader, FJsonScratch& Scratch, int Depth, FJsonValue& Out)
{
    Out.Kind = EJsonKind::Object;
    const auto ParseMember = [&](std::pair<std::string, FJsonValue>& Member)
    {
        SkipJsonWhitespace(Reader);
        if (!ParseJsonString(Reader, Member.first))
        {
            return false;
        }
        SkipJsonWhitespace(Reader);
        if (AtEnd(Reader) || Peek(Reader) != ':')
        {
            return false;
        }
        ++Reader.Pos;
        return ParseJsonValue(Reader, Scratch, Depth + 1, Member.second);
    };
    return ParseJsonContainer(Reader, '}', Scratch.Members[Depth], Out.Members, ParseMember);
}

bool ParseJsonArray(FJsonReader& Reader, FJsonScratch& Scratch, int Depth, FJsonValue& Out)
{
    Out.Kind = EJsonKind::Array;
    const auto ParseItem = [&](FJsonValue& Item) { return ParseJsonValue(Reader, Scratch, Depth + 1, Item); };
    return ParseJsonContainer(Reader, ']', Scratch.Items[Depth], Out.Items, ParseItem);
}

// A word that is none of the three literals is read as a number, as the
// conversion also knows "inf" and "nan".
bool ParseJsonLiteral(FJsonReader& Reader, FJsonValue& Out)
{
    const char First = Peek(Reader);
    if (First == 't' && MatchJsonLiteral(Reader, "true"))
    {
        Out.Kind = EJsonKind::Bool;
        Out.Bool = true;
        return true;
    }
    if (First == 'f' && MatchJsonLiteral(Reader, "false"))
    {
        Out.Kind = EJsonKind::Bool;
        return true;
    }
    if (First == 'n' && MatchJsonLiteral(Reader, "null"))
    {
        return true;
    }
    return ParseJsonNumber(Reader, Out);
}

bool ParseJsonValue(FJsonReader& Reader, FJsonScratch& Scratch, int Depth, FJsonValue& Out)
{
    SkipJsonWhitespace(Reader);
    if (AtEnd(Reader) || Depth > MaxJsonDepth)
    {
        return false;
    }
    switch (Peek(Reader))
    {
    case '{':
        return ParseJsonObject(Reader, Scratch, Depth, Out);
    case '[':
        return ParseJsonArray(Reader, Scratch, Depth, Out);
    case '"':
        Out.Kind = EJsonKind::String;
        return ParseJsonString(Reader, Out.String);
    default:
        return ParseJsonLiteral(Reader, Out);
    }
}
} // namespace

std::optional<FJsonValue> ParseJson(std::string_view Text)
{
    FJsonReader Reader{Text, 0};
    FJsonScratch Scratch;
    FJsonValue Root;
    if (!ParseJsonValue(Reader, Scratch, 0, Root))
    {
        return std::nullopt;
    }
    SkipJsonWhitespace(Reader);
    if (!AtEnd(Reader))
    {
        return std::nullopt;
    }
    return Root;
}

std::optional<FJsonValue> ParseJsonText(const std::string& Text)
{
    return ParseJson(std::string_view(Text));
}

const FJsonValue& FindJsonMember(const FJsonValue& Value, std::string_view Key)
{
    for (const auto& [Name, Member] : Value.Members)
    {
        if (Name == Key)
        {
            return Member;
        }
    }
    return SharedNull;
}

const FJsonValue& GetJsonItem(const FJsonValue& Value, size_t Index)
{
    return Index < Value.Items.size() ? Value.Items[Index] : SharedNull;
}
