#include "Resources/Files/TemporaryNames.h"

#include "Platform/Process/ProcessId.h"
#include "Resources/Files/WriteSteps.h"

#include <fmt/format.h>

#include <charconv>
#include <random>
#include <system_error>
#include <vector>

namespace
{
constexpr std::string_view Marker = ".tmp-";

bool IsDecimal(std::string_view Text)
{
    return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
}
} // namespace

std::string TemporaryName(std::string_view Base)
{
    std::random_device Random;
    return TemporaryNameOf(Base, fmt::format("{}-{}", CurrentProcessId(), Random()));
}

std::string TemporaryNameOf(std::string_view Base, std::string_view Owner)
{
    return fmt::format("{}{}{}", Base, Marker, Owner);
}

std::optional<FTemporaryName> ParseTemporaryName(std::string_view Name)
{
    const size_t At = Name.rfind(Marker);
    if (At == std::string_view::npos)
    {
        return std::nullopt;
    }
    const std::string_view Owner = Name.substr(At + Marker.size());
    const size_t Dash = Owner.find('-');
    if (Dash == std::string_view::npos || !IsDecimal(Owner.substr(0, Dash)) || !IsDecimal(Owner.substr(Dash + 1)))
    {
        return std::nullopt;
    }
    FTemporaryName Parsed{Name.substr(0, At), Owner, 0};
    const auto [End, Error] = std::from_chars(Owner.data(), Owner.data() + Dash, Parsed.ProcessId);
    if (Error != std::errc{})
    {
        // No process has a number that large: nobody is at work on it.
        Parsed.ProcessId = 0;
    }
    return Parsed;
}

bool IsAbandonedTemporary(const FTemporaryName& Name)
{
    return !IsProcessRunning(Name.ProcessId);
}

void RemoveAbandonedTemporaries(const std::filesystem::path& Folder,
                                const std::function<bool(std::string_view Base)>& IsSwept, const FWriteFaults& Faults)
{
    std::vector<std::filesystem::path> Abandoned;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (Parsed && IsSwept(Parsed->Base) && IsAbandonedTemporary(*Parsed))
        {
            Abandoned.push_back(It->path());
        }
    }
    for (const std::filesystem::path& Path : Abandoned)
    {
        RemoveEntry(Path, Faults);
    }
}
