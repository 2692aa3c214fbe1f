#include "Tools/JsonNumbers.h"

#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>
#include <vector>

namespace
{
constexpr double LargestExactInteger = 9007199254740992.0;
constexpr double WordRange = 4294967296.0;

// The steps from the document down to its first non-finite number, innermost
// first: they are spelt only on the way back up, so a document without one
// (nearly every document) costs no string work.
bool FindNonFinite(const FJsonValue& Value, std::vector<std::string>& InnermostFirst)
{
    if (Value.Kind == EJsonKind::Number)
    {
        return !std::isfinite(Value.Number);
    }
    for (size_t Index = 0; Index < Value.Items.size(); ++Index)
    {
        if (FindNonFinite(Value.Items[Index], InnermostFirst))
        {
            InnermostFirst.push_back(fmt::format("[{}]", Index));
            return true;
        }
    }
    for (const auto& [Key, Member] : Value.Members)
    {
        if (FindNonFinite(Member, InnermostFirst))
        {
            InnermostFirst.push_back("." + Key);
            return true;
        }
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
    std::vector<std::string> Steps;
    if (!FindNonFinite(Document, Steps))
    {
        return std::nullopt;
    }
    std::string Path;
    for (auto Step = Steps.rbegin(); Step != Steps.rend(); ++Step)
    {
        // A member of the document itself is named without the dot.
        Path += Path.empty() && Step->front() == '.' ? std::string_view(*Step).substr(1) : std::string_view(*Step);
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
