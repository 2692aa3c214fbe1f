// The judge of the concurrent round: a slot or a session page that a group
// of saves at once may have left passes, and each way a group can lose a
// save, the player's files or a whole load is found, so that the round's
// failures are real ones.

#include "Profile/CrashSaves/CarriedFiles.h"
#include "Profile/CrashSaves/ConcurrentJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace CrashSaves;

namespace
{
// One-letter names for the ways a save ends, so that each case below fits on a line.
constexpr ESaverEnd S = ESaverEnd::Saved;
constexpr ESaverEnd F = ESaverEnd::Failed;
constexpr ESaverEnd K = ESaverEnd::Killed;

// What is done to the default slot after the save that fills it.
enum class ESlotDamage : uint8_t
{
    None,
    Removed,
    NotesGone,
    NotesChanged,
    RouteGone,
    // Overwrites the slot's level text with that of version 99, while the rest of the slot stays
    // as the last save left it, so the slot no longer loads as one version.
    LevelOfAnotherVersion,
};

// One default-slot case: group 1 saves version 1 and the player's files go in, then one save of
// Holds is made, the damage is done, and the judge gets group 1's report followed by Group.
struct FSlotCase
{
    const char* Name;
    // The newest group's saves, all of group 2 (group 1 made the slot with
    // version 1, then the player's files went in).
    std::vector<FGroupedSave> Group;
    // The version the slot holds afterwards.
    uint32_t Holds;
    ESlotDamage Damage;
    std::vector<EFindingKind> Expected;
};

// GoogleTest prints a parameter with this, so a failing case is shown by its name.
void PrintTo(const FSlotCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

// Reduces findings to their distinct kinds in enum order, so a case checks which kinds appear, not
// how many or in what order; {Lost, CarriedLost, Lost} becomes {Lost, CarriedLost}, and Expected
// lists must keep that order.
std::vector<EFindingKind> KindsOf(const std::vector<FFinding>& Findings)
{
    std::vector<EFindingKind> Kinds;
    for (const FFinding& Finding : Findings)
    {
        if (std::ranges::find(Kinds, Finding.Kind) == Kinds.end())
        {
            Kinds.push_back(Finding.Kind);
        }
    }
    std::ranges::sort(Kinds);
    return Kinds;
}

std::string FindingsText(const std::vector<FFinding>& Findings)
{
    std::string Text;
    for (const FFinding& Finding : Findings)
    {
        Text += "\n  " + Finding.Detail;
    }
    // An empty list prints as "found: none".
    return Text.empty() ? " none" : Text;
}

void Damage(const std::filesystem::path& Slot, ESlotDamage How)
{
    switch (How)
    {
    case ESlotDamage::None:
        break;
    case ESlotDamage::Removed:
        std::filesystem::remove_all(Slot);
        break;
    case ESlotDamage::NotesGone:
        std::filesystem::remove(Slot / CarriedNotes);
        break;
    case ESlotDamage::NotesChanged:
        std::ofstream(Slot / CarriedNotes, std::ios::app) << "and more\n";
        break;
    case ESlotDamage::RouteGone:
        std::filesystem::remove(Slot / CarriedFolder / CarriedRoute);
        break;
    case ESlotDamage::LevelOfAnotherVersion:
        // This declaration needs no braces only because it sits under the last label; a label
        // added below it would jump past its initialization.
        FSession Session = SessionOfVersion(1);
        // Version 1's session only supplies the file names; pointing its folder at the slot makes
        // SessionFilePath name the slot's own file.
        Session.Folder = Slot;
        std::ofstream(SessionFilePath(Session, "3do"), std::ios::binary | std::ios::trunc) << LevelTextOfVersion(99);
        break;
    }
}

// A game folder of its own for each case.
template <typename FCase>
class InAGameFolder : public testing::TestWithParam<FCase>
{
protected:
    // Each test builds its own fixture, so each case gets a fresh game folder.
    Fixture::FTempFolder Game;
};

using SlotAfterAGroup = InAGameFolder<FSlotCase>;

// The first judgement must find nothing, so the case starts from a slot the judge accepted holding
// version 1 with the player's files.
TEST_P(SlotAfterAGroup, IsFoundAsItWasLeft)
{
    const FSlotCase& Case = GetParam();
    FConcurrentJudge Judge(ESaveWriter::DefaultSession, Game.Path());
    FVersionWriter Writer(ESaveWriter::DefaultSession, Game.Path());
    const std::filesystem::path Slot = SlotFolderOf(ESaveWriter::DefaultSession, Game.Path());
    ASSERT_TRUE(Writer.Save(1));
    ASSERT_TRUE(PlaceCarriedFiles(Slot));
    Judge.ExpectCarriedFiles();
    std::vector<FGroupedSave> Saves = {{1, 1, S}};
    ASSERT_TRUE(Judge.JudgeGroup(Saves).empty());

    // Only one real save is made, of the version the case says the slot holds; the Group entries
    // are only what the saves reported, appended after group 1 so the newest group comes last.
    ASSERT_TRUE(Writer.Save(Case.Holds));
    Damage(Slot, Case.Damage);
    Saves.insert(Saves.end(), Case.Group.begin(), Case.Group.end());
    const std::vector<FFinding> Findings = Judge.JudgeGroup(Saves);
    EXPECT_EQ(KindsOf(Findings), Case.Expected) << "found:" << FindingsText(Findings);
}

// A held version passes when some save of the newest group could have left it: 3 with 2 saved and
// 3 saved or killed passes, and 1 passes when no save of group 2 succeeded. But 3 with its save
// failed, or 1 while 2 succeeded, is Lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotAfterAGroup,
    testing::Values(
        FSlotCase{"TheLastOfTheGroupToFinish", {{2, 2, S}, {3, 2, S}, {4, 2, F}}, 3, ESlotDamage::None, {}},
        FSlotCase{"AKilledSaveThatFinished", {{2, 2, S}, {3, 2, K}}, 3, ESlotDamage::None, {}},
        FSlotCase{"TheOldSaveWhereAllFailed", {{2, 2, F}, {3, 2, K}}, 1, ESlotDamage::None, {}},
        FSlotCase{"AFailedSave", {{2, 2, S}, {3, 2, F}}, 3, ESlotDamage::None, {EFindingKind::Lost}},
        FSlotCase{"TheOldSaveWhereOneSucceeded", {{2, 2, S}, {3, 2, F}}, 1, ESlotDamage::None, {EFindingKind::Lost}},
        FSlotCase{
            "NothingAtAll", {{2, 2, S}}, 2, ESlotDamage::Removed, {EFindingKind::Lost, EFindingKind::CarriedLost}},
        FSlotCase{"NotesGone", {{2, 2, S}}, 2, ESlotDamage::NotesGone, {EFindingKind::CarriedLost}},
        FSlotCase{"NotesChanged", {{2, 2, S}}, 2, ESlotDamage::NotesChanged, {EFindingKind::CarriedLost}},
        FSlotCase{"RouteGone", {{2, 2, S}}, 2, ESlotDamage::RouteGone, {EFindingKind::CarriedLost}},
        FSlotCase{
            "LevelTextOfAnotherVersion", {{2, 2, S}}, 2, ESlotDamage::LevelOfAnotherVersion, {EFindingKind::Broken}}),
    [](const testing::TestParamInfo<FSlotCase>& Info) { return std::string(Info.param.Name); });

struct FPageCase
{
    const char* Name;
    std::vector<FGroupedSave> Saves;
    // The versions saved, in the order their slots were made.
    std::vector<uint32_t> Made;
    // A slot removed after all were made, and one whose thumbnail goes; 0
    // for none.
    uint32_t Removed;
    uint32_t WithoutThumbnail;
    std::vector<EFindingKind> Expected;
};

void PrintTo(const FPageCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

// The folder of the slot that holds the version; empty when none does.
std::filesystem::path SlotOfVersion(const std::filesystem::path& Game, uint32_t Version)
{
    for (const FSession& Session : LoadSessions(PlayerFolderIn(Game)))
    {
        if (Session.PlayTimeMs == Version)
        {
            return Session.Folder;
        }
    }
    return {};
}

// One save a group, each saved, for the versions from 1 to Count.
std::vector<FGroupedSave> OneSaveAGroup(uint32_t Count)
{
    std::vector<FGroupedSave> Saves;
    for (uint32_t Version = 1; Version <= Count; ++Version)
    {
        Saves.push_back({Version, Version, S});
    }
    return Saves;
}

using PageAfterGroups = InAGameFolder<FPageCase>;

// The slots are made in Made's order, which may differ from the versions' order in Saves; the
// judge is built afterwards and never expects the player's files.
TEST_P(PageAfterGroups, IsFoundAsItWasLeft)
{
    const FPageCase& Case = GetParam();
    FVersionWriter Writer(ESaveWriter::NumberedSlots, Game.Path());
    for (const uint32_t Version : Case.Made)
    {
        ASSERT_TRUE(Writer.Save(Version));
    }
    if (Case.Removed != 0)
    {
        // The slot is removed only after every save is made, so later saves never see the gap.
        std::filesystem::remove_all(SlotOfVersion(Game.Path(), Case.Removed));
    }
    if (Case.WithoutThumbnail != 0)
    {
        FSession Session = SessionOfVersion(Case.WithoutThumbnail);
        Session.Folder = SlotOfVersion(Game.Path(), Case.WithoutThumbnail);
        // The thumbnail's path is built like the slot's other files, from a session pointed at
        // that slot's folder.
        std::filesystem::remove(SessionFilePath(Session, "tga"));
    }
    FConcurrentJudge Judge(ESaveWriter::NumberedSlots, Game.Path());
    const std::vector<FFinding> Findings = Judge.JudgeGroup(Case.Saves);
    EXPECT_EQ(KindsOf(Findings), Case.Expected) << "found:" << FindingsText(Findings);
}

// Order on the page matters only across groups: 3 above 2 passes within one group but is Lost when
// each is its own group. Nine saves, one a group, pass with no finding even if older ones leave
// the page, yet removing slot 5 of eight is Lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageAfterGroups,
    testing::Values(
        FPageCase{"AGroupInAnyOrder", {{1, 1, S}, {2, 2, S}, {3, 2, S}, {4, 2, F}}, {1, 3, 2}, 0, 0, {}},
        FPageCase{"AKilledSaveThatFinished", {{1, 1, S}, {2, 2, K}, {3, 2, S}}, {1, 2, 3}, 0, 0, {}},
        FPageCase{"TheSevenNewest", OneSaveAGroup(9), {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, {}},
        FPageCase{"AFailedSaveListed", {{1, 1, S}, {2, 2, S}, {3, 2, F}}, {1, 2, 3}, 0, 0, {EFindingKind::Lost}},
        FPageCase{"ASavedOneMissing", {{1, 1, S}, {2, 2, S}, {3, 2, S}}, {1, 2}, 0, 0, {EFindingKind::Lost}},
        FPageCase{"AnOlderSaveAboveANewerOne", OneSaveAGroup(3), {1, 3, 2}, 0, 0, {EFindingKind::Lost}},
        FPageCase{
            "ANewerSaveGoneFromAFullPage", OneSaveAGroup(8), {1, 2, 3, 4, 5, 6, 7, 8}, 5, 0, {EFindingKind::Lost}},
        FPageCase{"AThumbnailGone", OneSaveAGroup(3), {1, 2, 3}, 0, 2, {EFindingKind::Broken}}),
    [](const testing::TestParamInfo<FPageCase>& Info) { return std::string(Info.param.Name); });

// After one save and the player's files, nothing counts as left over or missing.
TEST(CarriedFilesInTheDefaultSlot, AreNoLeftoversButWhatIsPutBesideThemIs)
{
    Fixture::FTempFolder Game;
    ASSERT_TRUE(FVersionWriter(ESaveWriter::DefaultSession, Game.Path()).Save(1));
    const std::filesystem::path Slot = SlotFolderOf(ESaveWriter::DefaultSession, Game.Path());
    ASSERT_TRUE(PlaceCarriedFiles(Slot));
    EXPECT_TRUE(LeftoversIn(ESaveWriter::DefaultSession, Game.Path()).empty());
    EXPECT_TRUE(MissingCarriedFiles(Slot).empty());

    // A foreign file beside the player's files makes the carried folder, its route and the file
    // itself count as leftovers, which the expected count of 3 checks.
    std::ofstream(Slot / CarriedFolder / "stray.tmp") << "x";
    const auto Leftovers = LeftoversIn(ESaveWriter::DefaultSession, Game.Path());
    EXPECT_EQ(Leftovers.size(), 3u) << "the folder, its route and the stray file";
}
} // namespace
