// Finding the game archive: the folder argument, the archive beside the
// program, the remembered path and the picker, and the archive check.

#include "Flow/StartUp/DebugLevels.h"
#include "Flow/StartUp/FolderPicker.h"
#include "Flow/StartUp/GameArchive.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

namespace
{
// Each test gets a temporary root with Game/qz-data.rsc and a program path under bin, which holds
// no archive. A scripted folder picker hands out queued answers and counts how often it was shown.
class GameArchiveSearch : public ::testing::Test
{
protected:
    Fixture::FTempFolder Root;
    std::filesystem::path Game = Root / "Game";
    std::filesystem::path Program = Root / "bin" / "Talox";
    // Queued picker answers, taken from the front; an empty queue answers nullopt, which stands
    // for the user cancelling.
    std::deque<std::optional<std::filesystem::path>> Picks;
    int PickerShown = 0;

    GameArchiveSearch()
    {
        std::filesystem::create_directories(Game);
        std::filesystem::create_directories(Program.parent_path());
        // The settings entry begins with '#', so this archive passes HasGameSettings.
        Fixture::FArchiveBuilder().Add("QZCONF.TXT", "# settings\n").Write(Game / "qz-data.rsc");
    }

    // Builds a new search on every call, so each OpenGameArchive call sees the current Program and
    // Picks. The remembered file lies under the temporary root.
    FArchiveSearch Search(std::optional<std::filesystem::path> Argument = std::nullopt)
    {
        FArchiveSearch Result;
        Result.FolderArgument = std::move(Argument);
        Result.ExecutablePath = Program;
        Result.RememberedFile = Root / "OpenTalox" / "game-folder.txt";
        Result.PickFolder = [this]() -> std::optional<std::filesystem::path>
        {
            ++PickerShown;
            if (Picks.empty())
            {
                return std::nullopt;
            }
            auto Pick = Picks.front();
            Picks.pop_front();
            return Pick;
        };
        return Result;
    }

    // The exact error OpenGameArchive gives for an archive path it cannot open.
    static std::string CannotOpen(const std::filesystem::path& Path)
    {
        return "Cannot open " + Path.string() +
               ". Pass the game folder holding qz-data.rsc once; later runs remember it.\n";
    }
};

TEST_F(GameArchiveSearch, AFolderArgumentOrTheArchiveItselfOpensAndIsWorthRemembering)
{
    // Either the folder or the archive file itself is accepted. The folder resolves to its
    // qz-data.rsc.
    for (const std::filesystem::path& Argument : {Game, Game / "qz-data.rsc"})
    {
        auto Opened = OpenGameArchive(Search(Argument));
        ASSERT_TRUE(Opened) << Argument;
        EXPECT_EQ(Opened->Path, Game / "qz-data.rsc");
        EXPECT_TRUE(Opened->bRemember);
    }
}

// A folder argument is the only place tried: when it fails, the picker is never shown, and the
// error names the folder joined with qz-data.rsc.
TEST_F(GameArchiveSearch, AFolderWithoutTheArchiveFailsAtOnceWithoutThePicker)
{
    auto Opened = OpenGameArchive(Search(Root.Path()));
    ASSERT_FALSE(Opened);
    EXPECT_EQ(Opened.error(), CannotOpen(Root / "qz-data.rsc"));
    EXPECT_EQ(PickerShown, 0);
}

TEST_F(GameArchiveSearch, AnArchiveBesideTheProgramWinsAndIsNotRemembered)
{
    // Moving the program into Game puts the archive beside it.
    Program = Game / "Talox";
    auto Opened = OpenGameArchive(Search());
    ASSERT_TRUE(Opened);
    EXPECT_FALSE(Opened->bRemember);
    EXPECT_EQ(PickerShown, 0);
}

// The remembered path opens without the picker and is not marked to be remembered again. Once it
// is gone, the picker shows Root (no archive) and then Game, two showings in all, and that pick is
// marked to be remembered.
TEST_F(GameArchiveSearch, TheRememberedPathIsTriedThenThePickerUntilAFolderHoldsAnArchive)
{
    ASSERT_TRUE(RememberArchive(Search().RememberedFile, Game / "qz-data.rsc"));
    auto Remembered = OpenGameArchive(Search());
    ASSERT_TRUE(Remembered);
    EXPECT_FALSE(Remembered->bRemember);
    EXPECT_EQ(PickerShown, 0);

    std::filesystem::remove(Search().RememberedFile);
    Picks = {Root.Path(), Game};
    auto Picked = OpenGameArchive(Search());
    ASSERT_TRUE(Picked);
    EXPECT_TRUE(Picked->bRemember);
    EXPECT_EQ(PickerShown, 2) << "shown again after the wrong folder";

    // bin holds no archive, so the picker is shown again; the queue is empty, which cancels, and
    // the error names bin/qz-data.rsc.
    Picks = {Root / "bin"};
    auto Cancelled = OpenGameArchive(Search());
    ASSERT_FALSE(Cancelled);
    EXPECT_EQ(Cancelled.error(), CannotOpen(Root / "bin" / "qz-data.rsc")) << "the last path tried";
}

TEST_F(GameArchiveSearch, NoProgramPathIsAnError)
{
    FArchiveSearch Lost = Search();
    // Without a program path, the search fails with its own message.
    Lost.ExecutablePath.reset();
    auto Opened = OpenGameArchive(Lost);
    ASSERT_FALSE(Opened);
    EXPECT_TRUE(Opened.error().starts_with("Cannot locate executable: ")) << Opened.error();
}

TEST(RememberedFile, HoldsOneAbsoluteLineAndReadsOnlyTheFirst)
{
    Fixture::FTempFolder Folder;
    const std::filesystem::path File = Folder / "deep" / "OpenTalox" / "game-folder.txt";
    // The folders deep/OpenTalox do not exist yet, and RememberArchive still succeeds in writing
    // the file.
    ASSERT_TRUE(RememberArchive(File, Folder / "Game" / "qz-data.rsc"));
    std::ifstream Stream(File, std::ios::binary);
    const std::string Text{std::istreambuf_iterator<char>(Stream), {}};
    EXPECT_EQ(Text, (Folder / "Game" / "qz-data.rsc").string() + "\n");
    EXPECT_EQ(ReadRememberedArchive(File), Folder / "Game" / "qz-data.rsc");

    // Only the first line is read. An empty first line gives nothing even when later lines hold a
    // path; a trailing \r is dropped; a missing line end is fine. A 70000-character line without a
    // line end gives nothing.
    const struct
    {
        std::string Text;
        std::optional<std::filesystem::path> Expected;
    } Cases[] = {
        {"", std::nullopt},
        {"\n/somewhere\n", std::nullopt},
        {"/a/qz-data.rsc\r\n/b\n", std::filesystem::path("/a/qz-data.rsc")},
        {"/no/line/end", std::filesystem::path("/no/line/end")},
        {std::string(70000, 'x'), std::nullopt},
    };
    for (const auto& Case : Cases)
    {
        const std::filesystem::path Written = Folder.WriteText("case.txt", Case.Text);
        EXPECT_EQ(ReadRememberedArchive(Written), Case.Expected) << Case.Text.substr(0, 20);
    }
    // A missing file gives nothing rather than an error.
    EXPECT_EQ(ReadRememberedArchive(Folder / "missing.txt"), std::nullopt);
}

// Only a QZCONF.TXT whose first byte is '#' passes: an empty file or a leading space fails, and so
// does an archive with no QZCONF.TXT.
TEST(ArchiveCheck, OnlySettingsBeginningWithAHashPass)
{
    const struct
    {
        const char* Text;
        bool bPasses;
    } Cases[] = {{"# Talox settings\n", true}, {"#", true}, {"", false}, {" #", false}, {"Talox", false}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(HasGameSettings(Fixture::FArchiveBuilder().Add("QZCONF.TXT", Case.Text).Open()), Case.bPasses)
            << Case.Text;
    }
    EXPECT_FALSE(HasGameSettings(Fixture::FArchiveBuilder().Add("common\\other.txt", "#").Open()));
}

// Paths compare by the part after the backslash, then by the whole path. In the list, the .3dx and
// .3do of cave\t1c1 yield one entry, common\x.3dc yields none, and the extensions are dropped. The
// result is sorted t1c1 (cave, then hitek), t1u1, t3p2.
TEST(DebugLevels, SortByFileNameThenByPath)
{
    EXPECT_TRUE(ComparePathsByFileName("zone\\a", "b"));
    EXPECT_TRUE(ComparePathsByFileName("a\\x", "b\\x"));
    EXPECT_FALSE(ComparePathsByFileName("b\\x", "a\\x"));
    EXPECT_EQ(FileNameAfterBackslash("cave\\t1c1"), "t1c1");
    EXPECT_EQ(FileNameAfterBackslash("t1c1"), "t1c1");
    const std::vector<std::string> Names = {"cpu\\t3p2.3do",   "cave\\t1c1.3dx",        "cave\\t1c1.3do",
                                            "hitek\\t1c1.3do", "underground\\t1u1.3do", "common\\x.3dc"};
    EXPECT_EQ(BuildDebugLevelList(Names),
              (std::vector<std::string>{"cave\\t1c1", "hitek\\t1c1", "underground\\t1u1", "cpu\\t3p2"}));
}

TEST(FolderPicker, AsksZenityForAFolderWithTheTitle)
{
    EXPECT_EQ(FolderPickerCommand(),
              (std::vector<std::string>{"zenity", "--file-selection", "--directory",
                                        "--title=Select the Talox folder (the one holding qz-data.rsc)"}));
    // The runner passes arguments without a shell: quotes and semicolons
    // reach the program as they are.
    EXPECT_EQ(RunForOutput({"printf", "%s|", "a b", "'; echo x"}, 100), "a b|'; echo x|");
    // The second argument caps the output in bytes: 4 keeps "0123".
    EXPECT_EQ(RunForOutput({"printf", "0123456789"}, 4), "0123");
    // A non-zero exit and a program that cannot be started both give nullopt.
    EXPECT_EQ(RunForOutput({"false"}, 100), std::nullopt);
    EXPECT_EQ(RunForOutput({"no-such-program-here"}, 100), std::nullopt);
}
} // namespace
