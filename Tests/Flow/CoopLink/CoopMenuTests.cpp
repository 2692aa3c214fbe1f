// The co-op pages walked as a player walks them: keys and typed text through
// the scripted input back end, the game's menu host and a recording
// renderer, with real links over loopback behind them.

#include "Core/Random.h"
#include "Flow/Clock/FrameClock.h"
#include "Flow/CoopLink/CoopJoinWait.h"
#include "Flow/CoopLink/CoopMenuFlows.h"
#include "Flow/Input/InputState.h"
#include "Flow/Menus/GameMenuHost.h"
#include "Flow/Window/EventPump.h"
#include "FrontEnd/Menus/CoopMenus.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/Settings.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// Menu art is loaded once from the demo game's archive and shared by every test; a missing archive
// throws.
const FMenuArt& Art()
{
    static const FMenuArt Loaded = []
    {
        FResourceArchive Archive;
        if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
        {
            throw std::runtime_error("no demo archive");
        }
        return LoadMenuArt(Archive).value();
    }();
    return Loaded;
}

// Polls each link every millisecond until bDone holds or three seconds pass; the result is the
// last check, so a success just at the deadline still counts.
bool PollUntil(const std::vector<FCoopLink*>& Links, const std::function<bool()>& bDone)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < Deadline && !bDone())
    {
        for (FCoopLink* Link : Links)
        {
            Link->Poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bDone();
}

// Fixture that walks the co-op pages: every polled frame advances a driven clock by 16 ms and
// serves the other links before input is read, and the menu host and renderer are built once with
// the demo art.
class CoopMenuWalk : public ::testing::Test
{
protected:
    FScopedInputState KeepInputState;
    FScopedPumpState KeepPumpState;
    // Starts at one second; each polled frame adds 16 ms.
    int64_t SteadyNs = 1'000'000'000;
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FScriptedInput Script;
    FRenderer Renderer;
    FMenuSheets Sheets;
    FRandom Random;
    FSettings Settings;
    // CoopLastTypedAddress is shared by all tests; the destructor puts the saved value back so a
    // typed address does not reach the next test.
    std::string SavedAddress = CoopLastTypedAddress;
    // Links served between frames, as the other machines would.
    std::vector<FCoopLink*> Others;
    FMenuHost Host;
    // Frames polled so far; past 3000 the window is asked to close.
    int Polls = 0;

    CoopMenuWalk()
    {
        Script.Backend().FixedFramePeriodMs = 16;
        const auto Poll = Script.Backend().PollEvents;
        // The scripted poll is wrapped so a frame moves the clock, serves the other links and
        // gives loopback traffic time to arrive before the frame's input is read.
        Script.Backend().PollEvents = [this, Poll](FPolledEvents& Out)
        {
            SteadyNs += 16'000'000;
            for (FCoopLink* Link : Others)
            {
                Link->Poll();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            // A page that never ends fails the test instead of hanging it.
            if (++Polls > 3000)
            {
                Script.State().Window.bShouldClose = true;
            }
            Poll(Out);
        };
        Renderer.StartRecording();
        Sheets = MakeMenuSheets(Renderer, Art());
        Settings.SessionName = "Zoe";
        Host = MakeGameMenuHost(Script.Backend());
    }

    ~CoopMenuWalk() override { CoopLastTypedAddress = SavedAddress; }

    // Points at a row of the page and clicks it. The window is 1280 x 960:
    // two window units a virtual pixel.
    void Choose(const FMenu& Menu, uint64_t Item)
    {
        const FMenuCursor At = RowCentre(Menu, Item);
        // A virtual pixel spans two window units, so adding 1 aims at the centre of the row's
        // pixel.
        Script.QueueFrame([At](FScriptedInputState& State) { State.Cursor = {At.X * 2.0 + 1, At.Y * 2.0 + 1}; });
        Script.QueueIdleFrames(2);
        Script.QueueMouseClick(GLFW_MOUSE_BUTTON_LEFT);
        Script.QueueIdleFrames(3);
    }

    // Both ports are 0 so the system picks free ones; the tests that host read the real port back
    // with BoundPort.
    FCoopMenuContext Context()
    {
        return {FDialogContext{Host, Renderer, Art(), Sheets, Random},
                Settings,
                {},
                {.Port = 0, .LanPort = 0},
                "127.0.0.1",
                1};
    }
};

// Join, Back on the join page, then Back on the entry page gives no link, no session, no hosting
// text and a cleared link flag; frames left over show the pages ended on Back.
TEST_F(CoopMenuWalk, JoinThenBackTwiceGivesNoLinkAndStopsKeepingTheGameRunning)
{
    Choose(MakeCoopEntryMenu(), CoopEntryJoin);
    Choose(MakeCoopJoinMenu(), CoopJoinBack);
    Choose(MakeCoopEntryMenu(), CoopEntryBack);
    std::optional<FSession> Session;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunCoopJoin(Context(), Session), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("hosting"), std::string::npos);
    EXPECT_FALSE(PumpState.bCoopLinkOpen);
    EXPECT_FALSE(Session.has_value());
    EXPECT_GT(Script.FramesLeft(), 0u) << "the pages ended by Back, not by the window closing";
}

// Start Game on a lobby that could host hands out a host link whose first player has the settings'
// session name.
TEST_F(CoopMenuWalk, TheLobbyHostsAndStartGameHandsOutTheLink)
{
    Choose(MakeCoopLobbyMenu(true), CoopLobbyStart);
    std::optional<FSession> Session;
    std::unique_ptr<FCoopLink> Link = RunCoopLobby(Context(), Session);
    ASSERT_NE(Link, nullptr);
    EXPECT_TRUE(Link->IsHost());
    EXPECT_EQ(Link->GetPlayers().front().Name, "Zoe");
    EXPECT_FALSE(Session.has_value());
}

// With real loopback links the host is on row 2 and joiners follow in join order with their help,
// then a blank row; after one joiner leaves, the later ones move up and the freed row is cleared.
TEST(CoopLobbyRoster, JoinersAppearUnderTheHostAndMoveUpWhenOneLeaves)
{
    std::unique_ptr<FCoopLink> HostLink = FCoopLink::Host("Hosta", {.Port = 0, .LanPort = 0});
    ASSERT_TRUE(HostLink);
    std::unique_ptr<FCoopLink> Ann = FCoopLink::Join("127.0.0.1", HostLink->BoundPort(), "Ann");
    std::unique_ptr<FCoopLink> Bob = FCoopLink::Join("127.0.0.1", HostLink->BoundPort(), "Bob");
    ASSERT_TRUE(PollUntil({HostLink.get(), Ann.get(), Bob.get()}, [&] { return Ann->bJoined && Bob->bJoined; }));
    FMenu Lobby = MakeCoopLobbyMenu(true);
    UpdateLobbyRoster(HostLink.get(), Lobby);
    EXPECT_EQ(Lobby.Items[2].Text, "Hosta");
    EXPECT_EQ(Lobby.Items[2].Help, "Hosting.");
    EXPECT_EQ(Lobby.Items[3].Text, "Ann");
    EXPECT_EQ(Lobby.Items[3].Help, "Joined.");
    EXPECT_EQ(Lobby.Items[4].Text, "Bob");
    EXPECT_EQ(Lobby.Items[5].Text, "");

    Ann.reset();
    // Destroying Ann's link makes the host drop her once it has polled, leaving two players.
    ASSERT_TRUE(PollUntil({HostLink.get(), Bob.get()}, [&] { return HostLink->GetPlayers().size() == 2; }));
    UpdateLobbyRoster(HostLink.get(), Lobby);
    EXPECT_EQ(Lobby.Items[3].Text, "Bob");
    EXPECT_EQ(Lobby.Items[4].Text, "");
    EXPECT_EQ(Lobby.Items[4].Help, "");
}

// A lobby that could not host offers only Back, on row 0 with the reason as help and on row 6,
// with row 1 blank.
TEST(CoopLobbyRoster, AFailedHostLeavesOnlyTheWayBack)
{
    const FMenu Lobby = MakeCoopLobbyMenu(false);
    EXPECT_EQ(Lobby.Items[0].Text, "Back");
    EXPECT_EQ(Lobby.Items[0].Help, "Cannot host on this port.");
    EXPECT_EQ(Lobby.Items[1].Text, "");
    EXPECT_EQ(Lobby.Items[6].Text, "Back");
}

// The join list shows at most four found games on rows 0 to 3, then the address line on row 5 with
// either its default help or the given error.
TEST(CoopJoinList, TheFirstFourGamesTheAddressLineAndItsHelp)
{
    FMenu Join = MakeCoopJoinMenu();
    FillJoinList(Join, {}, "", "");
    EXPECT_EQ(Join.Items[0].Text, "Looking for games ...");
    EXPECT_EQ(Join.Items[1].Text, "");
    EXPECT_EQ(Join.Items[5].Text, "Address : ");
    EXPECT_EQ(Join.Items[5].Help, "Type the host's address, as 192.168.1.20.");

    const std::vector<FFoundGameLine> Five{
        {"10.0.0.1", "A"}, {"10.0.0.2", "B"}, {"10.0.0.3", "C"}, {"10.0.0.4", "D"}, {"10.0.0.5", "E"}};
    FillJoinList(Join, Five, "host:1234", "The game is full.");
    EXPECT_EQ(Join.Items[0].Text, "Game of A");
    EXPECT_EQ(Join.Items[0].Help, "10.0.0.1");
    EXPECT_EQ(Join.Items[3].Text, "Game of D");
    EXPECT_EQ(Join.Items[4].Text, "");
    EXPECT_EQ(Join.Items[5].Text, "Address : host:1234");
    EXPECT_EQ(Join.Items[5].Help, "The game is full.");
    // With an address and an error filled in, focus starts on the address row.
    EXPECT_EQ(Join.InitialFocus, 5u);
}

// The host has started cave\\t1c1 before the client joins, so the new link already holds it as
// pending and the join returns at once; the typed address is remembered.
TEST_F(CoopMenuWalk, ATypedAddressJoinsAHostAlreadyPlayingAndTheWaitEndsAtOnce)
{
    std::unique_ptr<FCoopLink> HostLink = FCoopLink::Host("Hosta", {.Port = 0, .LanPort = 0});
    ASSERT_TRUE(HostLink);
    HostLink->StartLevel("cave\\t1c1", std::nullopt);
    Others.push_back(HostLink.get());
    const std::string Address = "127.0.0.1:" + std::to_string(HostLink->BoundPort());

    Choose(MakeCoopEntryMenu(), CoopEntryJoin);
    Choose(MakeCoopJoinMenu(), CoopJoinAddress);
    const std::u32string Typed(Address.begin(), Address.end());
    // The address is plain ASCII, so widening it char by char gives the same text as UTF-32.
    Script.QueueFrame([Typed](FScriptedInputState& State) { State.Pending.Characters += Typed; });
    Script.QueueKeyTap(GLFW_KEY_ENTER);
    // Enough idle frames for the loopback join to finish before the script runs out.
    Script.QueueIdleFrames(400);
    std::optional<FSession> Session;
    std::unique_ptr<FCoopLink> Link = RunCoopJoin(Context(), Session);
    ASSERT_NE(Link, nullptr);
    EXPECT_TRUE(Link->bJoined);
    EXPECT_TRUE(Link->HasPendingLevel());
    EXPECT_EQ(Link->TakeLevelStart(), "cave\\t1c1");
    EXPECT_EQ(CoopLastTypedAddress, Address);
    EXPECT_TRUE(PumpState.bCoopLinkOpen);
}

TEST_F(CoopMenuWalk, EscapeOnTheWaitScreenCancelsAndTheAddressStays)
{
    // Nobody listens on port 1: the wait shows "Joining ..." until Escape.
    CoopLastTypedAddress = "127.0.0.1:1";
    Choose(MakeCoopEntryMenu(), CoopEntryJoin);
    Choose(MakeCoopJoinMenu(), CoopJoinAddress);
    // The text stays as it was: Enter accepts it unchanged.
    Script.QueueKeyTap(GLFW_KEY_ENTER);
    // A few frames on the wait screen before Escape cancels it.
    Script.QueueIdleFrames(10);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(5);
    // The cancel leads back to the join page, so two Backs leave the co-op pages.
    Choose(MakeCoopJoinMenu(), CoopJoinBack);
    Choose(MakeCoopEntryMenu(), CoopEntryBack);
    std::optional<FSession> Session;
    EXPECT_EQ(RunCoopJoin(Context(), Session), nullptr);
    EXPECT_EQ(CoopLastTypedAddress, "127.0.0.1:1");
    EXPECT_GT(Script.FramesLeft(), 0u);
}

// The host starts its next level only on the 20th polled frame, so the wait has to run and draw
// frames before it returns that level.
TEST_F(CoopMenuWalk, AClientBetweenLevelsWaitsForTheHostsNextLevel)
{
    std::unique_ptr<FCoopLink> HostLink = FCoopLink::Host("Hosta", {.Port = 0, .LanPort = 0});
    ASSERT_TRUE(HostLink);
    std::unique_ptr<FCoopLink> Client = FCoopLink::Join("127.0.0.1", HostLink->BoundPort(), "Zoe");
    ASSERT_TRUE(PollUntil({HostLink.get(), Client.get()}, [&] { return Client->bJoined; }));
    Others.push_back(HostLink.get());
    int Frames = 0;
    const auto Poll = Script.Backend().PollEvents;
    // HostLink is captured by reference; it lives until the end of the test.
    Script.Backend().PollEvents = [&, Poll](FPolledEvents& Out)
    {
        if (++Frames == 20)
        {
            HostLink->StartLevel("cave\\t1c2", std::nullopt);
        }
        Poll(Out);
    };
    Script.QueueIdleFrames(400);
    EXPECT_EQ(WaitForHostLevel(Host, Renderer, *Client, [] {}), "cave\\t1c2");
    EXPECT_GE(Frames, 20);
    EXPECT_FALSE(Renderer.GetRecordedFrames().empty());
}
} // namespace
