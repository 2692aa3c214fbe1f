// The campaign loop over a scripted menu, a scripted RunLevel and a
// stand-in co-op link: which level is played from which state, in order.

#include "Flow/Campaign/CampaignLoop.h"
#include "Flow/Window/EventPump.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// One scripted main-menu answer: the choice to return and the session copied into the menu's
// output; a default step answers Exit with an empty session.
struct FMenuStep
{
    EMainMenuChoice Choice = EMainMenuChoice::Exit;
    FSession Session;
};

// One RunLevel call as the loop made it.
struct FPlayed
{
    std::string Level;
    bool bCarried = false;
    // Level path of the session the request asked to play, or empty when the request held none.
    std::string SessionLevel;
    // True when the request pointed at demo records.
    bool bDemo = false;
    bool bBriefing = false;
    bool bStartPosition = false;
    // True when the loop asked to play the level over the co-op link.
    bool bWithLink = false;
};

// Fixture that scripts each service RunCampaign receives: queued menu answers, queued level
// outcomes and a link whose role a test sets or a menu pick sets. Every RunLevel call is logged in
// Played so a test can check which level ran from which state and in what order.
class CampaignLoop : public ::testing::Test
{
protected:
    FScopedPumpState KeepPump;
    // Menu answers in order; once the queue is empty the menu answers Exit, which ends a run.
    std::deque<FMenuStep> Menu;
    // Outcomes RunLevel returns in order; once the queue is empty every further level ends in
    // Quit.
    std::deque<FLevelRunResult> Levels;
    std::vector<FPlayed> Played;
    // Counts every menu call, including the one that found Menu empty.
    int MenuShown = 0;
    // False makes LoadDemoRecording fail with an error text instead of returning records.
    bool bDemoLoads = true;
    // The stand-in link: nothing, host (true) or client (false).
    std::optional<bool> LinkRole;
    // Levels the host announces to a client, in order; an empty queue answers nullopt, as when no
    // host level arrives.
    std::deque<std::optional<std::string>> HostLevels;
    // Level path of each StartLevelAsHost call, in call order.
    std::vector<std::string> HostStarts;
    // Starts at the first campaign level with both flags true and both optional members empty;
    // tests change single members before Run.
    FCampaignStart Start{"underground\\t1u1", true, true, std::nullopt, std::nullopt};

    // A level end of the given kind, with the next level's path for kinds that name one.
    static FLevelEnd End(ELevelEndKind Kind, std::string Level = "") { return {Kind, std::move(Level)}; }

    // A saved session in a fixed folder that plays the given level.
    static FSession Session(std::string Level)
    {
        FSession Saved;
        Saved.Folder = "session/Player/default";
        Saved.LevelPath = std::move(Level);
        return Saved;
    }

    // Each service reads and writes the fixture's queues through the captured this, so the
    // services must not outlive the fixture.
    FCampaignServices Services()
    {
        FCampaignServices Result;
        Result.RunMainMenu = [this](std::optional<FSession>&, FSession& Out)
        {
            ++MenuShown;
            if (Menu.empty())
            {
                return EMainMenuChoice::Exit;
            }
            FMenuStep Step = Menu.front();
            Menu.pop_front();
            Out = Step.Session;
            // Picking the co-op link makes this player the host unless a test already set a role.
            if (Step.Choice == EMainMenuChoice::CoopLinked && !LinkRole)
            {
                LinkRole = true;
            }
            return Step.Choice;
        };
        Result.LoadDemoRecording = [this]() -> std::expected<std::vector<FDemoRecord>, std::string>
        {
            if (!bDemoLoads)
            {
                return std::unexpected("cave\\demo.3dr missing or truncated");
            }
            // A successful load yields two default records.
            return std::vector<FDemoRecord>(2);
        };
        Result.RunLevel = [this](const FLevelRunRequest& Request)
        {
            // The request is logged before an outcome is chosen, so a play that ends in an error
            // or Quit is still counted.
            Played.push_back({Request.LevelPath, Request.Carried.has_value(),
                              Request.SessionToPlay ? Request.SessionToPlay->LevelPath : "", Request.Demo != nullptr,
                              Request.bShowBriefing, Request.StartPosition.has_value(), Request.bWithLink});
            // Running out of outcomes quits, so a loop that keeps playing cannot run forever.
            if (Levels.empty())
            {
                return FLevelRunResult(End(ELevelEndKind::Quit));
            }
            FLevelRunResult Result = Levels.front();
            Levels.pop_front();
            // A won level hands a craft on.
            if (Result && Result->Kind == ELevelEndKind::NextLevel)
            {
                // The next request is expected to carry this craft, which
                // ANewGameGoesOnLevelAfterLevelWithTheCarriedCraft checks through bCarried.
                Request.Carried.emplace();
            }
            return Result;
        };
        // Role reads LinkRole and Destroy clears it, so a test can see afterwards whether the loop
        // dropped the link.
        Result.Link.Role = [this] { return LinkRole; };
        Result.Link.Destroy = [this] { LinkRole.reset(); };
        // The link never reports that the other side has ended the game.
        Result.Link.HasEnded = [] { return false; };
        Result.Link.WaitForHostLevel = [this]() -> std::optional<std::string>
        {
            if (HostLevels.empty())
            {
                return std::nullopt;
            }
            auto Level = HostLevels.front();
            HostLevels.pop_front();
            return Level;
        };
        // Only the level path is logged; the session pointer is ignored.
        Result.Link.StartLevelAsHost = [this](const std::string& Level, const FSession*)
        { HostStarts.push_back(Level); };
        return Result;
    }

    // Builds a fresh service set from the fixture as it stands and returns the program's exit
    // status.
    int Run() { return RunCampaign(Start, Services()); }
};

// The start level is played first, then the level each NextLevel names with the craft carried,
// until Quit: three outcomes give three plays and one menu visit.
TEST_F(CampaignLoop, ANewGameGoesOnLevelAfterLevelWithTheCarriedCraft)
{
    Menu = {{EMainMenuChoice::NewGame}};
    Levels = {End(ELevelEndKind::NextLevel, "cave\\t1c1"), End(ELevelEndKind::NextLevel, "cave\\t1c2"),
              End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 3u);
    EXPECT_EQ(Played[0].Level, "underground\\t1u1");
    EXPECT_FALSE(Played[0].bCarried);
    EXPECT_TRUE(Played[0].bBriefing) << "a fresh start shows the briefing";
    EXPECT_EQ(Played[1].Level, "cave\\t1c1");
    EXPECT_TRUE(Played[1].bCarried);
    EXPECT_TRUE(Played[1].bBriefing) << "a carried craft shows the briefing";
    EXPECT_EQ(Played[2].Level, "cave\\t1c2");
    EXPECT_EQ(MenuShown, 1);
}

// After a NextLevel to cave\\t1c2, a RetryLevel replays the saved session's level cave\\t1c1 from
// that session, with no carried craft and no briefing.
TEST_F(CampaignLoop, RetryStartsTheCurrentSessionWithoutTheCarriedCraft)
{
    Start.CurrentSession = Session("cave\\t1c1");
    Menu = {{EMainMenuChoice::NewGame}};
    Levels = {End(ELevelEndKind::NextLevel, "cave\\t1c2"), End(ELevelEndKind::RetryLevel), End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 3u);
    EXPECT_EQ(Played[2].Level, "cave\\t1c1");
    EXPECT_EQ(Played[2].SessionLevel, "cave\\t1c1");
    EXPECT_FALSE(Played[2].bCarried);
    EXPECT_FALSE(Played[2].bBriefing);
}

// With no saved session a retry has nothing to replay: one play, then the menu again, whose Exit
// ends with status 0.
TEST_F(CampaignLoop, RetryWithoutASavedSessionReturnsToTheMenu)
{
    Menu = {{EMainMenuChoice::NewGame}, {EMainMenuChoice::Exit}};
    Levels = {End(ELevelEndKind::RetryLevel)};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Played.size(), 1u);
    EXPECT_EQ(MenuShown, 2);
}

// An error from playing a session is printed to stderr with a newline and leads back to the menu
// instead of ending the program.
TEST_F(CampaignLoop, ASessionThatCannotBeReadReturnsToTheMenu)
{
    Menu = {{EMainMenuChoice::PlaySession, Session("cave\\t1c1")}, {EMainMenuChoice::Exit}};
    Levels = {std::unexpected(std::string("session/Player/default/cave-t1c1.3do: missing or invalid level"))};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "session/Player/default/cave-t1c1.3do: missing or invalid level\n");
    EXPECT_EQ(MenuShown, 2);
}

// Unlike a session error, an error from a new game's level ends the run with status 1 after
// printing it.
TEST_F(CampaignLoop, ALevelErrorEndsTheProgramWithStatusOne)
{
    Menu = {{EMainMenuChoice::NewGame}};
    Levels = {std::unexpected(std::string("underground\\t1u1.3dx: missing or invalid terrain"))};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "underground\\t1u1.3dx: missing or invalid terrain\n");
}

// After NextLevel, RetryLevel or EndGame in the demo the menu comes back and the named level is
// not played; a Quit in the demo ends the run after a single menu visit.
TEST_F(CampaignLoop, TheDemoReturnsToTheMenuUnlessItQuits)
{
    const ELevelEndKind Kinds[] = {ELevelEndKind::NextLevel, ELevelEndKind::RetryLevel, ELevelEndKind::EndGame};
    for (const ELevelEndKind Kind : Kinds)
    {
        // The fixture outlives each turn, so the log and the counter are reset before every run.
        Played.clear();
        MenuShown = 0;
        Menu = {{EMainMenuChoice::PlayDemo}, {EMainMenuChoice::Exit}};
        Levels = {End(Kind, "cave\\t1c1")};
        EXPECT_EQ(Run(), 0);
        ASSERT_EQ(Played.size(), 1u);
        EXPECT_EQ(Played[0].Level, "cave\\demo");
        EXPECT_TRUE(Played[0].bDemo);
        EXPECT_EQ(MenuShown, 2) << static_cast<int>(Kind);
    }
    Menu = {{EMainMenuChoice::PlayDemo}};
    Levels = {End(ELevelEndKind::Quit)};
    MenuShown = 0;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(MenuShown, 1) << "a quit during the demo ends the program";
}

// A failed demo load prints its error behind a prefix, plays nothing and shows the menu again.
TEST_F(CampaignLoop, AMissingDemoKeepsThePlayerInTheMenu)
{
    bDemoLoads = false;
    Menu = {{EMainMenuChoice::PlayDemo}, {EMainMenuChoice::Exit}};
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot load recorded demo: cave\\demo.3dr missing or truncated\n");
    EXPECT_TRUE(Played.empty());
    EXPECT_EQ(MenuShown, 2);
}

// With menus skipped the start level plays at once with the start position and no briefing; the
// retry replays without the position, and the game over brings the menu, whose NewGame begins at
// the chosen start level.
TEST_F(CampaignLoop, ASkipMenuStartPlaysAtOnceAndAGameOverBringsTheMenu)
{
    Start.StartLevel = "cave\\t2c1";
    Start.bUseMenus = false;
    Start.StartPosition = std::pair(100.0f, 200.0f);
    Menu = {{EMainMenuChoice::NewGame}};
    Levels = {End(ELevelEndKind::RetryLevel), End(ELevelEndKind::EndGame), End(ELevelEndKind::Quit)};
    Start.CurrentSession = Session("cave\\t2c1");
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 3u);
    EXPECT_TRUE(Played[0].bStartPosition);
    EXPECT_FALSE(Played[0].bBriefing);
    EXPECT_FALSE(Played[1].bStartPosition) << "the start position is for the first level only";
    EXPECT_EQ(MenuShown, 1);
    EXPECT_EQ(Played[2].Level, "cave\\t2c1") << "a new game begins at the --level start";
}

// With neither menu art nor menus, an ended game starts the start level again with no menu shown,
// here two plays before Quit.
TEST_F(CampaignLoop, WithoutMenuArtAnEndedGameStartsTheStartLevelAgain)
{
    Start.bMenuArtLoaded = false;
    Start.bUseMenus = false;
    Levels = {End(ELevelEndKind::EndGame), End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 2u);
    EXPECT_EQ(Played[1].Level, "underground\\t1u1");
    EXPECT_EQ(MenuShown, 0);
}

// The host starts each level on the link before playing it with the link, so HostStarts holds the
// start level and cave\\t1c1; after EndGame the link is destroyed and the start level is played
// alone.
TEST_F(CampaignLoop, AHostSendsEachLevelAndDropsTheLinkAtTheEndOfTheGame)
{
    Start.bMenuArtLoaded = false;
    Start.bUseMenus = false;
    LinkRole = true;
    Levels = {End(ELevelEndKind::NextLevel, "cave\\t1c1"), End(ELevelEndKind::EndGame), End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HostStarts, (std::vector<std::string>{"underground\\t1u1", "cave\\t1c1"}));
    ASSERT_EQ(Played.size(), 3u);
    EXPECT_TRUE(Played[1].bWithLink);
    EXPECT_FALSE(Played[2].bWithLink) << "the start level again, without a link";
    EXPECT_EQ(Played[2].Level, "underground\\t1u1");
}

// The client plays the host's announced level, then the level NextLevel names without waiting;
// EndGame drops the link, clears the pump's link flag and shows the menu.
TEST_F(CampaignLoop, AClientPlaysTheHostsLevelsAndReturnsToTheMenuWhenTheGameEnds)
{
    LinkRole = false;
    Start.bUseMenus = false;
    HostLevels = {std::string("underground\\t1u1")};
    Levels = {End(ELevelEndKind::NextLevel, "cave\\t1c1"), End(ELevelEndKind::EndGame)};
    Menu = {{EMainMenuChoice::Exit}};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 2u);
    EXPECT_EQ(Played[1].Level, "cave\\t1c1") << "the pending level, without waiting";
    EXPECT_FALSE(LinkRole.has_value());
    EXPECT_EQ(MenuShown, 1);
    EXPECT_FALSE(PumpState.bCoopLinkOpen);
}

// A client whose wait yields no level plays nothing and, without menu art, ends with status 0.
TEST_F(CampaignLoop, AClientWhoseHostIsGoneEndsWithoutMenus)
{
    LinkRole = false;
    Start.bMenuArtLoaded = false;
    Start.bUseMenus = false;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Played.empty());
}

// A co-op pick with a saved session plays that session without a briefing and leaves the pump's
// link flag set; with an empty session it starts a new game at the start level with a briefing.
TEST_F(CampaignLoop, ACoopLinkFromTheMenuHostsTheSessionOrANewGame)
{
    Menu = {{EMainMenuChoice::CoopLinked, Session("cave\\t1c2")}};
    Levels = {End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].Level, "cave\\t1c2");
    EXPECT_EQ(Played[0].SessionLevel, "cave\\t1c2");
    EXPECT_FALSE(Played[0].bBriefing);
    EXPECT_TRUE(PumpState.bCoopLinkOpen);

    Played.clear();
    // Clearing the role lets the second co-op pick make this player host again.
    LinkRole.reset();
    Menu = {{EMainMenuChoice::CoopLinked, FSession{}}};
    Levels = {End(ELevelEndKind::Quit)};
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(Played.size(), 1u);
    EXPECT_EQ(Played[0].Level, "underground\\t1u1");
    EXPECT_TRUE(Played[0].bBriefing);
}
} // namespace
