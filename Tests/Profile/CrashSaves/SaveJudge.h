#pragma once

// What a player finds of a writer's saves after a crash or a failed save:
// the folder loaded with the game's own loaders and compared with what the
// writer was known to have done.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
enum class ESaveOutcome : uint8_t
{
    // The last version whose save returned, whole (or still nothing, when no
    // save had returned yet).
    Old,
    // The version being saved, whole.
    New,
    // Parts of different versions side by side.
    Mixed,
    // Nothing whole where a save had returned; for numbered slots also a
    // session page without the seven newest whole saves, newest first, or
    // the newest without its thumbnail.
    Lost,
    // A file that does not load whole.
    Torn,
};

inline constexpr size_t SaveOutcomeCount = 5;

std::string_view SaveOutcomeName(ESaveOutcome Outcome);

struct FSaveHistory
{
    // Versions whose save returned, oldest first.
    std::vector<uint32_t> Complete;
    // The version whose save was under way, or the one that failed.
    uint32_t Attempted = 0;
};

struct FSaveVerdict
{
    ESaveOutcome Outcome = ESaveOutcome::Old;
    // What was found, for the report of a failure.
    std::string Detail;
    // The newest version that any part of any save shows; 0 for none.
    uint32_t HighestSeen = 0;
    // The version under way loads: whole, or for a numbered slot at least
    // its header with its level text, so that it counts as saved from now on.
    bool bAttemptedLoads = false;
};

FSaveVerdict JudgeSaves(ESaveWriter Writer, const std::filesystem::path& Folder, const FSaveHistory& History);

// One save as the loaders see it.
enum class ELoadState : uint8_t
{
    Absent,
    Whole,
    Torn,
    Mixed,
    // A header that loads without the level text it names.
    Headless,
};

struct FLoadedSave
{
    ELoadState State = ELoadState::Absent;
    // The version of a whole save.
    uint32_t Version = 0;
    // What was found, for a save that is not whole.
    std::string Detail;
    // The newest version that any part shows; 0 for none.
    uint32_t Highest = 0;
    // A whole numbered slot that has no thumbnail.
    bool bWithoutThumbnail = false;
};

// The one save of a writer that keeps one in place (the default slot for the
// session writers).
FLoadedSave LoadWriterSave(ESaveWriter Writer, const std::filesystem::path& Folder);

struct FListedSlot
{
    std::string Name;
    FLoadedSave Save;
};

// The numbered slots whose header loads, as the session page lists them,
// newest first, each with its level text and thumbnail.
std::vector<FListedSlot> LoadListedSlots(const std::filesystem::path& PlayerFolder);
} // namespace CrashSaves
