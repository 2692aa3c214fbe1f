/*
 * Judges, after each group of saves run at once, whether the store kept what those saves may have
 * left. JudgeGroup picks one of two checks by writer. A single slot must hold a version from the
 * newest group, or the one last loaded. The numbered slots of the session page must load whole,
 * keep their order and show each save that returned success. LastLoaded carries the single slot's
 * version from one group to the next, so the groups must be judged in order on one judge. When
 * bCarried is set, lost carried files are added as findings.
 */
#include "Profile/CrashSaves/ConcurrentJudge.h"

#include "Profile/CrashSaves/CarriedFiles.h"
#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/Sessions/Store/SessionPaths.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>

namespace CrashSaves
{
namespace
{
// The session page shows this many numbered saves, and the store keeps them.
constexpr size_t PageSlots = 7;

// The names are indexed by the enum's value, so this relies on ESaverEnd listing its ends in this
// order.
std::string_view SaverEndName(ESaverEnd End)
{
    constexpr std::string_view Names[] = {"saved", "failed", "killed", "broken"};
    return Names[static_cast<size_t>(End)];
}

// "40 saved, 41 failed, 42 killed" for the saves of the group.
std::string GroupText(const std::vector<FGroupedSave>& Saves, size_t Group)
{
    std::string Text;
    for (const FGroupedSave& Save : Saves)
    {
        if (Save.Group == Group)
        {
            fmt::format_to(std::back_inserter(Text), "{}{} {}", Text.empty() ? "" : ", ", Save.Version,
                           SaverEndName(Save.End));
        }
    }
    return Text;
}

// "s014:44 s013:43 s012:broken" for the listed slots.
std::string PageText(const std::vector<FListedSlot>& Listed)
{
    std::string Text;
    for (const FListedSlot& Slot : Listed)
    {
        const bool bWhole = Slot.Save.State == ELoadState::Whole;
        fmt::format_to(std::back_inserter(Text), "{}{}:{}", Text.empty() ? "" : " ", Slot.Name,
                       bWhole ? std::to_string(Slot.Save.Version) : std::string("broken"));
    }
    return Text.empty() ? "nothing" : Text;
}

// Gives the first save with that version, or null when no save in the list wrote it.
const FGroupedSave* SaveOfVersion(const std::vector<FGroupedSave>& Saves, uint32_t Version)
{
    const auto Found = std::ranges::find(Saves, Version, &FGroupedSave::Version);
    return Found == Saves.end() ? nullptr : &*Found;
}

// A killed saver may have finished writing before it ended, so its version may stand as well as a
// saved one's; a failed or broken one may not.
bool MayHaveLeft(const FGroupedSave& Save)
{
    return Save.End == ESaverEnd::Saved || Save.End == ESaverEnd::Killed;
}
} // namespace

bool HasCarriedFiles(ESaveWriter Writer)
{
    return Writer == ESaveWriter::DefaultSession || Writer == ESaveWriter::CoopCopy;
}

std::filesystem::path SlotFolderOf(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    // The co-op copy writes under the co-op folder and every other writer under the player's; both
    // end in the default session folder.
    return DefaultSessionFolder(Writer == ESaveWriter::CoopCopy ? CoopFolderIn(Folder) : PlayerFolderIn(Folder));
}

FConcurrentJudge::FConcurrentJudge(ESaveWriter InWriter, std::filesystem::path InFolder)
    : Writer(InWriter), Folder(std::move(InFolder))
{
}

std::vector<FFinding> FConcurrentJudge::JudgeGroup(const std::vector<FGroupedSave>& Saves)
{
    std::vector<FFinding> Findings;
    // An empty group gives no findings and leaves LastLoaded as it was.
    if (Saves.empty())
    {
        return Findings;
    }
    if (Writer == ESaveWriter::NumberedSlots)
    {
        JudgeListedSlots(Saves, Findings);
    }
    else
    {
        JudgeSlot(Saves, Findings);
    }
    if (bCarried)
    {
        for (std::string& Missing : MissingCarriedFiles(SlotFolderOf(Writer, Folder)))
        {
            Findings.push_back({EFindingKind::CarriedLost, std::move(Missing)});
        }
    }
    return Findings;
}

// The one save in place holds a version that a save of the newest group may
// have left (the last to finish wins, and a killed one may have finished),
// or, where none of them returned success, the version it held before.
void FConcurrentJudge::JudgeSlot(const std::vector<FGroupedSave>& Saves, std::vector<FFinding>& Findings)
{
    // Saves.back().Group is taken as the newest group, so the list must end with it; saves of
    // earlier groups in the list play no part here.
    const size_t Group = Saves.back().Group;
    std::vector<uint32_t> Allowed;
    bool bAnySaved = false;
    for (const FGroupedSave& Save : Saves)
    {
        if (Save.Group == Group && MayHaveLeft(Save))
        {
            Allowed.push_back(Save.Version);
            bAnySaved = bAnySaved || Save.End == ESaverEnd::Saved;
        }
    }
    // When no save of the group returned success, the slot may still hold what loaded after the
    // group before. LastLoaded 0 stands for nothing loaded, so 0 is never allowed. For example,
    // with 40 failed, 41 killed and 39 loaded before, the slot may hold 41 or 39.
    if (!bAnySaved && LastLoaded != 0)
    {
        Allowed.push_back(LastLoaded);
    }
    const FLoadedSave Loaded = LoadWriterSave(Writer, Folder);
    switch (Loaded.State)
    {
    case ELoadState::Absent:
        // An absent save counts as lost only when something should be there: a saver of the group
        // returned success, or a version had loaded before.
        if (bAnySaved || LastLoaded != 0)
        {
            Findings.push_back({EFindingKind::Lost, fmt::format("nothing loads after the saves {} (before them: {})",
                                                                GroupText(Saves, Group), LastLoaded)});
        }
        // LastLoaded follows what actually loads, so the next group is judged against it even
        // after a finding.
        LastLoaded = 0;
        break;
    case ELoadState::Whole:
        if (std::ranges::find(Allowed, Loaded.Version) == Allowed.end())
        {
            Findings.push_back(
                {EFindingKind::Lost, fmt::format("version {} loads whole after the saves {} (before them: {})",
                                                 Loaded.Version, GroupText(Saves, Group), LastLoaded)});
        }
        LastLoaded = Loaded.Version;
        break;
    // Any other state is a save that does not load whole; its detail is reported as broken, and
    // LastLoaded keeps its older value.
    default:
        Findings.push_back({EFindingKind::Broken, Loaded.Detail});
        break;
    }
}

// Every listed slot loads whole with its thumbnail and holds the version of
// a save that may have left it, newer saves in higher numbers; the page
// shows every save that returned success in a group newer than the oldest
// group it shows (all of them while it shows fewer than seven).
void FConcurrentJudge::JudgeListedSlots(const std::vector<FGroupedSave>& Saves, std::vector<FFinding>& Findings) const
{
    const std::vector<FListedSlot> Listed = LoadListedSlots(PlayerFolderIn(Folder));
    std::set<uint32_t> Shown;
    // Both start at the newest group: no save shown can be newer, and the first slot has nothing
    // above it to be newer than.
    size_t OldestShown = Saves.back().Group;
    size_t PreviousGroup = Saves.back().Group;
    for (size_t Index = 0; Index < Listed.size(); ++Index)
    {
        const FListedSlot& Slot = Listed[Index];
        const FLoadedSave& Loaded = Slot.Save;
        if (Loaded.State != ELoadState::Whole)
        {
            Findings.push_back({EFindingKind::Broken, fmt::format("{}: {}", Slot.Name, Loaded.Detail)});
            continue;
        }
        if (Loaded.bWithoutThumbnail)
        {
            Findings.push_back(
                {EFindingKind::Broken, fmt::format("{}: version {} has no thumbnail", Slot.Name, Loaded.Version)});
        }
        const FGroupedSave* Save = SaveOfVersion(Saves, Loaded.Version);
        if (Save == nullptr || !MayHaveLeft(*Save))
        {
            Findings.push_back({EFindingKind::Lost, fmt::format("{} holds version {}, {}", Slot.Name, Loaded.Version,
                                                                Save ? "whose save reported failure" : "of no save")});
            continue;
        }
        // Slots run from the highest number down, so groups must never rise: s013 holding a save
        // of group 6 below s014 holding one of group 5 is reported.
        if (Save->Group > PreviousGroup)
        {
            Findings.push_back({EFindingKind::Lost, fmt::format("{} holds version {}, newer than the slot above it: {}",
                                                                Slot.Name, Loaded.Version, PageText(Listed))});
        }
        PreviousGroup = Save->Group;
        // Only the first seven slots make up the page. Only they count toward duplicate versions
        // and toward the oldest group shown.
        if (Index < PageSlots && !Shown.insert(Loaded.Version).second)
        {
            Findings.push_back({EFindingKind::Lost, fmt::format("version {} is listed twice", Loaded.Version)});
        }
        if (Index < PageSlots)
        {
            OldestShown = std::min(OldestShown, Save->Group);
        }
    }
    // While fewer than seven distinct versions show, every saved version must be on the page. Once
    // it is full, only saves of groups newer than the oldest shown must be, since older ones may
    // have been pushed off: with groups 3 to 5 shown, a missing save of group 3 passes but one of
    // group 4 does not.
    const bool bPageFull = Shown.size() >= PageSlots;
    for (const FGroupedSave& Save : Saves)
    {
        if (Save.End == ESaverEnd::Saved && (!bPageFull || Save.Group > OldestShown) && !Shown.contains(Save.Version))
        {
            Findings.push_back({EFindingKind::Lost, fmt::format("version {}, saved, is not on the session page: {}",
                                                                Save.Version, PageText(Listed))});
        }
    }
}
} // namespace CrashSaves
