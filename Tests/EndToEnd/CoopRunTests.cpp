// Two players on one machine: a game hosted with --host and joined with
// --join, each its own Talox process with its own window and user folder.

#include "GameProcess.h"
#include "MenuSteps.h"
#include "ScreenPictures.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"
#include "VirtualDisplay.h"
#include "WindowWaits.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::ExpectPictureSoon;
using EndToEnd::FGameProcess;
using EndToEnd::PictureHeight;
using EndToEnd::PictureWidth;
using EndToEnd::WaitFor;

constexpr const char* LevelOneLine = "underground\\t1u1: Level 1.1, ";
constexpr uint16_t CoopPort = 47210;

// A socket bound to the co-op port, or -1 when something holds the port.
int BindCoopPort()
{
    const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(CoopPort);
    Address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (Socket >= 0 && bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0)
    {
        close(Socket);
        return -1;
    }
    return Socket;
}

// A bound co-op port once nothing else on the machine holds it (another
// run of these tests); -1 when it stays taken.
int TakeCoopPort(std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    int Socket = BindCoopPort();
    while (Socket < 0 && std::chrono::steady_clock::now() < End)
    {
        std::this_thread::sleep_for(500ms);
        Socket = BindCoopPort();
    }
    return Socket;
}

// True once nothing else holds the co-op port, which a host could then take.
bool WaitForFreeCoopPort(std::chrono::seconds Limit)
{
    const int Socket = TakeCoopPort(Limit);
    if (Socket >= 0)
    {
        close(Socket);
    }
    return Socket >= 0;
}

size_t Count(const std::string& Text, const std::string& Part)
{
    size_t Found = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
    {
        ++Found;
    }
    return Found;
}

// The share of the pause box's place, 200 x 60 units around the centre of
// the view, that Now shows brighter than Before: the box is drawn lighter
// over whatever lies beneath.
double PauseBoxShare(const std::vector<uint8_t>& Before, const std::vector<uint8_t>& Now)
{
    const size_t Size = size_t(PictureWidth) * PictureHeight * 3;
    if (Before.size() != Size || Now.size() != Size)
    {
        return 0.0;
    }
    size_t Lighter = 0;
    size_t Looked = 0;
    for (int Y = 54; Y <= 66; ++Y)
    {
        for (int X = 57; X <= 102; ++X)
        {
            const size_t At = (size_t(Y) * PictureWidth + size_t(X)) * 3;
            const int Then = Before[At] + Before[At + 1] + Before[At + 2];
            const int Shown = Now[At] + Now[At + 1] + Now[At + 2];
            Lighter += Shown - Then > 60 ? 1 : 0;
            ++Looked;
        }
    }
    return double(Lighter) / double(Looked);
}

class CoopRun : public ::testing::Test
{
protected:
    Fixture::FTempFolder Scratch;
    std::filesystem::path Game = Scratch / "Game";
    std::optional<FGameProcess> Host;
    std::string HostWindow;
    // The joining player's screen, apart from the host's as on another
    // machine: on one screen the two windows would cover each other, and a
    // window brought forward shows what covered it until its game draws
    // again, which a page of the other player's game would pass for.
    std::optional<EndToEnd::FVirtualDisplay> ClientScreen;
    std::optional<FGameProcess> Client;
    std::string ClientWindow;

    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
        WriteDemoGameFolder(Game);
        ASSERT_TRUE(EndToEnd::CentrePointer());
    }

    // Starts the joining player's game on its own screen.
    void StartClient(const std::string& JoinAddress)
    {
        ClientScreen.emplace();
        ASSERT_FALSE(ClientScreen->Name().empty()) << "no X display for the joining player";
        const std::filesystem::path ClientFolder = PlayerFolder("Client");
        Client.emplace(ClientFolder, ClientFolder / "AppData", Arguments({"--join", JoinAddress}),
                       std::vector<std::string>(), ClientScreen->Name());
        ClientWindow = Client->WaitForWindow(60s);
        ASSERT_FALSE(ClientWindow.empty()) << Client->Error();
    }

    // Each player's output files and user folder apart from the other's.
    std::filesystem::path PlayerFolder(const char* Name) const
    {
        const std::filesystem::path Folder = Scratch / Name;
        std::filesystem::create_directories(Folder);
        return Folder;
    }

    std::vector<std::string> Arguments(std::initializer_list<std::string> Extra) const
    {
        std::vector<std::string> All{Game.string(), "--windowed", "--skipIntro", "--godMode"};
        All.insert(All.end(), Extra);
        return All;
    }

    // Starts the host on the co-op port. Another run of these tests on the
    // machine may take the port between the check and the start: a host that
    // could not open its network is started again.
    void StartHost()
    {
        const std::filesystem::path HostFolder = PlayerFolder("Host");
        for (int Attempt = 1;; ++Attempt)
        {
            ASSERT_TRUE(WaitForFreeCoopPort(180s)) << "the co-op port stays taken";
            Host.emplace(HostFolder, HostFolder / "AppData", Arguments({"--host"}));
            std::optional<int> Status;
            const auto Hosting = [&]
            {
                Status = Status ? Status : Host->Wait(0s);
                return Status || Host->Output().find("Co-op: hosting on UDP port 47210") != std::string::npos;
            };
            ASSERT_TRUE(WaitFor(Hosting, 60s)) << Host->Output() << Host->Error();
            if (!Status)
            {
                break;
            }
            ASSERT_NE(Host->Error().find("could not start its network"), std::string::npos) << Host->Error();
            ASSERT_LT(Attempt, 5) << Host->Error();
        }
        HostWindow = Host->WaitForWindow(60s);
        ASSERT_FALSE(HostWindow.empty()) << Host->Error();
        ASSERT_TRUE(Host->WaitForOutput(LevelOneLine, 60s)) << Host->Output() << Host->Error();
    }

    // The host starts level 1 at once; the joining player is sent the same
    // level and the host takes it in as player 1.
    void StartBoth(const std::string& JoinAddress)
    {
        ASSERT_NO_FATAL_FAILURE(StartHost());
        ASSERT_NO_FATAL_FAILURE(StartClient(JoinAddress));
        ASSERT_TRUE(Client->WaitForOutput(LevelOneLine, 60s)) << Client->Output() << Client->Error() << "\nHost:\n"
                                                              << Host->Output() << Host->Error();
        ASSERT_TRUE(Host->WaitForOutput(" joined as player 1", 30s)) << Host->Output();
        // The level in both windows, past the client level's loading and
        // fade-in, so that what follows acts on the running level: the
        // pictures hold both crafts, but the enemies' moves need a tolerance
        // that a craft fits in, and the host has told of the joined player.
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(*Host, HostWindow, "CoopHostLevel", 0.12, 60s));
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(*Client, ClientWindow, "CoopClientLevel", 0.12, 60s));
    }

    // A line of the pause page, and the first answer of its question once
    // the question shows.
    static void ChooseFromPauseMenu(FGameProcess& Process, const std::string& Window, const char* PausePicture,
                                    int Line, const char* QuestionPicture)
    {
        ASSERT_NO_FATAL_FAILURE(EndToEnd::OpenPauseMenu(Process, Window, PausePicture));
        ASSERT_TRUE(Process.Click(Window, 300, Line));
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, QuestionPicture, EndToEnd::MenuPageShare, 30s));
        ASSERT_TRUE(Process.Click(Window, 320, 116));
    }

    // "End Game", then "Yes" to "End this Game ?".
    static void EndGameFromPauseMenu(FGameProcess& Process, const std::string& Window, const char* PausePicture)
    {
        ChooseFromPauseMenu(Process, Window, PausePicture, 220, "EndGameQuestion");
    }

    // On the main menu, waited for by its picture with the pointer on "Exit",
    // the game is left through the question.
    static void ExitFromMainMenu(FGameProcess& Process, const std::string& Window)
    {
        ASSERT_TRUE(Process.Point(Window, 300, 300));
        ASSERT_NO_FATAL_FAILURE(ExpectPictureSoon(Process, Window, "CoopMainMenu", EndToEnd::MenuPageShare, 60s));
        ASSERT_NO_FATAL_FAILURE(EndToEnd::ExitThroughQuestion(Process, Window));
    }
};

// Both players see the level with both crafts. The host ends the game from
// its pause menu: its level ends although it steps on behind the menu, the
// client follows back to its own menu, and both leave the game cleanly.
TEST_F(CoopRun, TheHostEndsTheGameFromItsPauseMenuAndBothPlayersLeaveCleanly)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth("127.0.0.1:47210"));
    EXPECT_NE(Client->Output().find("Co-op: joining 127.0.0.1:47210"), std::string::npos) << Client->Output();

    ASSERT_NO_FATAL_FAILURE(EndGameFromPauseMenu(*Host, HostWindow, "PauseMenu"));
    ASSERT_TRUE(Client->WaitForOutput("Co-op: the host is gone", 60s)) << Client->Output() << Host->Output();
    ASSERT_NO_FATAL_FAILURE(ExitFromMainMenu(*Host, HostWindow));
    ASSERT_NO_FATAL_FAILURE(ExitFromMainMenu(*Client, ClientWindow));
}

// The host retries the level: it starts again from the host's saved start,
// and the client, sent the host's session with the level, follows into the
// same restart and keeps that session as its co-op copy.
TEST_F(CoopRun, TheClientFollowsTheHostIntoARetriedLevel)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(ChooseFromPauseMenu(*Host, HostWindow, "PauseMenu", 160, "CoopRetryQuestion"));
    const auto Restarted = [](const FGameProcess& Process) { return Count(Process.Output(), LevelOneLine) == 2; };
    ASSERT_TRUE(WaitFor([&] { return Restarted(*Host) && Restarted(*Client); }, 60s))
        << Host->Output() << Client->Output();
    const std::filesystem::path CoopSlot = Scratch / "Client" / "AppData" / "OpenTalox" / "Coop" / "default";
    std::ifstream Header(CoopSlot / "last.txt");
    const std::string HeaderText{std::istreambuf_iterator<char>(Header), std::istreambuf_iterator<char>()};
    EXPECT_NE(HeaderText.find("\nLevel 1.1\n"), std::string::npos) << HeaderText;
    EXPECT_TRUE(std::filesystem::exists(CoopSlot / "underground-t1u1.3do"));
    ExpectPictureSoon(*Client, ClientWindow, "CoopClientLevel", 0.12, 60s);
    EXPECT_FALSE(Client->Wait(0s)) << "the client's game ended";
}

// The port of --join is the one the client calls: nobody answers there, the
// client gives up on its own and returns to its menu; the host on the
// default port never hears from it.
TEST_F(CoopRun, AClientCallingAPortWithoutAGameReturnsToItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(StartHost());
    ASSERT_NO_FATAL_FAILURE(StartClient("127.0.0.1:47299"));
    ASSERT_TRUE(Client->WaitForOutput("Co-op: the host is gone", 120s)) << Client->Output();
    EXPECT_NE(Client->Output().find("Co-op: joining 127.0.0.1:47299"), std::string::npos) << Client->Output();
    EXPECT_EQ(Client->Output().find(LevelOneLine), std::string::npos) << Client->Output();
    EXPECT_EQ(Host->Output().find(" joined as player"), std::string::npos) << Host->Output();
    ASSERT_NO_FATAL_FAILURE(ExitFromMainMenu(*Client, ClientWindow));
}

// The joining player ends its game from its own pause menu (which offers no
// retry) while the host's pause menu is up: the host's level goes on behind
// its menu and hears that the player left, and the host plays on.
TEST_F(CoopRun, TheJoiningPlayerLeavesWhileTheHostIsPausedAndTheHostPlaysOn)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth("127.0.0.1"));
    ASSERT_NO_FATAL_FAILURE(EndToEnd::OpenPauseMenu(*Host, HostWindow, "PauseMenu"));
    ASSERT_NO_FATAL_FAILURE(EndGameFromPauseMenu(*Client, ClientWindow, "CoopClientPause"));
    ASSERT_TRUE(Host->WaitForOutput("Co-op: player 1 left", 60s)) << Host->Output() << Client->Output();
    ASSERT_NO_FATAL_FAILURE(ExitFromMainMenu(*Client, ClientWindow));
    EXPECT_EQ(Client->Output().find("Co-op: the host is gone"), std::string::npos) << Client->Output();
    EXPECT_FALSE(Host->Wait(2s)) << "the host's game ended with its partner's";
}

// A co-op game that cannot start ends before it plays, with status 1 and
// the reason: hosting and joining at once, or a port that something else
// holds.
TEST_F(CoopRun, ACoopGameThatCannotStartSaysWhyAndEnds)
{
    const std::filesystem::path Folder = PlayerFolder("Host");
    FGameProcess Both(Folder, Folder / "AppData", Arguments({"--host", "--join", "127.0.0.1"}));
    EXPECT_EQ(Both.Wait(120s), 1);
    EXPECT_NE(Both.Error().find("--host and --join do not go together."), std::string::npos) << Both.Error();

    const int Taken = TakeCoopPort(180s);
    ASSERT_GE(Taken, 0) << "the co-op port stays taken";
    FGameProcess Blocked(Folder, Folder / "AppData", Arguments({"--host"}));
    EXPECT_EQ(Blocked.Wait(120s), 1);
    close(Taken);
    EXPECT_NE(Blocked.Error().find("The co-op game could not start its network."), std::string::npos)
        << Blocked.Error();
    EXPECT_EQ(Blocked.Output().find(LevelOneLine), std::string::npos) << Blocked.Output();
}

// The joining player's Pause key asks the host, whose pause holds both
// games: the pause picture comes up in both windows, and the same key lifts
// it again in both.
TEST_F(CoopRun, TheJoiningPlayersPauseKeyPausesTheHost)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth("127.0.0.1"));
    const std::vector<uint8_t> HostPlaying = Host->Picture(HostWindow, PictureWidth, PictureHeight);
    const std::vector<uint8_t> ClientPlaying = Client->Picture(ClientWindow, PictureWidth, PictureHeight);
    ASSERT_FALSE(HostPlaying.empty());
    ASSERT_FALSE(ClientPlaying.empty());
    const auto Shows =
        [](FGameProcess& Process, const std::string& Window, const std::vector<uint8_t>& Playing, bool bPaused)
    {
        const auto IsShown = [&](const std::vector<uint8_t>& Rgb)
        { return bPaused ? PauseBoxShare(Playing, Rgb) >= 0.8 : PauseBoxShare(Playing, Rgb) <= 0.1; };
        return IsShown(Process.WaitForPicture(Window, PictureWidth, PictureHeight, IsShown, 60s));
    };
    ASSERT_TRUE(Client->Tap(ClientWindow, "p"));
    EXPECT_TRUE(Shows(*Host, HostWindow, HostPlaying, true)) << "the host did not pause";
    EXPECT_TRUE(Shows(*Client, ClientWindow, ClientPlaying, true)) << "the host's pause did not reach the client";
    ASSERT_TRUE(Client->Tap(ClientWindow, "p"));
    EXPECT_TRUE(Shows(*Host, HostWindow, HostPlaying, false)) << "the host stayed paused";
    EXPECT_TRUE(Shows(*Client, ClientWindow, ClientPlaying, false)) << "the client stayed paused";
}

// When the host vanishes (its process killed, as a crash or a pulled cable
// would), the joining player is told and returns to its menu.
TEST_F(CoopRun, TheJoiningPlayerHearsWhenTheHostIsGone)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth("127.0.0.1"));
    Host.reset();
    ASSERT_TRUE(Client->WaitForOutput("Co-op: the host is gone", 60s)) << Client->Output();
    ASSERT_NO_FATAL_FAILURE(ExitFromMainMenu(*Client, ClientWindow));
}
} // namespace
