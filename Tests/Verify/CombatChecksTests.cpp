/*
 * Drives the combat and level scenario checks over the synthetic demo game and over copies of it
 * whose class library or level files FDamagedGame has edited. Passing runs pin the counts and
 * phrases of each report, and each damage must turn the report into an error that names what went
 * wrong. Some checks return an outcome and others a report text. SweepFailure and ReportFailure
 * reduce both to one string, either the word passed or the error, so a single table of damages can
 * compare them by prefix.
 */
#include "Verify/Checks/CombatCheck.h"
#include "Verify/Checks/LevelScenarioChecks.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::HasSubstr;
using namespace VerifyTest;

// On every level the player fires while spinning, and fights one turret and
// (but in the demo's level, whose craft must live to its last record) one
// armed seeker; every turret leaves a wreck.
TEST(CombatCheck, SweepsEveryLevelOfTheSyntheticGame)
{
    const FResourceArchive Archive = OpenDemoArchive();
    FCombatTallies Tallies;
    const FCheckOutcome Swept = SweepCombatLevels(Archive, Tallies);
    ASSERT_TRUE(Swept.has_value()) << Swept.error();
    // The demo game has 25 levels, and each one yields one turret duel and one wreck.
    EXPECT_EQ(Tallies.Levels, 25u);
    EXPECT_GT(Tallies.PlayerShots, 0u);
    EXPECT_EQ(Tallies.TurretDuels, 25u);
    EXPECT_GT(Tallies.TurretDuelShots, 0u);
    EXPECT_EQ(Tallies.CopDuels, 24u);
    EXPECT_GT(Tallies.CopDuelShots, 0u);
    EXPECT_EQ(Tallies.Wrecked, 25u);
    EXPECT_GT(Tallies.GrenadesBounced, 0u);
}

// The whole check, with every scenario finding its subject: turret wrecks
// drop their cash (and so does level 1.3's second turret, beside the start,
// which a grenade wrecks), grenades spark, the dropped mine hides, the Final-PC
// opens on its schedule and every spider nest breeds.
TEST(CombatCheck, PassesOnTheSyntheticGame)
{
    const FCheckReport Report = CheckCombat(OpenDemoArchive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    // Each phrase is searched for on its own, so the report may hold other text and these parts in
    // any order. The times are exact milliseconds, so any change to step timing breaks them.
    for (const char* Part : {"sparking in 25 levels", "25 turrets wrecked, 26 objects dropped",
                             "a dropped one armed at 1008 ms, hidden at 4004 ms, gone at",
                             "the Final-PC's 15 orbiters open it at 10010 ms and close it at 12012 ms, 15 orbiters "
                             "in all",
                             "10 of 10 generators gave birth"})
    {
        EXPECT_THAT(*Report, HasSubstr(Part));
    }
}

TEST(CombatCheck, TimedCodesEverySurpriseAndDifficultySwitchesHold)
{
    const FCheckOutcome Code = CheckTimedCode();
    EXPECT_TRUE(Code.has_value()) << Code.error();
    const FCheckOutcome Surprises = CheckEverySurprise();
    EXPECT_TRUE(Surprises.has_value()) << Surprises.error();
    const FCheckReport Difficulty = CheckDifficultySwitches(OpenDemoArchive());
    ASSERT_TRUE(Difficulty.has_value()) << Difficulty.error();
    // The number of hunters depends on the game, so only a nonzero count is required.
    EXPECT_THAT(*Difficulty, testing::MatchesRegex("difficulty switches match fresh starts for the player and "
                                                   "[1-9][0-9]* hunters"));
}

TEST(WeldSeamsCheck, SeamsGoOffInAChainUnlessTheyAreTooWeakOrMissing)
{
    const FCheckReport Chain = CheckWeldSeams(OpenDemoArchive());
    ASSERT_TRUE(Chain.has_value()) << Chain.error();
    // Unedited, all three seams in Level 2.6 set each other off.
    EXPECT_EQ(*Chain, "3 of 3 weld seams in Level 2.6 went off in a chain");

    const std::string Classes(DemoGame::CommonClassLibrary);
    const FDamagedGame Short(
        [&](std::vector<FArchiveFile>& Entries) {
            // Shrinking the damage zone from 120 to 1 keeps a blast from reaching the other seams,
            // so the chain stops after one of three.
            ReplaceInEntry(Entries, Classes, "Damage = 50\n\t\tDamage-zone = 120", "Damage = 50\n\t\tDamage-zone = 1");
        });
    const FCheckReport Alone = CheckWeldSeams(Short.Archive());
    ASSERT_FALSE(Alone.has_value());
    EXPECT_EQ(Alone.error(), "1 of 3 weld seams went off in Level 2.6");

    // The class name is compared case for case: "Soudure" is no seam.
    const FDamagedGame None(
        [](std::vector<FArchiveFile>& Entries)
        {
            // Every entry is rewritten, level files included, so no object anywhere keeps the
            // lower-case class name.
            for (FArchiveFile& File : Entries)
            {
                std::string Text(File.Data.begin(), File.Data.end());
                // The search restarts at the same offset, which now reads "= Soudure" and no
                // longer matches, so it moves on to the next occurrence.
                for (size_t At = Text.find("= soudure"); At != std::string::npos; At = Text.find("= soudure", At))
                {
                    // Offset 2 past the match is the s of soudure, which becomes a capital S.
                    Text[At + 2] = 'S';
                }
                File.Data.assign(Text.begin(), Text.end());
            }
        });
    const FCheckReport Missing = CheckWeldSeams(None.Archive());
    ASSERT_FALSE(Missing.has_value());
    EXPECT_EQ(Missing.error(), "no level has weld seams");
}

TEST(SurprisesCheck, TripleAndCircularFireAndTouchAndDestroyWork)
{
    const FCheckReport Report = CheckSurprises(OpenDemoArchive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    EXPECT_THAT(*Report, testing::MatchesRegex("Triple Fire put out 3 shots for a round, Circular Fire turned the "
                                               "player through [1-9][0-9]* volleys, Touch-and-destroy emptied a "
                                               "[a-z-]+ and circled the player with 15 stars"));

    // Stars that do not last while the bonus does.
    const std::string Classes(DemoGame::CommonClassLibrary);
    const FDamagedGame Brief(
        [&](std::vector<FArchiveFile>& Entries)
        {
            FArchiveFile& File = EntryNamed(Entries, Classes);
            std::string Text(File.Data.begin(), File.Data.end());
            for (size_t At = Text.find("bonus-touch-and-destroy"); At != std::string::npos;
                 At = Text.find("bonus-touch-and-destroy", At))
            {
                // 23 is the length of the searched name, so each whole occurrence is replaced. The
                // expected error shows that the stars still appear but none stays while the bonus
                // lasts.
                Text.replace(At, 23, "do-nothing-at-all-ever");
            }
            File.Data.assign(Text.begin(), Text.end());
        });
    const FCheckReport Failed = CheckSurprises(Brief.Archive());
    ASSERT_FALSE(Failed.has_value());
    EXPECT_EQ(Failed.error(), "Touch-and-destroy put 15 stars round the player, kept 0 and left 0");
}

TEST(BigBoomCheck, DebrisFliesApartUnlessItAllGoesOneWay)
{
    const FCheckReport Report = CheckBigBoomDebris(OpenDemoArchive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    // At least three distinct directions are needed, which debris sharing a single direction
    // cannot meet.
    EXPECT_THAT(*Report, testing::MatchesRegex("a Big-Boom threw [1-9][0-9]* pieces in [3-9][0-9]* directions, with "
                                               "[1-9][0-9]* smoke trails"));

    const FDamagedGame OneWay(
        [](std::vector<FArchiveFile>& Entries)
        {
            FArchiveFile& File = EntryNamed(Entries, std::string(DemoGame::CommonClassLibrary));
            std::string Text(File.Data.begin(), File.Data.end());
            for (size_t At = Text.find("Random-dir = 1"); At != std::string::npos; At = Text.find("Random-dir = 1", At))
            {
                // Offset 13 is the digit after "Random-dir = ", so every occurrence turns from 1
                // to 0.
                Text[At + 13] = '0';
            }
            File.Data.assign(Text.begin(), Text.end());
        });
    const FCheckReport Failed = CheckBigBoomDebris(OneWay.Archive());
    ASSERT_FALSE(Failed.has_value());
    // With random direction off, all 8 pieces share one direction and the check fails.
    EXPECT_EQ(Failed.error(), "8 pieces flew off in 1 directions, 1 smoke trails");
}

// One row of the damage table: a trace name, the edit applied to the archive entries, the check
// that reports on the edited archive, and the prefix its error must start with.
struct FCombatDamage
{
    const char* Name;
    FEntryDamage Damage;
    std::function<std::string(const FResourceArchive&)> Failure;
    const char* Expected;
};

// Runs the level sweep and returns passed when it succeeds, so an unexpected pass shows up in the
// failure message instead of matching a prefix.
std::string SweepFailure(const FResourceArchive& Archive)
{
    FCombatTallies Tallies;
    const FCheckOutcome Swept = SweepCombatLevels(Archive, Tallies);
    return Swept ? std::string("passed") : Swept.error();
}

// The same reduction for checks that return a report; on success the report text is dropped.
std::string ReportFailure(FCheckReport (*Check)(const FResourceArchive&), const FResourceArchive& Archive)
{
    const FCheckReport Report = Check(Archive);
    return Report ? std::string("passed") : Report.error();
}

TEST(CombatCheck, FailsOnTheDamageItGuardsAgainst)
{
    const std::string Classes(DemoGame::CommonClassLibrary);
    // Each damage is one text replacement or truncation in a copy of the demo game, chosen to
    // break the scenario named in its row.
    const std::vector<FCombatDamage> Damages{
        {"a player without ammunition",
         [&](std::vector<FArchiveFile>& Entries)
         {
             // The match spans the whole Ammo block header, so only the shell count of 200 changes
             // and other Count fields are left alone.
             ReplaceInEntry(Entries, Classes, "\tADD Ammo [\n\t\tName = shell\n\t\tCount = 200",
                            "\tADD Ammo [\n\t\tName = shell\n\t\tCount = 0");
         },
         SweepFailure, "cave\\t3c1.3do: the player never fired"},
        {"a grenade smoke that no class defines",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "Smoke-fx = grenade-smoke", "Smoke-fx = no-such-smoke"); },
         SweepFailure, "cave\\t3c1.3do: unknown FX class 'no-such-smoke'"},
        {"turrets that drop nothing when they die",
         [&](std::vector<FArchiveFile>& Entries) { ReplaceInEntry(Entries, Classes, "Have cash = 1", "Had cash = 1"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckCombat, Archive); },
         "0 objects dropped, 25 wrecks"},
        {"grenades that bounce without a spark",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "Spark-on-hit-point = 1", "Spark-on-hit-point = 0"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckCombat, Archive); },
         "no bouncing grenade threw off a spark"},
        {"spider nests that breed a class no library defines",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "Product = spider", "Product = no-such-spider"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckCombat, Archive); },
         "hitek\\t2h1.3do: unknown generator product 'no-such-spider'"},
        {"spider nests that never open",
         [&](std::vector<FArchiveFile>& Entries)
         {
             // Zeroing both the birth delay and the birth duration is expected to keep all 10
             // nests from giving birth.
             ReplaceInEntry(Entries, Classes, "Birth-delay = 4000", "Birth-delay = 0");
             ReplaceInEntry(Entries, Classes, "Birth-duration = 1000", "Birth-duration = 0");
         },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckCombat, Archive); },
         "0 of 10 generators gave birth"},
        {"a dropped mine that drops its box when it hides",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "Keep-bb-when-invisible = 1", "Keep-bb-when-invisible = 0"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckMines, Archive); },
         "the dropped mine armed at 1008 ms, hid at 4004 ms and went at "},
        {"a Final-PC with one orbiter too few",
         [&](std::vector<FArchiveFile>& Entries) { ReplaceInEntry(Entries, Classes, "Count = 15", "Count = 14"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckFinalPcOrbiters, Archive); },
         "the Final-PC has 14 orbiters"},
        {"a Final-PC that opens one step early",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "On-timeout = 10000", "On-timeout = 9990"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckFinalPcOrbiters, Archive); },
         "the Final-PC opened at 9996 ms, hid its orbiters true, and closed at 11998 ms"},
        {"a level without its player start",
         [](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, "cave\\t1c1.3do", "Class-name = talox", "Class-name = cash"); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckDifficultySwitches, Archive); }, "no player"},
        {"a level whose enemies take no difficulty",
         [&](std::vector<FArchiveFile>& Entries) { EntryNamed(Entries, "cave\\t1c1.3do").Data.clear(); },
         [](const FResourceArchive& Archive) { return ReportFailure(CheckDifficultySwitches, Archive); }, "cave\\t1c1"},
    };
    for (const FCombatDamage& Case : Damages)
    {
        // Each row's name is traced, so a failing expectation says which damage it came from.
        SCOPED_TRACE(Case.Name);
        // Each case edits its own fresh copy of the game, so damages never combine.
        const FDamagedGame Game(Case.Damage);
        // StartsWith lets the error carry details after the expected prefix, such as the time the
        // mine disappeared.
        EXPECT_THAT(Case.Failure(Game.Archive()), testing::StartsWith(Case.Expected));
    }
}
} // namespace
