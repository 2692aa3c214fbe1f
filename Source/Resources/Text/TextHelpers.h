#pragma once

// Byte-wise text helpers shared by the block text parser, the value readers
// and the level-file readers. No character set is interpreted: only the ASCII
// letters 'A' to 'Z' fold case.

#include <string>
#include <string_view>
#include <vector>

constexpr char LowerAscii(char C)
{
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

std::string ToLowerAscii(std::string_view Text);
std::string ToLowerCopy(std::string_view Text);

bool EqualsIgnoreCaseAscii(std::string_view A, std::string_view B);

// Strips blanks, tabs and carriage returns at both ends, nothing else.
inline std::string_view Trim(std::string_view Text)
{
    const auto IsTrimmed = [](char C) { return C == ' ' || C == '\t' || C == '\r'; };
    size_t Begin = 0;
    size_t End = Text.size();
    while (Begin < End && IsTrimmed(Text[Begin]))
    {
        ++Begin;
    }
    while (End > Begin && IsTrimmed(Text[End - 1]))
    {
        --End;
    }
    return Text.substr(Begin, End - Begin);
}

// The non-empty lines of a text: split at line feeds, cut at the first '#',
// trimmed. The views point into the text.
std::vector<std::string_view> SplitLines(std::string_view Text);

// Name of the folder holding the last component of a '\'-separated path:
// "a\b\c.gaf" and "b\c.gaf" give "b".
std::string_view ParentFolderName(std::string_view Path);
