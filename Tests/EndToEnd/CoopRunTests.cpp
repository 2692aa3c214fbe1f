// Two players on one machine: a game hosted with --host and joined with
// --join, each its own Talox process with its own window and user folder.

#include "GameProcess.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using EndToEnd::FGameProcess;

constexpr const char* LevelOneLine = "underground\\t1u1: Level 1.1, ";

class CoopRun : public ::testing::Test
{
protected:
    Fixture::FTempFolder Scratch;
    std::filesystem::path Game = Scratch / "Game";

    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
        WriteDemoGameFolder(Game);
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
};

// The host starts level 1 at once; the joining player is sent the same
// level. When the host vanishes (its process killed, as a crash or a pulled
// cable would), the joining player is told.
TEST_F(CoopRun, TheJoiningPlayerReachesTheHostsLevelAndHearsWhenTheHostIsGone)
{
    const std::filesystem::path HostFolder = PlayerFolder("Host");
    std::optional<FGameProcess> Host(std::in_place, HostFolder, HostFolder / "AppData", Arguments({"--host"}));
    ASSERT_FALSE(Host->WaitForWindow(60s).empty()) << Host->Error();
    ASSERT_TRUE(Host->WaitForOutput(LevelOneLine, 60s)) << Host->Output() << Host->Error();

    const std::filesystem::path ClientFolder = PlayerFolder("Client");
    FGameProcess Client(ClientFolder, ClientFolder / "AppData", Arguments({"--join", "127.0.0.1"}));
    const std::string ClientWindow = Client.WaitForWindow(60s);
    ASSERT_FALSE(ClientWindow.empty()) << Client.Error();
    ASSERT_TRUE(Client.WaitForOutput(LevelOneLine, 60s)) << Client.Output() << Client.Error();
    EXPECT_TRUE(Host->WaitForOutput(" joined as player 1", 10s)) << Host->Output();

    Host.reset();
    ASSERT_TRUE(Client.WaitForOutput("Co-op: the host is gone", 60s)) << Client.Output();
}
} // namespace
