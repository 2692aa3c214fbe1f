// The main menu walked with keys: its rows, questions, idle timeout and the
// pages it opens.

#include "FrontEnd/Menus/MainMenu.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Settings/Settings.h"
#include "ScriptedMenuHost.h"
#include "Services/ProcessGlobals.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::FMenuFixture;
using MenuTest::FScriptedMenuHost;

// Only the level path and title are set; the tests tell sessions apart by LevelPath alone.
FSession SavedSession(std::string Level)
{
    FSession Session;
    Session.LevelPath = std::move(Level);
    Session.Title = "Saved";
    return Session;
}

// Settings.PlayerFolder points into a temporary folder, so session files are written and read
// there. Current is the session handed to the menu, and Out receives the one it chooses to play.
class MainMenu : public ::testing::Test
{
protected:
    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    Fixture::FTempFolder Folder;
    FSettings Settings;
    std::optional<FSession> Current;
    FSession Out;
    FMainMenuPages Pages;

    MainMenu() { Settings.PlayerFolder = Folder / "session" / "Player"; }

    // The host is rebuilt from Script on every call, so assigning a new script between runs starts
    // a fresh input sequence against the same Current, Out and Pages.
    EMainMenuChoice Run()
    {
        // Played with keys: each page starts with its focus row under the
        // cursor.
        Script.bGamepadActivity = true;
        const FMenuHost Host = Script.Host();
        return RunMainMenu(Host, Fixture.Renderer, Fixture.Art, Current, Settings, Out, Pages);
    }
};

TEST_F(MainMenu, WithoutASessionTheCursorStartsOnANewGame)
{
    Script.Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::NewGame);
    // With no session, row 0 is left empty and focus starts on row 1, which is why a single Enter
    // yields NewGame.
    const FMenu Page = BuildMainMenuPage(std::nullopt, {}, Pages);
    EXPECT_EQ(Page.Items[0].Text, "") << "row 0 is a spacer";
    EXPECT_EQ(Page.InitialFocus, 1u);
}

TEST_F(MainMenu, RestartAsksAndHandsOutTheCurrentSession)
{
    Current = SavedSession("cave\\t1c1");
    // When a session exists, DescribeSession supplies the help text of row 0.
    Pages.DescribeSession = [](const FSession& Session) { return "at " + Session.LevelPath; };
    EXPECT_EQ(BuildMainMenuPage(Current, {}, Pages).Items[0].Help, "at cave\\t1c1");
    // The first Enter opens the question, two idle frames let it come up, and the second Enter
    // confirms; Out then carries Current's level.
    Script.Tap(&FMenuKeys::bEnter).Wait(2).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::PlaySession);
    EXPECT_EQ(Out.LevelPath, "cave\\t1c1");
}

TEST_F(MainMenu, EscapeAsksBeforeLeavingAndNoReturnsToThePage)
{
    // The first Escape raises the leave question, the second answers it with no and returns to the
    // page, and Enter on the focus row then picks NewGame. In the next run, Enter on the
    // question's starting focus leaves.
    Script.Tap(&FMenuKeys::bEscape).Wait(2).Tap(&FMenuKeys::bEscape).Wait(2).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::NewGame);
    Script = {};
    Script.Tap(&FMenuKeys::bEscape).Wait(2).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::Exit);
    Script = {};
    EXPECT_EQ(Run(), EMainMenuChoice::Exit) << "a closing window leaves";
}

TEST_F(MainMenu, IdlingPlaysTheIntroAndThenTheDemo)
{
    int IntroShown = 0;
    Pages.PlayIntro = [&] { ++IntroShown; };
    // Three idle frames of 16 seconds each: the intro callback fires once before the demo is
    // chosen.
    Script.Wait(3, 16000);
    EXPECT_EQ(Run(), EMainMenuChoice::PlayDemo);
    EXPECT_EQ(IntroShown, 1);
}

TEST_F(MainMenu, ExtrasAndCoopHandTheirResultOn)
{
    // Down from "Start New Game": Load Game, Cooperative, Options, Extras.
    Pages.RunExtrasMenu = [](const FDialogContext&, FMenuSheets&) { return true; };
    // When the extras page returns true, the main menu ends with PlayDemo.
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown);
    Script.Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::PlayDemo);

    Script = {};
    Pages.RunCoopJoin = [](const FDialogContext&, FSettings&, std::optional<FSession>& Chosen)
    {
        Chosen = SavedSession("cave\\t1c2");
        return true;
    };
    // Two downs reach Cooperative; a successful join leaves the chosen session in Out and ends
    // with CoopLinked.
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::CoopLinked);
    EXPECT_EQ(Out.LevelPath, "cave\\t1c2");
}

TEST_F(MainMenu, AfterTheOptionsTheNewPlayersSessionsShow)
{
    const std::filesystem::path Other = Folder / "session" / "Other";
    // Two saves of the same level go under the other player's folder, one with the flag true and
    // one with it false; the session page later receives a single entry.
    ASSERT_TRUE(SaveSession(Other, true, SavedSession("hitek\\t2h1"), "", {}));
    ASSERT_TRUE(SaveSession(Other, false, SavedSession("hitek\\t2h1"), "", {}));
    Pages.RunOptionsMenu = [&](const FDialogContext&, FSettings& Edited) { Edited.PlayerFolder = Other; };
    std::vector<size_t> Offered;
    Pages.RunSessionMenu = [&](const FDialogContext&, const std::vector<FSession>& Sessions)
    {
        Offered.push_back(Sessions.size());
        return std::optional<size_t>(0);
    };
    // Three downs open Options, whose callback moves PlayerFolder to the other player, so sessions
    // are looked up there afterwards.
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter).Wait(2);
    // Back on the page the focus starts where it first did: "Start New Game".
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(), EMainMenuChoice::PlaySession);
    ASSERT_TRUE(Current);
    EXPECT_EQ(Current->LevelPath, "hitek\\t2h1");
    EXPECT_EQ(Offered, (std::vector<size_t>{1}));
}

TEST(SavedSessionsLabel, CountsUpToSeven)
{
    // The labels are English text, so the test first requires the English language; nine sessions
    // are reported as seven.
    ASSERT_EQ(TextLanguage, static_cast<uint8_t>(ELanguage::English));
    EXPECT_EQ(SavedSessionsLabel({}), "No saved session.");
    EXPECT_EQ(SavedSessionsLabel(std::vector<FSession>(1)), "1 saved session available.");
    EXPECT_EQ(SavedSessionsLabel(std::vector<FSession>(9)), "7 saved sessions available.");
}
} // namespace
