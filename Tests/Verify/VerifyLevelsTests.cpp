/*
 * Tests the level verification command on the synthetic game and on copies of it damaged through
 * FDamagedGame. Each test captures the command's standard output and checks its exit status, its
 * per-level lines and the closing "Levels: N loaded, M failed" tally. Most damages go into the
 * shared class library, so all 26 levels fail together. AddMissingAnimatedMapGaf instead edits one
 * level's object list line by line to add a sprite file the archive does not hold.
 */
#include "Verify/Levels/VerifyLevels.h"

#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/TempFolder.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <utility>

namespace
{
using testing::HasSubstr;
using testing::MatchesRegex;
using namespace VerifyTest;

// The level's archive name without its extension; the tests append ".3dx" to find its entry.
constexpr std::string_view FirstLevel = "underground\\t1u1";

TEST(VerifyLevels, LoadsEveryLevelOfTheSyntheticGame)
{
    const FResourceArchive Archive = OpenDemoArchive();
    const FCaptured Run = CaptureOutput([&] { return VerifyLevelsCommand(Archive); });
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_THAT(Run.Output, HasSubstr("Levels: 26 loaded, 0 failed\n"));
    // Googletest's simple regex has no multiline mode, so (.|\n)* is used to skip the lines before
    // and after the first level's summary line.
    EXPECT_THAT(Run.Output, MatchesRegex("(.|\n)*underground\\\\t1u1 +[0-9]+x[0-9]+, [0-9]+ layers, [0-9]+ blocks, "
                                         "[0-9]+ tile types \\([0-9]+ untyped\\), [0-9]+ objects, [0-9]+ collision "
                                         "shapes, 0 missing tile refs, 1 patrol paths, 1 patrollers \\(0 without a "
                                         "path\\), \"Level 1.1\"\n(.|\n)*"));
}

// One damage for the table-driven test: a name for the trace, the damage itself and the FAIL line
// it must produce.
struct FLevelDamage
{
    const char* Name;
    FEntryDamage Damage;
    const char* Line;
};

// Each damage fails every level (the classes are shared) with its line.
TEST(VerifyLevels, ReportsEachProblemAndFails)
{
    // The sprite file is cut to 30 bytes so it no longer decodes; two objects name it, so the
    // expected FAIL line appears twice.
    const std::vector<FLevelDamage> Damages{
        {"a sprite file that does not decode, named by two objects",
         [](std::vector<FArchiveFile>& Entries)
         { EntryNamed(Entries, "common\\data\\object\\item\\cash.gaf").Data.resize(30); },
         "FAIL underground\\t1u1: object GAF common\\data\\object\\item\\cash.gaf\n"
         "FAIL underground\\t1u1: object GAF common\\data\\object\\item\\cash.gaf\n"},
        {"an animation index past the file's animations",
         [](std::vector<FArchiveFile>& Entries)
         {
             // Raising the turret's GAF-index to 99 points past the animations the file holds.
             ReplaceInEntry(Entries, std::string(DemoGame::CommonClassLibrary), "turret.gaf\n\tGAF-index = 1",
                            "turret.gaf\n\tGAF-index = 99");
         },
         "FAIL underground\\t1u1: animation range for turret in common\\data\\object\\turret\\turret.gaf\n"},
        {"a behaviour that does not parse",
         [](std::vector<FArchiveFile>& Entries)
         {
             // An extra word after "patrol" turns the behaviour into text that does not parse.
             ReplaceInEntry(Entries, std::string(DemoGame::CommonClassLibrary), "Behaviour = patrol\n",
                            "Behaviour = patrol sideways\n");
         },
         "FAIL underground\\t1u1: behaviour 'patrol sideways' of walker\n"},
    };
    for (const FLevelDamage& Case : Damages)
    {
        SCOPED_TRACE(Case.Name);
        const FDamagedGame Game(Case.Damage);
        const FCaptured Run = CaptureOutput([&] { return VerifyLevelsCommand(Game.Archive()); });
        EXPECT_EQ(Run.Status, 1);
        EXPECT_THAT(Run.Output, HasSubstr(Case.Line));
        // Because the class library is shared, no level loads.
        EXPECT_THAT(Run.Output, HasSubstr("Levels: 0 loaded, 26 failed\n"));
    }
}

// Adds an animated map sprite file that the archive lacks to a level's object
// list, with one terrain object drawn from it.
void AddMissingAnimatedMapGaf(std::vector<FArchiveFile>& Entries, std::string_view Level)
{
    // The level's text is split on '\n'; any characters after the last newline are not kept in
    // Lines.
    FArchiveFile& File = EntryNamed(Entries, std::string(Level) + ".3dx");
    std::vector<std::string> Lines;
    std::string Line;
    for (const uint8_t Byte : File.Data)
    {
        if (Byte == '\n')
        {
            Lines.push_back(std::exchange(Line, {}));
        }
        else
        {
            Line.push_back(static_cast<char>(Byte));
        }
    }
    ASSERT_GE(Lines.size(), 3u);
    const size_t Paths = std::stoul(Lines[2]);
    ASSERT_GT(Lines.size(), 3 + Paths);
    Lines[2] = std::to_string(Paths + 1);
    Lines.insert(Lines.begin() + 3 + static_cast<std::ptrdiff_t>(Paths), "D:\\talox\\art\\anim\\lamp\\lamp.gaf");
    // The object count line sat right after the paths, at 3 + Paths; the insert above moved it
    // down one, to 4 + Paths (6 when Paths = 2).
    const size_t CountLine = 4 + Paths;
    // The new object line refers to the added path by the number Paths + 1, the path's new
    // position in the list; the count on CountLine is raised to match.
    Lines.push_back(fmt::format("{} lamp", Paths + 1));
    Lines[CountLine] = std::to_string(std::stoul(Lines[CountLine]) + 1);
    std::string Text;
    for (const std::string& Each : Lines)
    {
        // Every line is written back with its newline, so the count and path edits are the only
        // changes.
        Text += Each + "\n";
    }
    File.Data.assign(Text.begin(), Text.end());
}

// A level with both an object problem and an animated map problem reports
// them together.
TEST(VerifyLevels, ObjectAndAnimatedMapProblemsAreReportedTogether)
{
    const FDamagedGame Game(
        [](std::vector<FArchiveFile>& Entries)
        {
            // Both damages hit the first level, so its two FAIL lines must appear next to each
            // other, the object problem before the animated map problem.
            AddMissingAnimatedMapGaf(Entries, FirstLevel);
            ReplaceInEntry(Entries, std::string(DemoGame::CommonClassLibrary), "turret.gaf\n\tGAF-index = 1",
                           "turret.gaf\n\tGAF-index = 99");
        });
    const FCaptured Run = CaptureOutput([&] { return VerifyLevelsCommand(Game.Archive()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output,
                HasSubstr("FAIL underground\\t1u1: animation range for turret in "
                          "common\\data\\object\\turret\\turret.gaf\n"
                          "FAIL underground\\t1u1: animated map GAF underground\\data\\anim\\lamp\\lamp.gaf\n"));
}

TEST(VerifyLevels, ALevelThatDoesNotLoadFailsAndAnArchiveWithoutLevelsFailsToo)
{
    const FDamagedGame Game([](std::vector<FArchiveFile>& Entries)
                            { EntryNamed(Entries, std::string(FirstLevel) + ".3dx").Data.assign({'x'}); });
    FCaptured Run = CaptureOutput([&] { return VerifyLevelsCommand(Game.Archive()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, MatchesRegex("(.|\n)*FAIL underground\\\\t1u1: .+\n(.|\n)*"));
    // Only the damaged level fails; the other 25 still load.
    EXPECT_THAT(Run.Output, HasSubstr("Levels: 25 loaded, 1 failed\n"));

    Fixture::FTempFolder Temp;
    // The archive holds one entry and no level, so nothing loads; the command still exits with 1
    // and prints only the tally.
    ASSERT_TRUE(WriteResourceArchive(Temp / "qz-data.rsc", {{"QZCONF.TXT", {'#'}}}));
    FResourceArchive Empty;
    ASSERT_TRUE(Empty.Open(Temp / "qz-data.rsc"));
    Run = CaptureOutput([&] { return VerifyLevelsCommand(Empty); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Output, "Levels: 0 loaded, 0 failed\n");
}
} // namespace
