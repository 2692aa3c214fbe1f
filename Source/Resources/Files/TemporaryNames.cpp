/*
 * Builds and reads the temporary names "<base>.tmp-<owner>", whose owner is the process number and
 * a random draw joined by a dash; a parse accepts only an owner made of two decimal runs.
 */
#include "Resources/Files/TemporaryNames.h"

#include "Platform/Process/ProcessId.h"

#include <fmt/format.h>

#include <charconv>
#include <random>

namespace
{
constexpr std::string_view Marker = ".tmp-";

bool IsDecimal(std::string_view Text)
{
    return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
}
} // namespace

std::string DrawOwnerName()
{
    std::random_device Random;
    return fmt::format("{}-{}", CurrentProcessId(), Random());
}

std::string TemporaryNameOf(std::string_view Base, std::string_view Owner)
{
    return fmt::format("{}{}{}", Base, Marker, Owner);
}

std::optional<FTemporaryName> ParseTemporaryName(std::string_view Name)
{
    // The last marker counts, so "a.tmp-x.tmp-12-34" gives base "a.tmp-x" and owner "12-34".
    const size_t At = Name.rfind(Marker);
    if (At == std::string_view::npos)
    {
        return std::nullopt;
    }
    const std::string_view Owner = Name.substr(At + Marker.size());
    // The first dash splits the owner, so "12-34-5" fails, its second part "34-5" not being
    // decimal.
    const size_t Dash = Owner.find('-');
    if (Dash == std::string_view::npos || !IsDecimal(Owner.substr(0, Dash)) || !IsDecimal(Owner.substr(Dash + 1)))
    {
        return std::nullopt;
    }
    return FTemporaryName{Name.substr(0, At), Owner};
}
