/*
 * Reads back what a writer left in its folder and judges it against the save history. Each unit
 * loader returns an FLoadedSave: its state (torn, mixed, headless or whole), the version it found,
 * and the highest version any of its parts named. VerdictOfUnit turns one unit into old, new,
 * lost, torn or mixed, using the last complete version and the attempted one. Numbered slots are
 * instead judged as the list the session page shows, newest first. JudgeSaves picks between the
 * two ways by writer.
 */
#include "Profile/CrashSaves/SaveJudge.h"

#include "Profile/Scores/ScoreTable.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Profile/Settings/SettingsFile.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Files/WriteSteps.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace CrashSaves
{
namespace
{
// The session page shows this many numbered saves, and the store keeps them.
constexpr size_t ShownSlots = 7;

// Indexed by ESaveOutcome's value, so this order must follow the enum's.
constexpr std::string_view OutcomeNames[] = {"old", "new", "mixed", "lost", "torn"};

FLoadedSave LoadedAs(ELoadState State, std::string Detail, uint32_t Highest)
{
    // Version stays 0 for any state but whole; Highest keeps the greatest version seen, for the
    // verdict's HighestSeen.
    return {State, 0, std::move(Detail), Highest};
}

std::string TextOf(const std::vector<uint8_t>& Bytes)
{
    return {Bytes.begin(), Bytes.end()};
}

FLoadedSave LoadSettingsUnit(const std::filesystem::path& Folder)
{
    const auto Path = Folder / "qzconf.txt";
    if (!EntryExists(Path))
    {
        return {};
    }
    const FSettings Loaded = LoadSettings(FResourceArchive(), Folder);
    const auto Volume = VolumeVersion(Loaded);
    const auto Binding = BindingVersion(Loaded);
    if (!Volume || !Binding)
    {
        // Names the missing fields; Highest takes the binding when only the volume is missing, and
        // 0 otherwise.
        const std::string_view Missing = !Volume && !Binding ? "volume and binding" : !Volume ? "volume" : "binding";
        return LoadedAs(ELoadState::Torn, fmt::format("qzconf.txt lacks the version's {}", Missing),
                        Binding.value_or(0));
    }
    // Both fields are present but belong to different versions, so the file holds parts of two
    // saves.
    if (!VolumeMatches(*Volume, *Binding))
    {
        return LoadedAs(
            ELoadState::Mixed,
            fmt::format("qzconf.txt gives the volume {} beside the binding of version {}", *Volume, *Binding),
            *Binding);
    }
    // The whole file must equal, byte for byte, the text built for the binding's version.
    if (TextOf(Fixture::ReadWholeFile(Path)) != FormatSettingsText(SettingsOfVersion(Folder, *Binding)))
    {
        return LoadedAs(ELoadState::Torn, fmt::format("qzconf.txt of version {} is not whole", *Binding), *Binding);
    }
    return {ELoadState::Whole, *Binding, {}, *Binding};
}

FLoadedSave LoadScoresUnit(const std::filesystem::path& Folder)
{
    const auto Path = Folder / "qz.sco";
    if (!EntryExists(Path))
    {
        return {};
    }
    const FScoreTable Table = ReadScores(Path);
    // Empty first and last rows mean the file did not read as a table at all.
    if (Table.front().IsEmpty() && Table.back().IsEmpty())
    {
        return LoadedAs(ELoadState::Torn, "qz.sco does not read as a score table", 0);
    }
    // Each row carries its version in the killed column. Different first and last rows mean two
    // saves were mixed, and the higher of them becomes Highest.
    const uint32_t First = Table.front().Values[ScoreKilled];
    const uint32_t Last = Table.back().Values[ScoreKilled];
    if (First != Last)
    {
        return LoadedAs(ELoadState::Mixed, fmt::format("qz.sco begins with version {} and ends with {}", First, Last),
                        std::max(First, Last));
    }
    // The same version at both ends, but not equal to that version's table, means the file is torn
    // inside.
    if (Table != ScoresOfVersion(First))
    {
        return LoadedAs(ELoadState::Torn, fmt::format("qz.sco of version {} is not whole", First), First);
    }
    return {ELoadState::Whole, First, {}, First};
}

// The thumbnail checks of a numbered slot whose header and level text agree
// on Unit.Version.
void CheckThumbnail(const FSession& Header, FLoadedSave& Unit)
{
    const auto Pixels = ReadSessionThumbnail(Header);
    if (!Pixels)
    {
        // No thumbnail could be read. If its file exists, the unit is torn; otherwise the
        // thumbnail is only missing. Either way bWithoutThumbnail is set, and for the newest
        // numbered save that counts as lost.
        if (EntryExists(SessionFilePath(Header, "tga")))
        {
            Unit = LoadedAs(ELoadState::Torn, "the thumbnail does not load", Unit.Highest);
        }
        Unit.bWithoutThumbnail = true;
        return;
    }
    const uint32_t Pictured = CaptureVersion(*Pixels);
    // Highest is raised before the comparison, so a newer thumbnail beside an older header still
    // counts toward the highest version seen.
    Unit.Highest = std::max(Unit.Highest, Pictured);
    if (Pictured != Unit.Version)
    {
        Unit =
            LoadedAs(ELoadState::Mixed,
                     fmt::format("the header of version {} beside the thumbnail of version {}", Unit.Version, Pictured),
                     Unit.Highest);
    }
    else if (*Pixels != CaptureOfVersion(Pictured))
    {
        Unit =
            LoadedAs(ELoadState::Torn, fmt::format("the thumbnail of version {} is not whole", Pictured), Unit.Highest);
    }
}

// A session whose header loaded: its level text and, when asked for, its
// thumbnail.
FLoadedSave LoadSessionUnit(const FSession& Header, bool bThumbnail)
{
    // The header's play time field carries the saved version.
    const uint32_t Version = Header.PlayTimeMs;
    const auto Level = ReadSessionLevel(Header);
    if (!Level)
    {
        // A header without level text is headless, which VerdictOfUnit leaves as lost.
        return LoadedAs(ELoadState::Headless, fmt::format("the header of version {} has no level text", Version),
                        Version);
    }
    const std::string Text = TextOf(*Level);
    const auto LevelVersion = LevelTextVersion(Text);
    if (!LevelVersion)
    {
        return LoadedAs(ELoadState::Torn, "the level text does not parse whole", Version);
    }
    const uint32_t Highest = std::max(Version, *LevelVersion);
    if (*LevelVersion != Version)
    {
        return LoadedAs(
            ELoadState::Mixed,
            fmt::format("the header of version {} beside the level text of version {}", Version, *LevelVersion),
            Highest);
    }
    if (Text != LevelTextOfVersion(Version))
    {
        return LoadedAs(ELoadState::Torn, fmt::format("the level text of version {} is not whole", Version), Highest);
    }
    FLoadedSave Unit{ELoadState::Whole, Version, {}, Highest};
    if (bThumbnail)
    {
        CheckThumbnail(Header, Unit);
    }
    return Unit;
}

FLoadedSave LoadDefaultSlotUnit(const std::filesystem::path& PlayerFolder)
{
    const auto Folder = DefaultSessionFolder(PlayerFolder);
    // A header that loads decides the unit; the default slot's thumbnail is not checked.
    if (const auto Header = LoadSessionHeader(Folder))
    {
        return LoadSessionUnit(*Header, false);
    }
    // No header loads, yet last.txt is present, so the slot is torn rather than absent.
    if (EntryExists(Folder / "last.txt"))
    {
        return LoadedAs(ELoadState::Torn, "last.txt does not load", 0);
    }
    return {};
}

FSaveVerdict VerdictOfUnit(const FLoadedSave& Unit, const FSaveHistory& History)
{
    // The last complete save, or 0 when none completed.
    const uint32_t Old = History.Complete.empty() ? 0 : History.Complete.back();
    // Starts as lost with the unit's own detail; the headless case keeps it that way.
    FSaveVerdict Verdict{ESaveOutcome::Lost, Unit.Detail, Unit.Highest};
    switch (Unit.State)
    {
    case ELoadState::Absent:
        // Nothing on disk is old only when nothing was ever saved. With Complete {3}, an absent
        // unit is lost.
        Verdict.Outcome = Old == 0 ? ESaveOutcome::Old : ESaveOutcome::Lost;
        Verdict.Detail = fmt::format("nothing loads where version {} was saved", Old);
        break;
    case ELoadState::Torn:
        Verdict.Outcome = ESaveOutcome::Torn;
        break;
    case ELoadState::Mixed:
        Verdict.Outcome = ESaveOutcome::Mixed;
        break;
    case ELoadState::Headless:
        break;
    case ELoadState::Whole:
        // With Complete {1, 2} and Attempted 3, a whole version 2 is old, 3 is new and 1 is lost.
        // Old != 0 keeps a whole version 0 from passing as old.
        Verdict.Outcome = Unit.Version == Old && Old != 0     ? ESaveOutcome::Old
                          : Unit.Version == History.Attempted ? ESaveOutcome::New
                                                              : ESaveOutcome::Lost;
        Verdict.Detail = fmt::format("version {} loads whole (the last complete save was {}, the one under way {})",
                                     Unit.Version, Old, History.Attempted);
        break;
    }
    // Only a new outcome means the attempted save loads.
    Verdict.bAttemptedLoads = Verdict.Outcome == ESaveOutcome::New;
    return Verdict;
}

std::string DescribeShown(const std::vector<FListedSlot>& Slots)
{
    std::string Text;
    // Only the first seven slots are described, as many as the page shows.
    for (size_t Index = 0; Index < Slots.size() && Index < ShownSlots; ++Index)
    {
        const bool bWhole = Slots[Index].Save.State == ELoadState::Whole;
        fmt::format_to(std::back_inserter(Text), "{}{}:{}", Text.empty() ? "" : " ", Slots[Index].Name,
                       bWhole ? std::to_string(Slots[Index].Save.Version) : std::string("broken"));
    }
    return Text.empty() ? "nothing" : Text;
}

// Numbered slots: the session page must show the seven newest complete saves
// (fewer when fewer were made), newest first, the newest with its thumbnail.
FSaveVerdict JudgeNumberedSlots(const std::filesystem::path& PlayerFolder, const FSaveHistory& History)
{
    const std::vector<FListedSlot> Slots = LoadListedSlots(PlayerFolder);
    FSaveVerdict Verdict{ESaveOutcome::Old, {}, 0};
    // First pass: HighestSeen covers every slot, and the first torn or mixed slot in list order
    // decides the outcome.
    for (const FListedSlot& Slot : Slots)
    {
        const FLoadedSave& Save = Slot.Save;
        Verdict.HighestSeen = std::max(Verdict.HighestSeen, Save.Highest);
        const bool bBroken = Save.State == ELoadState::Torn || Save.State == ELoadState::Mixed;
        if (bBroken && Verdict.Outcome == ESaveOutcome::Old)
        {
            Verdict.Outcome = Save.State == ELoadState::Torn ? ESaveOutcome::Torn : ESaveOutcome::Mixed;
            Verdict.Detail = fmt::format("{}: {}", Slot.Name, Save.Detail);
        }
    }
    if (Verdict.Outcome != ESaveOutcome::Old)
    {
        return Verdict;
    }
    // A whole slot of the attempted version, anywhere in the list, counts that save as complete
    // and appends it as the newest.
    std::vector<uint32_t> Complete = History.Complete;
    const auto Attempted =
        std::find_if(Slots.begin(), Slots.end(),
                     [&](const FListedSlot& Slot)
                     { return Slot.Save.State == ELoadState::Whole && Slot.Save.Version == History.Attempted; });
    if (Attempted != Slots.end())
    {
        Complete.push_back(History.Attempted);
        Verdict.Outcome = ESaveOutcome::New;
        Verdict.bAttemptedLoads = true;
    }
    // Slot Index must hold the Index-th newest complete version. With Complete {1..9}, slots 0 to
    // 6 must hold 9 down to 3.
    const size_t Wanted = std::min(Complete.size(), ShownSlots);
    for (size_t Index = 0; Index < Wanted; ++Index)
    {
        const uint32_t Version = Complete[Complete.size() - 1 - Index];
        if (Index >= Slots.size() || Slots[Index].Save.State != ELoadState::Whole ||
            Slots[Index].Save.Version != Version)
        {
            Verdict.Outcome = ESaveOutcome::Lost;
            Verdict.Detail = fmt::format("the session page shows {} where the newest complete saves are {}..{}",
                                         DescribeShown(Slots), Complete.back(), Complete[Complete.size() - Wanted]);
            return Verdict;
        }
    }
    // Wanted > 0 means slot 0 passed the check above, so front() exists.
    if (Wanted > 0 && Slots.front().Save.bWithoutThumbnail)
    {
        Verdict.Outcome = ESaveOutcome::Lost;
        Verdict.Detail = fmt::format("the newest save, version {}, has no thumbnail", Complete.back());
    }
    return Verdict;
}
} // namespace

std::string_view SaveOutcomeName(ESaveOutcome Outcome)
{
    return OutcomeNames[static_cast<size_t>(Outcome)];
}

FLoadedSave LoadWriterSave(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    switch (Writer)
    {
    case ESaveWriter::Settings:
        return LoadSettingsUnit(Folder);
    case ESaveWriter::Scores:
        return LoadScoresUnit(Folder);
    case ESaveWriter::DefaultSession:
    case ESaveWriter::NumberedSlots:
        return LoadDefaultSlotUnit(PlayerFolderIn(Folder));
    case ESaveWriter::CoopCopy:
        // The co-op copy is read as the same default slot, under the co-op folder.
        return LoadDefaultSlotUnit(CoopFolderIn(Folder));
    }
    return {};
}

std::vector<FListedSlot> LoadListedSlots(const std::filesystem::path& PlayerFolder)
{
    std::vector<FListedSlot> Slots;
    for (const FSession& Session : LoadSessions(PlayerFolder))
    {
        // Each slot is named by its folder and loaded with its thumbnail, in LoadSessions's order,
        // which JudgeNumberedSlots takes as newest first.
        Slots.push_back({Session.Folder.filename().string(), LoadSessionUnit(Session, true)});
    }
    return Slots;
}

FSaveVerdict JudgeSaves(ESaveWriter Writer, const std::filesystem::path& Folder, const FSaveHistory& History)
{
    // Numbered slots are judged as a list; every other writer as one unit.
    if (Writer == ESaveWriter::NumberedSlots)
    {
        return JudgeNumberedSlots(PlayerFolderIn(Folder), History);
    }
    return VerdictOfUnit(LoadWriterSave(Writer, Folder), History);
}
} // namespace CrashSaves
