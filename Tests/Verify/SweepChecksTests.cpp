#include "Verify/Checks/GatesAndLiftsCheck.h"
#include "Verify/Checks/PatrolsCheck.h"
#include "Verify/Checks/SessionsCheck.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;
using namespace VerifyTest;

TEST(SweepChecks, PatrolsAndSessionsPassOnTheSyntheticGame)
{
    const FResourceArchive Archive = OpenDemoArchive();
    const FCheckReport Patrols = CheckPatrols(Archive);
    ASSERT_TRUE(Patrols.has_value()) << Patrols.error();
    EXPECT_THAT(*Patrols, MatchesRegex("26 of 26 patrolling cops moved on to their next point, "
                                       "26 of 26 random movers found open ground and [1-9][0-9]* of "
                                       "those left their cell"));
    const FCheckReport Sessions = CheckSessions(Archive);
    ASSERT_TRUE(Sessions.has_value()) << Sessions.error();
    EXPECT_THAT(*Sessions, StartsWith("25 levels ("));
    EXPECT_THAT(*Sessions, HasSubstr("saving plot passed"));
}

// Every sensing gate of the synthetic game shuts while nobody is near and
// opens for a key holder; every lift carries the player on.
TEST(GatesAndLiftsCheck, EveryGateOpensForItsKeyAndEveryLiftCarriesThePlayerOn)
{
    const FCheckReport Gates = CheckGatesAndLifts(OpenDemoArchive());
    ASSERT_TRUE(Gates.has_value()) << Gates.error();
    EXPECT_EQ(*Gates, "25 of 25 sensing gates closed and 25 of those opened for the player, 25 of 25 lifts carried "
                      "the player off");
}

// A lift to a level that is not in the archive leads nowhere: it fails the
// check, it is not counted as carrying the player.
TEST(GatesAndLiftsCheck, ALiftToAMissingLevelFails)
{
    const FDamagedGame Game([](std::vector<FArchiveFile>& Entries)
                            { ReplaceInEntry(Entries, "cave\\t1c2.3do", "t1h1", "t9x9"); });
    const FCheckReport Gates = CheckGatesAndLifts(Game.Archive());
    ASSERT_FALSE(Gates.has_value());
    EXPECT_THAT(Gates.error(), MatchesRegex(".*, 24 of 25 lifts carried the player off; first failure: "
                                            "cave\\\\t1c2\\.3do lift leads to missing hitek\\\\t9x9"));
}
} // namespace

namespace
{
struct FSweepDamage
{
    const char* Name;
    VerifyTest::FEntryDamage Damage;
    std::function<FCheckReport(const FResourceArchive&)> Check;
    const char* Failure;
};

// Each damage is one the check guards against; it must fail with its text.
TEST(SweepChecks, FailOnTheDamageTheyGuardAgainst)
{
    using VerifyTest::ReplaceInEntry;
    const std::string Classes = "common\\objects.3dc";
    const std::vector<FSweepDamage> Damages{
        {"a patroller whose path is not in the level",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "TYPE Patrol [\n\t\tPath-ID = 1", "TYPE Patrol [\n\t\tPath-ID = 7"); },
         CheckPatrols,
         "0 of 0 patrolling cops moved on to their next point, 26 of 26 random movers found open "
         "ground and 26 of those left their cell; stuck: "},
        {"a saving plot that costs nothing",
         [](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, "cave\\t1c1.3do", "Reward = -100000", "Reward = 0"); },
         CheckSessions, "the saving plot did not save once after 5.5 seconds for its cost"},
        // A thing is an object that crafts bump into: one as large as its
        // reach keeps every craft off the zone.
        {"a saving zone that stands in the way",
         [&](std::vector<FArchiveFile>& Entries)
         { ReplaceInEntry(Entries, Classes, "Saving-zone = 1", "Saving-zone = 1\n\tSub-type = thing"); },
         CheckSessions, "no craft flown at the saving plot gets onto its zone"},
        {"gates that sense nobody",
         [&](std::vector<FArchiveFile>& Entries) { ReplaceInEntry(Entries, Classes, "Sensor = 1", "Sensor = 0"); },
         CheckGatesAndLifts, "0 of 0 sensing gates closed"},
        {"a level that does not load",
         [](std::vector<FArchiveFile>& Entries) { VerifyTest::EntryNamed(Entries, "cave\\t2c1.3dx").Data = {'x'}; },
         CheckSessions, "cave\\t2c1: "},
    };
    for (const FSweepDamage& Case : Damages)
    {
        SCOPED_TRACE(Case.Name);
        const VerifyTest::FDamagedGame Game(Case.Damage);
        const FCheckReport Report = Case.Check(Game.Archive());
        ASSERT_FALSE(Report.has_value()) << *Report;
        EXPECT_THAT(Report.error(), StartsWith(Case.Failure));
    }
}
} // namespace
