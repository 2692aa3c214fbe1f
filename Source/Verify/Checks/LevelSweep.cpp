#include "Verify/Checks/LevelSweep.h"

#include "Game/Level/LevelLoader.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Verify/LevelEntries.h"

#include <fmt/format.h>

FCheckOutcome SweepLevels(const FResourceArchive& Archive, const FLevelVisit& Visit, EFailureName FailureName)
{
    for (const std::string& Name : Archive.ListNames())
    {
        if (!IsLevelEntry(Name))
        {
            continue;
        }
        const std::string Path = LevelPathOf(Name);
        std::expected<FLevel, std::string> Level = LoadLevel(Archive, Path);
        if (!Level)
        {
            return std::unexpected(
                fmt::format("{}: {}", FailureName == EFailureName::Entry ? Name : Path, Level.error()));
        }
        if (FCheckOutcome Outcome = Visit(Name, Path, *Level); !Outcome)
        {
            return Outcome;
        }
    }
    return {};
}
