// A client's level under whatever its host sends: damaged values are
// skipped entry by entry, positions are held to the level, unknown classes
// and indices are left out, and random snapshots never break the level.

#include "CoopGameFixture.h"

#include "Coop/Messages/CoopMessages.h"
#include "Flow/Level/Coop/CoopClientApply.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/Coop/CoopSetUp.h"

#include <limits>
#include <random>

using LevelTest::FLevelRun;

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A client's copy of the first level, with its own craft as player 1.
struct FClientLevel
{
    FLevelRun Run{FLevelRun::Level(0)};

    FClientLevel()
    {
        SetUpCoopPlayers(*Run.State, nullptr, nullptr);
        Run.State->Coop.bClient = true;
        Run.Local().PlayerNumber = 1;
    }

    FLevelState& State() { return *Run.State; }
};

FCoopSnapshotPlayer EntryFor(uint8_t Number, FVector2 At)
{
    FCoopSnapshotPlayer Entry;
    Entry.Craft.PlayerNumber = Number;
    Entry.Craft.X = At.X;
    Entry.Craft.Y = At.Y;
    Entry.Name = "P" + std::to_string(Number);
    Entry.Energy = Entry.EnergyMax = 100.0f;
    return Entry;
}
} // namespace

TEST(CoopClientApply, PlayerEntriesAreCheckedOneByOne)
{
    FClientLevel Client;
    FLevelState& State = Client.State();
    const FVector2 Own = State.Local().Motion->Position;
    FCoopSnapshot Snapshot;
    Snapshot.Players.push_back(EntryFor(0, {300.0f, 200.0f}));
    Snapshot.Players.push_back(EntryFor(2, {NaN, 200.0f}));
    FCoopSnapshotPlayer Mine = EntryFor(1, {1.0e9f, -5.0f});
    Mine.Energy = 40.0f;
    Snapshot.Players.push_back(Mine);
    ApplySnapshot(State, Snapshot);

    // The host's craft appears; the NaN entry adds nothing.
    FLevelPlayer* Host = FindPlayerByNumber(State.Players, 0);
    ASSERT_NE(Host, nullptr);
    EXPECT_TRUE(Host->bRemote);
    EXPECT_EQ(Host->Motion->Position, (FVector2{300.0f, 200.0f}));
    EXPECT_EQ(FindPlayerByNumber(State.Players, 2), nullptr);
    // The own craft takes the host's figures but stays where it flies.
    EXPECT_EQ(State.Local().State.Energy, 40.0f);
    EXPECT_EQ(State.Local().Motion->Position, Own);
    EXPECT_FLOAT_EQ(State.StrengthFactor, 1.6f);

    // A new life from the host moves the own craft, held to the level.
    Mine.Craft.LifeSerial = 1;
    Snapshot.Players.back() = Mine;
    ApplySnapshot(State, Snapshot);
    EXPECT_EQ(State.Local().Motion->Position, (FVector2{static_cast<float>(State.Level.Width), 0.0f}));
    EXPECT_EQ(State.Local().Motion->Inertia, FVector2{});
    EXPECT_EQ(State.Local().LifeSerial, 1u);

    // A snapshot without the host's craft removes it.
    Snapshot.Players.erase(Snapshot.Players.begin());
    ApplySnapshot(State, Snapshot);
    EXPECT_EQ(FindPlayerByNumber(State.Players, 0), nullptr);
    EXPECT_TRUE(State.Level.PlacedObjects[*Host->PlacedIndex].bRemoved);
    EXPECT_FLOAT_EQ(State.StrengthFactor, 1.0f);
}

TEST(CoopClientApply, UnknownClassesIndicesAndValuesAreSkipped)
{
    FClientLevel Client;
    FLevelState& State = Client.State();
    const size_t Fresh = State.Level.PlacedObjects.size();
    const uint32_t HostIndex = static_cast<uint32_t>(Fresh + 5);
    const std::vector<FCoopSpawn> Spawns{{HostIndex, "no-such-class", 10.0f, 10.0f},
                                         {HostIndex + 1, "roller", NaN, 10.0f},
                                         {HostIndex + 2, "roller", -50.0f, 1.0e12f}};
    ApplyHostSpawns(State, Spawns);
    EXPECT_FALSE(TranslateHostIndex(State, HostIndex));
    EXPECT_FALSE(TranslateHostIndex(State, HostIndex + 1));
    ASSERT_TRUE(TranslateHostIndex(State, HostIndex + 2));
    const FPlacedObject& Roller = State.Level.PlacedObjects[*TranslateHostIndex(State, HostIndex + 2)];
    EXPECT_EQ(Roller.X, 0.0f);
    EXPECT_EQ(Roller.Y, static_cast<float>(State.Level.Height));
    // The same spawn again changes nothing.
    ApplyHostSpawns(State, Spawns);
    EXPECT_EQ(State.Level.PlacedObjects.size(), Fresh + 1);

    FCoopSnapshot Snapshot;
    Snapshot.Objects.push_back({HostIndex, 5.0f, 5.0f});
    Snapshot.Objects.push_back({0xFFFFFFFF, 5.0f, 5.0f});
    const FObject& First = State.Objects.front();
    const FVector2 Before = First.Motion.Position;
    Snapshot.Objects.push_back({static_cast<uint32_t>(First.PlacedIndex), NaN, 5.0f});
    Snapshot.Removed.assign(Fresh + 4000, true);
    Snapshot.Removed[First.PlacedIndex] = false;
    ApplySnapshot(State, Snapshot);
    EXPECT_EQ(State.Objects.front().Motion.Position, Before);
    EXPECT_EQ(State.Level.PlacedObjects.size(), Fresh + 1);
    // The own craft's placed object is never removed by the host.
    EXPECT_FALSE(State.Local().PlacedObject().bRemoved);
}

TEST(CoopClientApply, RandomSnapshotsAndSpawnsNeverBreakTheLevel)
{
    FClientLevel Client;
    FLevelState& State = Client.State();
    const CoopTest::FScopedClientFlag Flag(true);
    std::mt19937 Random(7);
    // Valid messages with random fields, then bytes flipped in them.
    FCoopSnapshot Model;
    Model.Players = {EntryFor(0, {100.0f, 100.0f}), EntryFor(3, {200.0f, 100.0f})};
    Model.Players[0].Ammo = {1.0f, 2.0f};
    Model.Objects.push_back({3, 10.0f, 10.0f});
    Model.Removed.assign(40, false);
    Model.OnlyBase.assign(40, true);
    Model.LiftRiders = {{5, 0xFF}};
    const FCoopBytes Valid = WriteSnapshot(Model);
    const FCoopBytes Spawns = WriteSpawns(std::vector<FCoopSpawn>{{900, "roller", 1.0f, 2.0f}});
    for (int Round = 0; Round < 3000; ++Round)
    {
        FCoopBytes Bytes = Round % 2 == 0 ? Valid : Spawns;
        for (int Flip = 0; Flip < 1 + Round % 8; ++Flip)
        {
            Bytes[1 + Random() % (Bytes.size() - 1)] = static_cast<uint8_t>(Random());
        }
        FNetReader Reader(Bytes.data() + 1, Bytes.size() - 1);
        if (Round % 2 == 0)
        {
            if (std::optional<FCoopSnapshot> Snapshot = ReadSnapshot(Reader))
            {
                ApplySnapshot(State, *Snapshot);
            }
        }
        else if (std::optional<std::vector<FCoopSpawn>> Read = ReadSpawns(Reader))
        {
            ApplyHostSpawns(State, *Read);
        }
        StepLevel(State, 16);
    }
    EXPECT_TRUE(State.Local().IsActive());
    EXPECT_LE(State.Players.size(), 260u);
}
