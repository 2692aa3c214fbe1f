/*
 * Small text helpers shared by the settings reader and writer: blank trimming, a lenient decimal
 * reader, a comma-list reader and the two line formats the writer emits.
 */
#include "Profile/Settings/SettingsText.h"

#include <fmt/format.h>

#include <limits>

std::string_view TrimBlanks(std::string_view Text)
{
    // Carriage returns count as blanks, so text with CRLF line ends reads like LF text.
    const auto IsBlank = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
    size_t Begin = 0;
    size_t End = Text.size();
    while (Begin < End && IsBlank(Text[Begin]))
    {
        ++Begin;
    }
    while (End > Begin && IsBlank(Text[End - 1]))
    {
        --End;
    }
    return Text.substr(Begin, End - Begin);
}

std::optional<int32_t> ReadLeadingInt(std::string_view Text)
{
    const bool bNegative = !Text.empty() && Text[0] == '-';
    // The negative limit is 2147483648, one more than the positive one, so "-2147483648" reads but
    // "2147483648" gives nothing.
    const int64_t Limit =
        bNegative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    int64_t Magnitude = 0;
    size_t Digits = 0;
    // A leading "+" or blank is not a digit, so "+5" and " 5" give nothing, while "12abc" gives
    // 12.
    for (size_t Index = bNegative ? 1 : 0; Index < Text.size() && Text[Index] >= '0' && Text[Index] <= '9'; ++Index)
    {
        Magnitude = Magnitude * 10 + (Text[Index] - '0');
        // The magnitude is checked after every digit, so it never grows past one digit beyond the
        // limit and stays well inside int64_t.
        if (Magnitude > Limit)
        {
            return std::nullopt;
        }
        ++Digits;
    }
    if (Digits == 0)
    {
        return std::nullopt;
    }
    return static_cast<int32_t>(bNegative ? -Magnitude : Magnitude);
}

int32_t ReadSettingNumber(std::string_view Text)
{
    return ReadLeadingInt(Text).value_or(0);
}

bool ParseIntList(std::string_view Text, std::span<int32_t> Values)
{
    size_t Stored = 0;
    size_t Begin = 0;
    while (Stored < Values.size() && Begin <= Text.size())
    {
        const size_t Comma = Text.find(',', Begin);
        const size_t End = Comma == std::string_view::npos ? Text.size() : Comma;
        // A piece that does not read is skipped without taking a slot, so "1, x, 2, 3" fills three
        // values with 1, 2 and 3.
        if (const auto Value = ReadLeadingInt(TrimBlanks(Text.substr(Begin, End - Begin))))
        {
            Values[Stored++] = *Value;
        }
        Begin = End + 1;
    }
    return Stored == Values.size();
}

void AppendSettingLine(std::string& Text, std::string_view Key, int32_t Value)
{
    // A bool argument prints as 0 or 1 after its promotion to int32_t.
    fmt::format_to(std::back_inserter(Text), "{}\t= {}\n", Key, Value);
}

void AppendSettingTriple(std::string& Text, std::string_view Key, int32_t A, int32_t B, int32_t C)
{
    fmt::format_to(std::back_inserter(Text), "{}\t = {}, {}, {}\n", Key, A, B, C);
}
