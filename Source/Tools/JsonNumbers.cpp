#include "Tools/JsonNumbers.h"

#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <cmath>

namespace
{
constexpr double LargestExactInteger = 9007199254740992.0;
constexpr double WordRange = 4294967296.0;

// Nearly every document has none: the walk that spells the path runs only
// for one that does.
bool HasNonFinite(const FJsonValue& Value)
{
    if (Value.Kind == EJsonKind::Number)
    {
        return !std::isfinite(Value.Number);
    }
    for (const FJsonValue& Item : Value.Items)
    {
        if (HasNonFinite(Item))
        {
            return true;
        }
    }
    for (const auto& Member : Value.Members)
    {
        if (HasNonFinite(Member.second))
        {
            return true;
        }
    }
    return false;
}

bool FindNonFinite(const FJsonValue& Value, std::string& Path)
{
    if (Value.Kind == EJsonKind::Number)
    {
        return !std::isfinite(Value.Number);
    }
    const size_t Length = Path.size();
    for (size_t Index = 0; Index < Value.Items.size(); ++Index)
    {
        fmt::format_to(std::back_inserter(Path), "[{}]", Index);
        if (FindNonFinite(Value.Items[Index], Path))
        {
            return true;
        }
        Path.resize(Length);
    }
    for (const auto& [Key, Member] : Value.Members)
    {
        Path += Length == 0 ? Key : "." + Key;
        if (FindNonFinite(Member, Path))
        {
            return true;
        }
        Path.resize(Length);
    }
    return false;
}
} // namespace

uint32_t JsonWord(const FJsonValue& Value)
{
    if (Value.Kind != EJsonKind::Number || !std::isfinite(Value.Number))
    {
        return 0;
    }
    // fmod keeps the low 32 bits exactly for every finite double, however
    // large, without the undefined conversion of a value beyond int64.
    double Low = std::fmod(std::round(Value.Number), WordRange);
    if (Low < 0)
    {
        Low += WordRange;
    }
    return static_cast<uint32_t>(Low);
}

int32_t JsonInt32(const FJsonValue& Value)
{
    return static_cast<int32_t>(JsonWord(Value));
}

std::optional<int64_t> JsonRoundedInteger(const FJsonValue& Value)
{
    if (Value.Kind == EJsonKind::Null)
    {
        return 0;
    }
    if (Value.Kind != EJsonKind::Number || !std::isfinite(Value.Number))
    {
        return std::nullopt;
    }
    const double Rounded = std::round(Value.Number);
    if (std::fabs(Rounded) > LargestExactInteger)
    {
        return std::nullopt;
    }
    return static_cast<int64_t>(Rounded);
}

bool JsonFlag(const FJsonValue& Value)
{
    return Value.Kind == EJsonKind::Bool && Value.Bool;
}

const std::string& JsonText(const FJsonValue& Value)
{
    static const std::string Empty;
    return Value.Kind == EJsonKind::String ? Value.String : Empty;
}

std::string JsonNumberToText(const FJsonValue& Value)
{
    if (Value.Kind == EJsonKind::String)
    {
        return Value.String;
    }
    if (Value.Kind != EJsonKind::Number)
    {
        return std::string();
    }
    const double Number = Value.Number;
    if (std::isfinite(Number) && Number == std::trunc(Number) && std::fabs(Number) <= LargestExactInteger)
    {
        return fmt::format("{}", static_cast<int64_t>(Number));
    }
    return fmt::format("{}", Number);
}

std::optional<std::string> FindNonFiniteNumber(const FJsonValue& Document)
{
    std::string Path;
    if (!HasNonFinite(Document) || !FindNonFinite(Document, Path))
    {
        return std::nullopt;
    }
    return Path;
}

std::string NonFiniteNumberFault(const std::filesystem::path& File, const FJsonValue& Document)
{
    const std::optional<std::string> Field = FindNonFiniteNumber(Document);
    if (!Field)
    {
        return std::string();
    }
    return fmt::format("{}: {} must be a finite number", PathToUtf8(File), Field->empty() ? "its value" : *Field);
}
