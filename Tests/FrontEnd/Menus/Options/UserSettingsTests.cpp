/*
 * Tests the player names of the user settings. ListPlayerNames and DeletePlayerName run on a
 * temporary session folder, and the name pages run from scripted clicks queued before each run.
 * MakePlayer builds a player folder holding default/last.txt. Players turns the listing into a set
 * so order does not matter, while tests that click rows by position read ListPlayerNames directly
 * for its order.
 */
#include "FrontEnd/Menus/Options/PlayerNames.h"
#include "OptionsFixture.h"

#include <fstream>

namespace
{
using namespace OptionsTest;

class UserSettings : public OptionsPages
{
protected:
    std::filesystem::path Sessions() const { return Folder.Path() / "session"; }

    void MakePlayer(const std::string& Name)
    {
        std::filesystem::create_directories(Sessions() / Name / "default");
        std::ofstream(Sessions() / Name / "default" / "last.txt") << "cave\\1-1\n";
    }

    std::set<std::string> Players() const
    {
        const auto Names = ListPlayerNames(Sessions());
        return {Names.begin(), Names.end()};
    }
};

TEST_F(UserSettings, DeletingANameRemovesOnlyThatPlayersFolder)
{
    MakePlayer("Pilot");
    MakePlayer("Other");
    const std::filesystem::path Outside = Folder.Path() / "outside";
    std::filesystem::create_directories(Outside / "keep");
    std::filesystem::create_directory_symlink(Outside, Sessions() / "Link");
    // Each of these is refused: the empty name, the dot names, paths leaving the folder, an
    // absolute path, nested names with either separator and an unknown name.
    for (const std::string_view Name :
         {"", ".", "..", "../outside", "/", Outside.c_str(), "Other/default", "Other\\default", "Missing"})
    {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(DeletePlayerName(Sessions(), Name));
    }
    EXPECT_FALSE(DeletePlayerName({}, "Pilot")) << "no game folder, no delete";
    // The symlink is listed like a player folder.
    EXPECT_EQ(Players(), (std::set<std::string>{"Pilot", "Other", "Link"}));

    // A link in the session folder goes, its target stays.
    EXPECT_TRUE(DeletePlayerName(Sessions(), "Link"));
    EXPECT_TRUE(std::filesystem::exists(Outside / "keep"));
    EXPECT_TRUE(DeletePlayerName(Sessions(), "Other"));
    EXPECT_EQ(Players(), (std::set<std::string>{"Pilot"}));
    EXPECT_TRUE(std::filesystem::exists(Sessions() / "Pilot" / "default" / "last.txt"));
}

TEST_F(UserSettings, ListingKeepsFoldersThatCanBePlayerNames)
{
    MakePlayer("Pilot");
    // A name with a line break, one starting with a dot and a plain file are all left out of the
    // listing.
    MakePlayer("two\nlines");
    MakePlayer(".hidden");
    std::ofstream(Sessions() / "file") << "not a player";
    EXPECT_EQ(Players(), (std::set<std::string>{"Pilot"}));
    // A missing session folder gives an empty list rather than failing.
    EXPECT_TRUE(ListPlayerNames(Folder.Path() / "missing").empty());
}

TEST_F(UserSettings, AddingANameMakesItCurrentWithItsFolder)
{
    MakePlayer("Pilot");
    // Name, "Add new name", type, Enter; then the same name again (ignored).
    const FMenu Page = StandardPage();
    Pick(Page, 0);
    // The second pass types a name that already exists; it adds nothing and leaves Zoe current.
    for (const std::u32string Name : {U"Zoe", U"Pilot"})
    {
        Pick(Page, 1);
        Script.Type(Name).Tap(&FMenuKeys::bEnter).Wait(1);
    }
    // Two Escapes back out of both pages before the queue runs dry.
    Escape();
    Escape();
    RunUserSettingsMenu(Context(), Settings, false);
    EXPECT_EQ(Settings.SessionName, "Zoe");
    EXPECT_EQ(Settings.PlayerFolder, Sessions() / "Zoe");
    EXPECT_TRUE(std::filesystem::is_directory(Sessions() / "Zoe"));
    EXPECT_EQ(Players(), (std::set<std::string>{"Pilot", "Zoe"}));
}

TEST_F(UserSettings, SevenNamesRefuseAnotherUntilOneIsDeleted)
{
    for (int Index = 0; Index < 7; ++Index)
    {
        MakePlayer("P" + std::to_string(Index));
    }
    const FMenu Page = StandardPage();
    // The Yes/No question is clicked with a geometry placed at (300, 120), where row 0 answers
    // Yes.
    FMenu Question;
    Question.Left = 300;
    Question.Top = 120;
    // "Add new name" opens no text entry: the typed text goes nowhere.
    Pick(Page, 1);
    Script.Type(U"Lost").Tap(&FMenuKeys::bEnter).Wait(1);
    // Delete the first listed name, answer Yes, leave the sub-page.
    Pick(Page, 2);
    Pick(CompactPage(), 0);
    Pick(Question, 0);
    Pick(CompactPage(), 7);
    Pick(Page, 1);
    Script.Type(U"New").Tap(&FMenuKeys::bEnter).Wait(1);
    Escape();
    // The listing is taken before the run, so Listed[0] names the folder that the first row
    // deletes.
    const auto Listed = ListPlayerNames(Sessions());
    RunNameMenu(Context(), Settings);
    EXPECT_FALSE(std::filesystem::exists(Sessions() / "Lost"));
    EXPECT_FALSE(std::filesystem::exists(Sessions() / Listed[0]));
    EXPECT_TRUE(std::filesystem::is_directory(Sessions() / "New"));
    // One name deleted and one added keep the count at seven.
    EXPECT_EQ(Players().size(), 7u);
    EXPECT_EQ(Settings.SessionName, "New");
}

TEST_F(UserSettings, DeletingTheCurrentNameKeepsItCurrentAndSelectPicksAName)
{
    MakePlayer("Pilot");
    MakePlayer("Other");
    const auto Listed = ListPlayerNames(Sessions());
    // Pilot's row depends on the listing order, so it is looked up rather than fixed.
    const size_t PilotRow = Listed[0] == "Pilot" ? 0 : 1;
    FMenu Question;
    Question.Left = 300;
    Question.Top = 120;
    const FMenu Page = StandardPage();
    Pick(Page, 2);
    Pick(CompactPage(), PilotRow);
    Pick(Question, 0);
    // Back keeps its row: two names and a spacer before it.
    Pick(CompactPage(), 3);
    // Select then takes the first row, and the expected result is that Other becomes current.
    Pick(Page, 0);
    Pick(CompactPage(), 0);
    Escape();
    RunNameMenu(Context(), Settings);
    EXPECT_FALSE(std::filesystem::exists(Sessions() / "Pilot"));
    EXPECT_EQ(Settings.SessionName, "Other");
    EXPECT_EQ(Settings.PlayerFolder, Sessions() / "Other");
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size());
}

TEST_F(UserSettings, InALevelOnlyTheDifficultyChanges)
{
    MakePlayer("Other");
    const FMenu Page = StandardPage();
    Pick(Page, 0);
    Pick(Page, 0);
    Pick(Page, 1);
    Pick(Page, 0);
    Escape();
    // Passing true runs the page as inside a level: the Name clicks change nothing, and Difficulty
    // row 0 sets level 0.
    RunUserSettingsMenu(Context(), Settings, true);
    EXPECT_EQ(Settings.SessionName, "Pilot");
    EXPECT_EQ(Settings.DifficultyLevel, 0u);

    FMenu Menu;
    // In a level, Name carries the help text of a locked row, and Back stands at item 5 of 6.
    SetUserSettingsItems(Menu, Settings, true);
    ASSERT_EQ(Menu.Items.size(), 6u);
    EXPECT_EQ(Menu.Items[0].Text, "Name : Pilot");
    EXPECT_EQ(Menu.Items[0].Help, "Cannot change this setting during the game.");
    EXPECT_EQ(Menu.Items[1].Text, "Difficulty : Easy");
    EXPECT_EQ(Menu.BackItem, 5u);
}

TEST_F(UserSettings, WithoutNamesTheSubPageHoldsOnlyBack)
{
    std::filesystem::create_directories(Sessions());
    const FSettings Before = Settings;
    Pick(StandardPage(), 0);
    // With no names, the sub-page's first row is Back, so this click returns without touching the
    // name.
    Pick(CompactPage(), 0);
    Escape();
    RunNameMenu(Context(), Settings);
    EXPECT_EQ(Settings.SessionName, Before.SessionName);
    EXPECT_LT(Script.FramesPumped(), Script.Frames.size()) << "Back stood on the first row";
}
} // namespace
