#pragma once

// A co-op game in one process: a host and up to three clients, each with its
// own link over loopback and its own copy of a level of the synthetic game
// folder, stepped frame by frame on a driven game clock.

#include "../LevelFixture.h"

#include "Coop/Session/CoopLink.h"
#include "Flow/Level/Coop/CoopHooks.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Services/ProcessGlobals.h"
#include "Support/Clock/DrivenSteadyClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace CoopTest
{
using LevelTest::FLevelRun;

// Sets bCoopClient for one side's work and restores it.
class FScopedClientFlag
{
public:
    explicit FScopedClientFlag(bool bClient) : Saved(bCoopClient) { bCoopClient = bClient ? 1 : 0; }
    ~FScopedClientFlag() { bCoopClient = Saved; }
    FScopedClientFlag(const FScopedClientFlag&) = delete;
    FScopedClientFlag& operator=(const FScopedClientFlag&) = delete;

private:
    uint8_t Saved;
};

struct FSide
{
    std::string Name;
    std::unique_ptr<FCoopLink> Link;
    std::unique_ptr<FLevelRun> Run;
    // Unique per side: the session name is the player's name.
    std::unique_ptr<FSettings> Settings = std::make_unique<FSettings>();

    FLevelState& State() { return *Run->State; }
    bool IsClient() const { return Link && !Link->IsHost(); }
};

class FCoopGame
{
public:
    // Every frame is 16 ms of game clock.
    int64_t SteadyNs = 1'000'000'000;
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FSide Host;
    std::vector<FSide> Clients;

    explicit FCoopGame(size_t ClientCount)
    {
        Host.Name = "Hosta";
        Host.Link = FCoopLink::Host(Host.Name, {.Port = 0, .LanPort = 0});
        if (!Host.Link)
        {
            ADD_FAILURE() << "cannot host";
            return;
        }
        static const char* const Names[] = {"Ann", "Bob", "Cyd"};
        for (size_t I = 0; I < ClientCount; ++I)
        {
            FSide& Client = Clients.emplace_back();
            Client.Name = Names[I];
            Client.Link = FCoopLink::Join("127.0.0.1", Host.Link->BoundPort(), Client.Name);
            EXPECT_TRUE(PollUntil([&] { return Client.Link->bJoined; })) << Client.Name << " did not join";
        }
    }

    std::vector<FSide*> Sides()
    {
        std::vector<FSide*> All{&Host};
        for (FSide& Client : Clients)
        {
            All.push_back(&Client);
        }
        return All;
    }

    // Polls the links (no level yet) until the condition holds.
    bool PollUntil(const std::function<bool()>& bDone, int TimeoutMs = 3000)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (std::chrono::steady_clock::now() < Deadline)
        {
            for (FSide* Side : Sides())
            {
                if (Side->Link)
                {
                    Side->Link->Poll();
                }
            }
            if (bDone())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return bDone();
    }

    // The host announces the level; every client takes it and builds it.
    void StartLevel(size_t Index, const FCarriedPlayer* HostCarried = nullptr)
    {
        const std::string Path = LevelTest::LevelPath(Index);
        Host.Link->StartLevel(Path, std::nullopt);
        Host.Run = Build(Host, Index, HostCarried);
        for (FSide& Client : Clients)
        {
            std::optional<std::string> Taken;
            EXPECT_TRUE(PollUntil([&] { return (Taken = Client.Link->TakeLevelStart()).has_value(); }));
            EXPECT_EQ(Taken.value_or(""), Path);
            Client.Run = Build(Client, Index, nullptr);
        }
    }

    // A client that joins while the level runs: it gets the level that is
    // being played and builds it.
    FSide& JoinLate(std::string Name, size_t Index)
    {
        FSide& Client = Clients.emplace_back();
        Client.Name = std::move(Name);
        Client.Link = FCoopLink::Join("127.0.0.1", Host.Link->BoundPort(), Client.Name);
        std::optional<std::string> Taken;
        EXPECT_TRUE(FramesUntil(
            [&]
            {
                Client.Link->Poll();
                return (Taken = Client.Link->TakeLevelStart()).has_value();
            }));
        Client.Run = Build(Client, Index, nullptr);
        return Client;
    }

    // Every side builds the level its running level was told to go on to.
    void GoOnTo(size_t Index, const FCarriedPlayer* HostCarried)
    {
        Host.Run = Build(Host, Index, HostCarried);
        for (FSide& Client : Clients)
        {
            Client.Run = Build(Client, Index, nullptr);
        }
    }

    // One frame on every side that has a level, host first.
    void Frame()
    {
        SteadyNs += 16'000'000;
        for (FSide* Side : Sides())
        {
            if (Side->Run && Side->Run->State)
            {
                FScopedClientFlag Flag(Side->IsClient());
                StepLevel(Side->State(), 16);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }

    bool FramesUntil(const std::function<bool()>& bDone, int MaxFrames = 400)
    {
        for (int I = 0; I < MaxFrames; ++I)
        {
            if (bDone())
            {
                return true;
            }
            Frame();
        }
        return bDone();
    }

    void Frames(int Count)
    {
        for (int I = 0; I < Count; ++I)
        {
            Frame();
        }
    }

private:
    std::unique_ptr<FLevelRun> Build(FSide& Side, size_t Index, const FCarriedPlayer* Carried)
    {
        FScopedClientFlag Flag(Side.IsClient());
        FLevelSetUpInput Input = FLevelRun::Level(Index);
        Side.Settings->SessionName = Side.Name;
        Input.UserSettings = Side.Settings.get();
        Input.Carried = Carried;
        ApplyCoopLink(Input, Side.Link.get());
        auto Run = std::make_unique<FLevelRun>(std::move(Input));
        if (Run->State && !Side.IsClient())
        {
            DisarmEnemies(Run->State->Objects);
        }
        return Run;
    }

    // Enemies would shoot the crafts while the checks run; on the host they
    // stop firing and moving, and the clients follow the host.
    static void DisarmEnemies(std::vector<FObject>& Objects)
    {
        for (FObject& Object : Objects)
        {
            if (Object.IsEnemy())
            {
                Object.Turret.reset();
                Object.Mobile.reset();
                Object.Generator.reset();
            }
        }
    }
};

inline std::vector<uint8_t> ActiveNumbers(FLevelState& State)
{
    std::vector<uint8_t> Numbers;
    for (const FLevelPlayer& Player : State.Players)
    {
        if (Player.IsActive())
        {
            Numbers.push_back(Player.PlayerNumber);
        }
    }
    std::ranges::sort(Numbers);
    return Numbers;
}

inline void PlaceCraft(FLevelPlayer& Player, FVector2 Position)
{
    FMotionState& Motion = *Player.Motion;
    Motion.Position = Position;
    Motion.PrevPosition = Position;
    Motion.WorldPosition = ScreenToWorld(Position);
    Motion.Inertia = {};
    Motion.Thrust = 0.0f;
}

// Whether any message of the list, shown or queued, holds the text.
inline bool HasMessage(const FMessageList& List, std::string_view Text)
{
    for (const FMessageList::FSlot& Slot : List.Slots)
    {
        if (Slot.bUsed && Slot.Message.Text.find(Text) != std::string::npos)
        {
            return true;
        }
    }
    return std::ranges::any_of(List.Pending, [&](const FCoopPlayerMessage& Entry)
                               { return Entry.Message.Text.find(Text) != std::string::npos; });
}
} // namespace CoopTest
