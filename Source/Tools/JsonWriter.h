#pragma once

// Pretty-printing JSON writer of the archive tools: one item a line, two
// spaces of indent a level, "key": value, LF line ends. The layout is part of
// the extracted tree: files are hashed as written, so it must not drift.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FJsonWriter
{
public:
    // The document so far; callers take it when done and may append raw
    // text (after calling Separator) for compact runs.
    std::string Text;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();

    void Key(std::string_view Name);
    void String(std::string_view Value);
    // The quoted, escaped string alone, without a separator.
    void RawString(std::string_view Value);
    void Int(int64_t Value);
    void Bool(bool Value);
    // Shortest text that reads back as the same double. Infinities and NaN
    // have no JSON spelling and are written as null.
    void Number(double Value);
    // Comma, newline and indent as the next item of the innermost level needs.
    void Separator();

    void KeyString(std::string_view Name, const std::string& Value);
    void KeyStringView(std::string_view Name, std::string_view Value);
    void KeyInt(std::string_view Name, int32_t Value);
    void KeyUnsigned(std::string_view Name, uint32_t Value);
    void KeyBool(std::string_view Name, bool Value);

    size_t Depth() const { return Levels.size(); }

    // What goes before the next item: nothing (after a key, or at the top),
    // or a line start with or without a comma.
    struct FItemStart
    {
        bool bLine = false;
        bool bComma = false;
        size_t Depth = 0;

        size_t MaxSize() const { return bLine ? 2 + 2 * Depth : 0; }
    };

private:
    void Begin(char Bracket);
    void End(char Bracket);
    FItemStart NextItem();
    void QuotedItem(std::string_view Value, std::string_view After);

    // One entry per open container, innermost last; 1 while it is empty.
    std::vector<uint8_t> Levels;
    bool bAfterKey = false;
};
