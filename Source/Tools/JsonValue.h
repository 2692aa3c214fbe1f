#pragma once

// The archive tools' JSON layer: a reader that builds a tree of FJsonValue
// nodes from text in memory, and lookups that never fail, so that readers of
// tool files can chain them and test the kind once at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class EJsonKind : uint8_t
{
    Null = 0,
    Bool = 1,
    Number = 2,
    String = 3,
    Array = 4,
    Object = 5,
};

struct FJsonValue
{
    // Declared here and defaulted below the struct: the member list names
    // the struct itself, which clang's standard library needs complete first.
    FJsonValue();

    EJsonKind Kind = EJsonKind::Null;
    bool Bool = false;
    // Every number is a double; readers convert to the integer they need.
    double Number = 0.0;
    // UTF-8 bytes as the document spelled them (NUL bytes allowed).
    std::string String;
    std::vector<FJsonValue> Items;
    // File order; a key given twice stays twice.
    std::vector<std::pair<std::string, FJsonValue>> Members;
};

inline FJsonValue::FJsonValue() = default;

// The parser's cursor. Text is not owned: the caller keeps it alive.
struct FJsonReader
{
    std::string_view Text;
    size_t Pos = 0;
};

// Deeper documents are refused, so hostile input cannot exhaust the stack.
inline constexpr int MaxJsonDepth = 64;

// The document, or none when the text is not exactly one complete value.
// The error carries no message: callers word it for the file they read.
std::optional<FJsonValue> ParseJson(std::string_view Text);
std::optional<FJsonValue> ParseJsonText(const std::string& Text);

// The value of the first member named Key (case matters), or a shared null.
const FJsonValue& FindJsonMember(const FJsonValue& Value, std::string_view Key);
// Item Index of an array, or a shared null.
const FJsonValue& GetJsonItem(const FJsonValue& Value, size_t Index);
