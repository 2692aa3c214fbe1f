// The command line as a shell sees it: exit status, standard output and the
// error stream of the real program.

#include "Flow/CommandLine/UsageText.h"
#include "Support/ArchiveBuilder.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Result of one program run: the exit code, or -1 when the shell's wait status shows no normal
// exit, and the whole text of each stream.
struct FRun
{
    int Status = -1;
    std::string Output;
    std::string Error;
};

// Reads a file's bytes whole, with no newline translation; a file that cannot be opened reads as
// an empty string.
std::string ReadAll(const std::filesystem::path& Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
}

// Arguments are passed in single quotes; the tests use none that hold one.
FRun RunProgram(const std::vector<std::string>& Arguments)
{
    // The folder, and with it the out and err files, lives until this function returns, after both
    // have been read.
    Fixture::FTempFolder Folder;
    // Each run gets its own temporary folder, so tools that work in a fixed
    // temporary place cannot meet another test's run there.
    std::string Command = "TMPDIR='" + Folder.Path().string() + "' '" + TALOX_PROGRAM + "'";
    for (const std::string& Argument : Arguments)
    {
        Command += " '" + Argument + "'";
    }
    // Standard output and the error stream go to separate files so each test can compare them
    // apart.
    Command += " >'" + (Folder.Path() / "out").string() + "' 2>'" + (Folder.Path() / "err").string() + "'";
    // std::system gives a wait status, not the exit code; the macros below unpack it.
    const int Raw = std::system(Command.c_str());
    return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, ReadAll(Folder.Path() / "out"), ReadAll(Folder.Path() / "err")};
}

TEST(Program, HelpPrintsTheUsageTextOnStandardOutput)
{
    // With --windowed, -H and -help all given, the run still prints exactly the usage text, ends
    // with 0 and writes nothing to the error stream.
    const FRun Run = RunProgram({"--windowed", "-H", "-help"});
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Output, UsageText());
    EXPECT_EQ(Run.Error, "");
}

TEST(Program, RefusalsEndWithStatusOneAndTheMessageOnTheErrorStream)
{
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Error;
    } Cases[] = {
        {{"-Bogus"}, "Unknown option -Bogus.\nRun with --help for every argument.\n"},
        {{"--level", "3.12"}, "\n  24  3.11  cpu\\t3p2\nRun with --help for every argument.\n"},
        {{"a", "b"}, "Two game folders given: a and b.\nRun with --help for every argument.\n"},
        {{"--extract"},
         "Usage: --extract <game folder | archive.rsc> [<output folder>]\n"
         "Run with --help for every argument.\n"},
    };
    // Only the message's end is checked, since the error stream may hold text before it; every
    // case ends with the same hint line.
    for (const auto& Case : Cases)
    {
        const FRun Run = RunProgram(Case.Arguments);
        EXPECT_EQ(Run.Status, 1) << Case.Arguments.front();
        EXPECT_EQ(Run.Output, "");
        EXPECT_TRUE(Run.Error.ends_with(Case.Error)) << Run.Error;
    }
}

TEST(Program, PackingToolsRefuseAFolderThatIsNoTree)
{
    const FRun Compress = RunProgram({"--compress", "NoSuchFolder"});
    EXPECT_EQ(Compress.Status, 1);
    EXPECT_EQ(Compress.Error, "No readable Manifest.json in NoSuchFolder; run --extract first\n");

    const FRun Verify = RunProgram({"--verify-extract", "NoSuchFolder"});
    EXPECT_EQ(Verify.Status, 1);
    // The round-trip check reports its failure on standard output, not on the error stream, while
    // still ending with status 1.
    EXPECT_TRUE(Verify.Output.ends_with("Round trip: FAIL, extraction or packing failed\n")) << Verify.Output;
}

TEST(Program, ExtractWritesTheTreeOrSaysWhyNot)
{
    Fixture::FTempFolder Folder;
    const FRun Missing = RunProgram({"--extract", (Folder.Path() / "nothing here").string()});
    EXPECT_EQ(Missing.Status, 1);
    // A missing archive is reported on standard output with FAIL and its file name alone.
    EXPECT_NE(Missing.Output.find("FAIL nothing here: cannot open the archive"), std::string::npos) << Missing.Output;

    const std::filesystem::path Tree = Folder.Path() / "Tree";
    const FRun Run = RunProgram({"--extract", DemoGameFolder().string(), Tree.string()});
    EXPECT_EQ(Run.Status, 0) << Run.Error;
    EXPECT_TRUE(std::filesystem::is_regular_file(Tree / "Manifest.json"));
}

TEST(Program, WithoutAnyGameFolderItSaysHowToGiveOne)
{
    // No display: no folder picker; a per-user folder of its own: nothing
    // remembered.
    Fixture::FTempFolder Folder;
    // Built by hand, not through RunProgram, so that env can unset the display variables and
    // APPDATA can be set; standard output is thrown away.
    const std::string Command = "env -u DISPLAY -u WAYLAND_DISPLAY APPDATA='" + Folder.Path().string() + "' '" +
                                TALOX_PROGRAM + "' --windowed >/dev/null 2>'" + (Folder / "err").string() + "'";
    const int Raw = std::system(Command.c_str());
    EXPECT_EQ(WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1, 1);
    // The expected message names qz-data.rsc in the program's own folder, the place tried when no
    // folder is given or remembered.
    const std::string Expected = "Cannot open " +
                                 (std::filesystem::path(TALOX_PROGRAM).parent_path() / "qz-data.rsc").string() +
                                 ". Pass the game folder holding qz-data.rsc once; later runs remember it.\n";
    EXPECT_EQ(ReadAll(Folder / "err"), Expected);
    // A failed start must not store a game folder for later runs.
    EXPECT_FALSE(std::filesystem::exists(Folder / "OpenTalox" / "game-folder.txt"));
}

TEST(Program, AnArchiveWithoutGameSettingsIsRefusedBeforeAnyMode)
{
    Fixture::FTempFolder Folder;
    // The archive holds only a settings file with an empty section, so the program refuses it
    // before --verify-game runs.
    Fixture::FArchiveBuilder().Add("QZCONF.TXT", "[settings]\n").Write(Folder / "qz-data.rsc");
    const FRun Run = RunProgram({Folder.Path().string(), "--verify-game", "--level", "2.3"});
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Output, "");
    EXPECT_EQ(Run.Error, "qz-data.rsc is unreadable: QZCONF.TXT missing or corrupt\n");
}

TEST(Program, DumpGafListsTheAnimationsOfASpriteFile)
{
    const FRun Run = RunProgram({DemoGameFolder().string(), "--dump-gaf", "common\\data\\menu\\menu.gaf"});
    EXPECT_EQ(Run.Status, 0) << Run.Error;
    EXPECT_TRUE(Run.Output.starts_with("qz-data.rsc: ")) << Run.Output;
    // The listing is checked only for a row that starts with two spaces, 1 and a space.
    EXPECT_NE(Run.Output.find("  1 "), std::string::npos) << Run.Output;

    const FRun Missing = RunProgram({DemoGameFolder().string(), "--dump-gaf", "no\\such.gaf"});
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Error, "Cannot decode no\\such.gaf\n");
}
} // namespace
