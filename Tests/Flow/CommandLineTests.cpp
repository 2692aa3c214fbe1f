/*
 * Checks the command-line parser: arguments are normalised, then turned into playing options, an
 * archive-tool request or an exit that carries output, error text and a status. Playing and
 * Refusal unwrap the two common results and report the wrong kind as a test failure, so most tests
 * read as tables of input lines and expected results. The usage text, level arguments, start
 * positions, join addresses and tool operands are each pinned to exact values.
 */
#include "Flow/Campaign/CampaignLevels.h"
#include "Flow/CommandLine/CommandLine.h"
#include "Flow/CommandLine/UsageText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
FCommandLine Parse(std::vector<std::string> Arguments)
{
    return ParseCommandLine(Arguments);
}

// Options of an accepted line; a refusal fails the test and yields default options so the test can
// go on.
FPlayingOptions Playing(std::vector<std::string> Arguments)
{
    const FCommandLine Result = Parse(Arguments);
    if (const FCommandLineExit* Exit = std::get_if<FCommandLineExit>(&Result))
    {
        ADD_FAILURE() << "refused: " << Exit->Error;
        return {};
    }
    return std::get<FPlayingOptions>(Result);
}

// The message of a refusal, without the pointer to --help.
std::string Refusal(std::vector<std::string> Arguments)
{
    const FCommandLine Result = Parse(Arguments);
    const FCommandLineExit* Exit = std::get_if<FCommandLineExit>(&Result);
    if (!Exit)
    {
        ADD_FAILURE() << "accepted";
        return {};
    }
    // Every refusal exits with status 1, writes nothing to the output and ends its error with the
    // pointer to --help.
    EXPECT_EQ(Exit->Status, 1);
    EXPECT_TRUE(Exit->Output.empty());
    const std::string Tail = "\nRun with --help for every argument.\n";
    EXPECT_TRUE(Exit->Error.ends_with(Tail)) << Exit->Error;
    // The min keeps the length from wrapping when the error is shorter than the tail; that case is
    // already reported by the ends_with check.
    return Exit->Error.substr(0, Exit->Error.size() - std::min(Tail.size(), Exit->Error.size()));
}

// Long options and single-dash words of two or more letters become lower-case double-dash words,
// while single letters, a lone dash, words starting with a digit and plain words stay as typed:
// -ab becomes --ab, but -1,5 and -H stay.
TEST(CommandLine, ArgumentsAreNormalised)
{
    const std::vector<std::string> Typed = {"-skipIntro", "--SKIPINTRO", "-h",     "-H",      "-x", "-",
                                            "-1",         "-1,5",        "Folder", "--Start", "-ab"};
    const std::vector<std::string> Expected = {"--skipintro", "--skipintro", "-h",     "-H",      "-x",  "-",
                                               "-1",          "-1,5",        "Folder", "--start", "--ab"};
    EXPECT_EQ(NormaliseArguments(Typed), Expected);
    // After normalising, only double-dash words and -h count as options, so -x and a lone dash do
    // not.
    EXPECT_TRUE(LooksLikeOption("--x"));
    EXPECT_TRUE(LooksLikeOption("-h"));
    EXPECT_TRUE(LooksLikeOption("--"));
    EXPECT_FALSE(LooksLikeOption("-"));
    EXPECT_FALSE(LooksLikeOption("-x"));
}

// Help in any spelling and position, even after a tool's operands or in place of a --level value,
// exits 0 with the usage text as output and no error.
TEST(CommandLine, HelpAnywhereWinsOverEverythingElse)
{
    for (const std::vector<std::string>& Line : std::vector<std::vector<std::string>>{
             {"-h"}, {"--HELP"}, {"-help"}, {"--extract", "a", "b", "c", "-h"}, {"--level", "99", "--help"}})
    {
        const FCommandLine Result = Parse(Line);
        ASSERT_TRUE(std::holds_alternative<FCommandLineExit>(Result)) << Line.front();
        EXPECT_EQ(std::get<FCommandLineExit>(Result).Status, 0);
        EXPECT_EQ(std::get<FCommandLineExit>(Result).Output, UsageText());
        EXPECT_TRUE(std::get<FCommandLineExit>(Result).Error.empty());
    }
}

// Exact lines pin down the layout: 39 lines, options indented two spaces with descriptions in one
// column, and a wrapped description continuing in that column.
TEST(CommandLine, UsageTextLaysOutItsColumns)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(UsageText());
    for (std::string Line; std::getline(Stream, Line);)
    {
        Lines.push_back(Line);
    }
    ASSERT_EQ(Lines.size(), 39u);
    EXPECT_TRUE(UsageText().ends_with("Show this list.\n"));
    EXPECT_EQ(Lines[0], "Usage: Talox [<game folder>] [options]");
    EXPECT_EQ(Lines[1], "");
    EXPECT_EQ(Lines[11],
              "  --skipIntro               Go straight to the main menu, without the story page and the intro.");
    EXPECT_EQ(Lines[12], "                            Extras still plays the intro.");
    EXPECT_EQ(Lines[25], "  --extract <game folder | archive.rsc> [<output folder>]");
    EXPECT_EQ(Lines[31], "  --verify-extract <game folder>");
    EXPECT_EQ(Lines[36],
              "  --dump-gaf <archive path> List a sprite file's animations with their frame counts and durations.");
    EXPECT_EQ(Lines[38], "  -h, --help                Show this list.");
    EXPECT_NE(Lines[8].find("a path such as cave\\t2c1."), std::string::npos);
}

// Every flag and cheat with one or two dashes and in mixed case, and --skip-intro as a second
// spelling; an empty line gives the first level and every flag off.
TEST(CommandLine, FlagsAndCheatsInAnySpelling)
{
    const FPlayingOptions Options =
        Playing({"-skipIntro", "--WINDOWED", "-godMode", "--InfiniteAmmo", "-allWeapon", "--infinitemoney",
                 "-coopDummy", "--host", "--verify-gaf", "--verify-levels", "--verify-game", "--verify-intro"});
    EXPECT_TRUE(Options.bSkipIntro && Options.bWindowed && Options.bHost);
    EXPECT_TRUE(Options.bVerifyGaf && Options.bVerifyLevels && Options.bVerifyGame && Options.bVerifyIntro);
    EXPECT_TRUE(Options.Cheats.bGodMode && Options.Cheats.bInfiniteAmmo && Options.Cheats.bAllWeapons);
    EXPECT_TRUE(Options.Cheats.bInfiniteMoney && Options.Cheats.bCoopDummy);
    EXPECT_FALSE(Options.bSkipMenu);
    EXPECT_TRUE(Playing({"--skip-intro"}).bSkipIntro);

    const FPlayingOptions Plain = Playing({});
    EXPECT_EQ(Plain.StartLevel, "underground\\t1u1");
    EXPECT_FALSE(Plain.GameFolder || Plain.bSkipIntro || Plain.Cheats.bGodMode || Plain.Cheats.bAllWeapons);
}

// A level is a campaign number from 1 to 24 with leading zeros allowed, a tower.level id or a path
// kept as typed; numbers out of range or too long for any integer, a trailing space, a sign or
// empty text give no level.
TEST(CommandLine, LevelArgumentsAndTheirListing)
{
    const struct
    {
        const char* Value;
        std::optional<std::string> Path;
    } Cases[] = {
        {"024", "cpu\\t3p2"},
        {"1", "underground\\t1u1"},
        {"2.3", "cave\\t2c1"},
        {"3.10", "cpu\\t3p1"},
        {"cave/t2c1", "cave/t2c1"},
        {"my\\level", "my\\level"},
        {"0", std::nullopt},
        {"25", std::nullopt},
        {"18446744073709551617", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"3.12", std::nullopt},
        {"2.3 ", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ParseLevelArgument(Case.Value), Case.Path) << Case.Value;
    }
    // Choosing a level also skips the menu.
    const FPlayingOptions Options = Playing({"--level", "024"});
    EXPECT_EQ(Options.StartLevel, "cpu\\t3p2");
    EXPECT_TRUE(Options.bSkipMenu);

    // A refused level lists every campaign level with its number, id and path, from 1 as 1.1 to 24
    // as 3.11.
    const std::string Listing = Refusal({"--level", "25"});
    EXPECT_TRUE(Listing.starts_with(
        "--level takes a number from 1 to 24, a level id such as 2.3, or a path such as cave\\t2c1:\n"
        "   1  1.1   underground\\t1u1\n"
        "   2  1.2   cave\\t1c1\n"))
        << Listing;
    EXPECT_TRUE(Listing.ends_with("\n  23  3.10  cpu\\t3p1\n  24  3.11  cpu\\t3p2")) << Listing;
}

TEST(CommandLine, StartPositionAndJoinAddress)
{
    // --start and --join both skip the menu but keep the default start level.
    const FPlayingOptions Options = Playing({"--start", "10,20", "--join", "192.168.1.20:47210"});
    ASSERT_TRUE(Options.StartPosition);
    EXPECT_EQ(Options.StartPosition->first, 10.0f);
    EXPECT_EQ(Options.StartPosition->second, 20.0f);
    EXPECT_EQ(Options.JoinAddress, "192.168.1.20:47210");
    EXPECT_TRUE(Options.bSkipMenu);
    EXPECT_EQ(Options.StartLevel, "underground\\t1u1");
    // A single dash, a negative X and an exponent are all accepted: 2e3 reads as 2000.
    const FPlayingOptions Negative = Playing({"-start", "-1.5,2e3"});
    EXPECT_EQ(Negative.StartPosition, std::make_pair(-1.5f, 2000.0f));
    EXPECT_EQ(Playing({"--dump-gaf", "menu\\font.gaf"}).DumpGaf, "menu\\font.gaf");
}

// Each refusal's exact message. A known option is named in its normalised spelling, as -Level
// reports --level, while an unknown one is quoted as typed. Positions out of float range or not
// numbers are refused, and tools must come first with the right number of operands.
TEST(CommandLine, EveryRefusalWithItsMessage)
{
    const struct
    {
        std::vector<std::string> Line;
        std::string Message;
    } Cases[] = {
        {{"-H"}, "Unknown option -H."},
        {{"-"}, "Unknown option -."},
        {{"-1"}, "Unknown option -1."},
        {{"--Bogus"}, "Unknown option --Bogus."},
        {{"-Bogus"}, "Unknown option -Bogus."},
        {{"--level"}, "--level needs a value."},
        {{"-Level", "--windowed"}, "--level needs a value."},
        {{"--level", "-h"}, ""},
        {{"--dump-gaf"}, "--dump-gaf needs a value."},
        {{"--start"}, "--start needs a value."},
        {{"--start", "10,x"}, "--start takes a world position as X,Y."},
        {{"--start", "10"}, "--start takes a world position as X,Y."},
        {{"--start", "nan,1"}, "--start takes a world position as X,Y."},
        {{"--start", "1,1e99"}, "--start takes a world position as X,Y."},
        {{"--join"}, "--join takes the host's address, as 192.168.1.20 or 192.168.1.20:47210."},
        {{"--join", ":47210"}, "--join takes the host's address, as 192.168.1.20 or 192.168.1.20:47210."},
        {{"--join", "host:0"}, "--join takes the host's address, as 192.168.1.20 or 192.168.1.20:47210."},
        {{"--join", "--host"}, "--join takes the host's address, as 192.168.1.20 or 192.168.1.20:47210."},
        {{"FolderA", "--windowed", "FolderB"}, "Two game folders given: FolderA and FolderB."},
        {{"a", "--extract", "b"}, "--extract runs on its own and must come first."},
        {{"--compress", "a", "-Verify-Extract"}, "--verify-extract runs on its own and must come first."},
        {{"--extract"}, "Usage: --extract <game folder | archive.rsc> [<output folder>]"},
        {{"--extract", "a", "b", "c"}, "Usage: --extract <game folder | archive.rsc> [<output folder>]"},
        {{"--extract", "a", "--windowed"}, "Usage: --extract <game folder | archive.rsc> [<output folder>]"},
        {{"--compress"}, "Usage: --compress <extracted folder> [<output folder>]"},
        {{"--verify-extract", "a", "b"}, "Usage: --verify-extract <game folder>"},
    };
    for (const auto& Case : Cases)
    {
        if (Case.Message.empty())
        {
            // "-h" is never a value: it asks for help.
            EXPECT_EQ(std::get<FCommandLineExit>(Parse(Case.Line)).Status, 0);
            continue;
        }
        EXPECT_EQ(Refusal(Case.Line), Case.Message) << Case.Line.front();
    }
}

// Tool operands are taken as typed, even a flag-like -x as the output folder; Output holds a path
// and is compared as its string.
TEST(CommandLine, ToolsTakeTheirOperands)
{
    const struct
    {
        std::vector<std::string> Line;
        EArchiveTool Tool;
        std::string Input;
        std::optional<std::string> Output;
    } Cases[] = {
        {{"--extract", "Game"}, EArchiveTool::Extract, "Game", std::nullopt},
        {{"-Extract", "qz-data.rsc", "Out"}, EArchiveTool::Extract, "qz-data.rsc", "Out"},
        {{"--compress", "Tree", "-x"}, EArchiveTool::Compress, "Tree", "-x"},
        {{"--verify-extract", "Game"}, EArchiveTool::VerifyExtract, "Game", std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        const FCommandLine Result = Parse(Case.Line);
        ASSERT_TRUE(std::holds_alternative<FArchiveToolRequest>(Result)) << Case.Line.front();
        const FArchiveToolRequest& Request = std::get<FArchiveToolRequest>(Result);
        EXPECT_EQ(Request.Tool, Case.Tool);
        EXPECT_EQ(Request.Input, Case.Input);
        EXPECT_EQ(Request.Output ? std::optional(Request.Output->string()) : std::nullopt, Case.Output);
    }
}

// The one argument that is not an option becomes the game folder, here given after a flag.
TEST(CommandLine, GameFolderIsTheOneArgumentThatIsNoOption)
{
    const FPlayingOptions Options = Playing({"--windowed", "C:/Games/Talox"});
    EXPECT_EQ(Options.GameFolder, std::filesystem::path("C:/Games/Talox"));
}
} // namespace
