// Four players in one process over loopback, each with its own copy of the
// first synthetic level, played frame by frame as the game plays them.

#include "CoopGameFixture.h"

#include "Flow/Level/Coop/CoopBackground.h"
#include "Flow/Level/Coop/CoopClientApply.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"

#include <cmath>
#include <limits>

using namespace CoopTest;

namespace
{
const std::vector<uint8_t> AllFour{0, 1, 2, 3};

FLevelPlayer& PlayerOf(FSide& Side, uint8_t Number)
{
    FLevelPlayer* Player = FindPlayerByNumber(Side.State().Players, Number);
    EXPECT_NE(Player, nullptr) << Side.Name << " has no craft " << int{Number};
    return *Player;
}

bool Near(FVector2 A, FVector2 B, float Reach = 0.5f)
{
    return std::hypot(A.X - B.X, A.Y - B.Y) <= Reach;
}
} // namespace

TEST(CoopGame, EveryCraftAppearsOnEverySideAndFollowsItsPlayer)
{
    FCoopGame Game(3);
    Game.StartLevel(0);
    for (FSide* Side : Game.Sides())
    {
        EXPECT_EQ(ActiveNumbers(Side->State()), AllFour) << Side->Name;
        EXPECT_EQ(Side->State().Local().PlayerNumber, Side->Link->GetPlayerNumber());
    }
    // Each craft starts its number times 64 pixels right of the host's.
    const FVector2 HostStart = Game.Host.State().Local().Motion->Position;
    const FVector2 BobStart = Game.Clients[1].State().Local().Motion->Position;
    EXPECT_EQ(BobStart.X, HostStart.X + 128.0f);
    EXPECT_EQ(BobStart.Y, HostStart.Y);
    EXPECT_STREQ(PlayerOf(Game.Host, 2).Name.c_str(), "Bob");

    // Bob moves: the host and the other clients see his craft glide there.
    const FVector2 Target{BobStart.X + 40.0f, BobStart.Y + 20.0f};
    PlaceCraft(Game.Clients[1].State().Local(), Target);
    EXPECT_TRUE(Game.FramesUntil([&] { return Near(PlayerOf(Game.Host, 2).Motion->Position, Target); }));
    const FLevelPlayer& OnHost = PlayerOf(Game.Host, 2);
    const FSmoothedPosition& Glide = Game.Host.State().Coop.Smoothing.at(*OnHost.PlacedIndex);
    EXPECT_TRUE(Near(Glide.To, Target));
    EXPECT_LE(Glide.DurationMs, 250u);
    EXPECT_TRUE(Game.FramesUntil([&] { return Near(PlayerOf(Game.Clients[2], 2).Motion->Position, Target); }));
    EXPECT_TRUE(Near(PlayerOf(Game.Clients[0], 2).Motion->Position, Target));

    // Bob's fire reaches the host's copy of his craft.
    Game.Clients[1].State().Actions.bFire = true;
    EXPECT_TRUE(Game.FramesUntil([&] { return PlayerOf(Game.Host, 2).bRemoteFire; }));
}

TEST(CoopGame, TheHostsSpawnsAndDeathsReachEveryClient)
{
    FCoopGame Game(2);
    Game.StartLevel(0);
    FLevelState& Host = Game.Host.State();
    const std::optional<size_t> Born = SpawnPlacedObject(Host.Level, "roller", 600.0f, 300.0f);
    ASSERT_TRUE(Born);
    Host.Objects.push_back(BuildObject(Host.Level, *Born).value());
    Host.World->NewPlacedObjects.push_back(*Born);
    for (FSide& Client : Game.Clients)
    {
        ASSERT_TRUE(Game.FramesUntil([&] { return TranslateHostIndex(Client.State(), *Born).has_value(); }));
        const uint64_t Here = *TranslateHostIndex(Client.State(), *Born);
        EXPECT_EQ(Client.State().Level.PlacedObjects[Here].ClassName, "roller");
        EXPECT_TRUE(
            std::ranges::any_of(Client.State().Objects, [&](const FObject& O) { return O.PlacedIndex == Here; }));
    }

    // The host destroys a placed enemy and the spawned roller: both go on
    // every client.
    const std::optional<size_t> Cop = Game.Host.Run->FindPlaced("cop");
    ASSERT_TRUE(Cop);
    for (FObject& Object : Host.Objects)
    {
        if (Object.PlacedIndex == *Cop || Object.PlacedIndex == *Born)
        {
            Object.Energy = 0.0f;
            Object.Shield = 0.0f;
            Object.bHit = 1;
        }
    }
    for (FSide& Client : Game.Clients)
    {
        FLevelState& State = Client.State();
        const uint64_t Roller = *TranslateHostIndex(State, *Born);
        EXPECT_TRUE(Game.FramesUntil(
            [&] { return State.Level.PlacedObjects[*Cop].bRemoved && State.Level.PlacedObjects[Roller].bRemoved; }))
            << Client.Name;
    }
    EXPECT_TRUE(Host.Level.PlacedObjects[*Cop].bRemoved);
}

TEST(CoopGame, ADownedCraftIsRevivedByATeammateStayingClose)
{
    FCoopGame Game(2);
    Game.StartLevel(0);
    FLevelState& Host = Game.Host.State();
    FLevelPlayer& HostCraft = Host.Local();
    HostCraft.State.Energy = 0.0f;
    HostCraft.State.Shield = 0.0f;
    Game.Frame();
    ASSERT_TRUE(HostCraft.IsDowned());
    EXPECT_FALSE(HostCraft.IsDead());
    EXPECT_TRUE(HasMessage(Host.Messages, "You are down !"));
    for (FSide& Client : Game.Clients)
    {
        EXPECT_TRUE(Game.FramesUntil([&] { return PlayerOf(Client, 0).IsDowned(); })) << Client.Name;
        EXPECT_TRUE(Game.FramesUntil([&] { return HasMessage(Client.State().Messages, "Hosta is down !"); }))
            << Client.Name;
    }

    // Ann comes within 100 pixels and stays: after two seconds the host's
    // craft is back with 0.3 of its energy.
    const FVector2 At = HostCraft.Motion->Position;
    PlaceCraft(Game.Clients[0].State().Local(), {At.X + 60.0f, At.Y + 80.0f});
    EXPECT_TRUE(Game.FramesUntil([&] { return !HostCraft.IsDowned(); }, 300));
    EXPECT_FLOAT_EQ(HostCraft.State.Energy, 0.3f * HostCraft.State.EnergyMax);
    EXPECT_EQ(HostCraft.LifeSerial, 0u);
    EXPECT_TRUE(HasMessage(Host.Messages, "Back in the fight !"));
    for (FSide& Client : Game.Clients)
    {
        EXPECT_TRUE(Game.FramesUntil([&] { return !PlayerOf(Client, 0).IsDowned(); })) << Client.Name;
    }
}

TEST(CoopGame, ACraftNobodyRevivesRespawnsAtTheSavePointWithANewLife)
{
    FCoopGame Game(1);
    Game.StartLevel(0);
    FLevelState& Host = Game.Host.State();
    FLevelPlayer& Ann = PlayerOf(Game.Host, 1);
    const FVector2 Start = Host.Local().Motion->Position;
    PlaceCraft(Host.Local(), {Start.X + 300.0f, Start.Y});
    Ann.State.Energy = 0.0f;
    Ann.State.Shield = 0.0f;
    Game.Frame();
    ASSERT_TRUE(Ann.IsDowned());
    // Nobody comes: after 30 s Ann respawns at the respawn point.
    EXPECT_TRUE(Game.FramesUntil([&] { return !Ann.IsDowned(); }, 2000));
    EXPECT_EQ(Ann.LifeSerial, 1u);
    EXPECT_EQ(Ann.Motion->Position, Host.RespawnPoint);
    EXPECT_FLOAT_EQ(Ann.State.Energy, 0.5f * Ann.State.EnergyMax);
    // Ann's machine learns of the new life and moves her craft there.
    FLevelPlayer& Own = Game.Clients[0].State().Local();
    EXPECT_TRUE(Game.FramesUntil([&] { return Own.LifeSerial == 1u; }));
    EXPECT_TRUE(Near(Own.Motion->Position, Host.RespawnPoint, 2.0f));
}

TEST(CoopGame, WhenNobodyIsLeftStandingEveryDownedCraftIsDestroyed)
{
    FCoopGame Game(1);
    Game.StartLevel(0);
    FLevelState& Host = Game.Host.State();
    for (FLevelPlayer& Player : Host.Players)
    {
        Player.State.Energy = 0.0f;
        Player.State.Shield = 0.0f;
    }
    Game.Frame();
    for (FLevelPlayer& Player : Host.Players)
    {
        EXPECT_TRUE(Player.IsDead());
        EXPECT_FALSE(Player.IsDowned());
    }
}

TEST(CoopGame, TheLiftWaitsForEveryoneAndAllReachTheNextLevel)
{
    FCoopGame Game(3);
    Game.StartLevel(0);
    const std::optional<size_t> LiftIndex = Game.Host.Run->FindPlaced("lift");
    ASSERT_TRUE(LiftIndex);
    const FPlacedObject Lift = Game.Host.State().Level.PlacedObjects[*LiftIndex];
    Game.Host.State().Local().State.Cash = 500.0f;
    // The synthetic lift has no delay, so it stops calling for riders once its
    // arrival has played; a real lift waits with its doors open.
    for (FLiftGate& Record : Game.Host.State().Lifts)
    {
        Record.Delay = 1000;
    }
    PlaceCraft(Game.Host.State().Local(), {Lift.X, Lift.Y});
    for (size_t I = 0; I < 2; ++I)
    {
        PlaceCraft(Game.Clients[I].State().Local(), {Lift.X, Lift.Y});
    }
    // Cyd stays out: the lift waits and says so to everybody.
    FLevelState& Host = Game.Host.State();
    EXPECT_TRUE(Game.FramesUntil([&] { return Host.Coop.LiftWait.has_value(); }));
    Game.Frames(60);
    EXPECT_FALSE(Host.PendingNextLevel.has_value());
    EXPECT_TRUE(HasMessage(Host.Messages, "The lift waits for the others."));
    FLevelState& Cyd = Game.Clients[2].State();
    EXPECT_TRUE(Game.FramesUntil([&] { return HasMessage(Cyd.Messages, "Hosta is in the lift !"); }));
    EXPECT_TRUE(Game.FramesUntil([&] { return Cyd.Coop.LiftRiders.contains(*LiftIndex); }));
    EXPECT_EQ(Cyd.Coop.LiftRiders[*LiftIndex].size(), 3u);

    PlaceCraft(Cyd.Local(), {Lift.X, Lift.Y});
    ASSERT_TRUE(Game.FramesUntil([&] { return Host.PendingNextLevel.has_value(); }));
    EXPECT_EQ(*Host.PendingNextLevel, LevelTest::LevelPath(1));

    // The host goes on: every client's level learns the next level, and all
    // four crafts stand in level 2 together.
    const FCarriedPlayer Carried =
        MakeCarriedPlayer(Host.Local(), *Host.Local().Motion, Host.Local().State, Host.World->Time, Host.Players);
    EXPECT_EQ(Carried.Remotes.size(), 3u);
    Game.Host.Link->StartLevel(LevelTest::LevelPath(1), std::nullopt);
    for (FSide& Client : Game.Clients)
    {
        EXPECT_TRUE(Game.FramesUntil([&] { return Client.State().PendingNextLevel.has_value(); }));
        EXPECT_EQ(Client.State().PendingNextLevel.value_or(""), LevelTest::LevelPath(1));
    }
    Game.GoOnTo(1, &Carried);
    for (FSide* Side : Game.Sides())
    {
        EXPECT_EQ(Side->State().LevelPath, LevelTest::LevelPath(1));
        EXPECT_EQ(ActiveNumbers(Side->State()), AllFour) << Side->Name;
    }
    // Play goes on: the host's snapshots of the new level reach the clients.
    EXPECT_TRUE(Game.FramesUntil([&] { return Game.Clients[2].State().World->Time > 1000; }));
}

// A partner carried into the next level keeps the weapons it had when the
// new level's slot table has the same shape, and gets the fresh set when not.
TEST(CoopGame, ACarriedPartnerKeepsItsWeaponsWhenTheSlotsMatch)
{
    for (const bool bSameShape : {true, false})
    {
        SCOPED_TRACE(bSameShape ? "same slots" : "other slots");
        FCoopGame Game(1);
        Game.StartLevel(0);
        FLevelState& Host = Game.Host.State();
        FLevelPlayer& Ann = PlayerOf(Game.Host, 1);
        FMessageList Scratch;
        SelectWeapon(*Host.World, 2, Ann.State, Scratch);
        ASSERT_EQ(Ann.State.Weapons.Slot, 2u);
        FCarriedPlayer Carried =
            MakeCarriedPlayer(Host.Local(), *Host.Local().Motion, Host.Local().State, Host.World->Time, Host.Players);
        ASSERT_EQ(Carried.Remotes.size(), 1u);
        if (!bSameShape)
        {
            Carried.Remotes[0].State.Weapons.Slots.pop_back();
        }
        Game.GoOnTo(1, &Carried);
        const FWeaponSet& Weapons = PlayerOf(Game.Host, 1).State.Weapons;
        EXPECT_EQ(Weapons.Slot, bSameShape ? 2u : Game.Host.State().World->PlayerWeapons.Slot);
        EXPECT_EQ(Weapons.Slots.size(), Game.Host.State().World->PlayerWeapons.Slots.size());
    }
}

// The host's pause page or inventory screen covers the level: each pump of
// the overlay steps the level by the game clock's time, the client plays on,
// and the lift ride that starts meanwhile makes the overlay give way.
TEST(CoopGame, BehindTheHostsOverlayTheLevelGoesOnUntilTheLiftLeaves)
{
    FCoopGame Game(1);
    Game.StartLevel(0);
    const std::optional<size_t> LiftIndex = Game.Host.Run->FindPlaced("lift");
    ASSERT_TRUE(LiftIndex);
    const FPlacedObject Lift = Game.Host.State().Level.PlacedObjects[*LiftIndex];
    FLevelState& Host = Game.Host.State();
    FLevelState& Client = Game.Clients[0].State();
    Host.Local().State.Cash = 500.0f;
    for (FLiftGate& Record : Host.Lifts)
    {
        Record.Delay = 1000;
    }
    PlaceCraft(Host.Local(), {Lift.X, Lift.Y});
    Host.bOverlay = true;
    const auto Step = MakeBackgroundStep(Host);
    std::optional<FLevelEnd> End;
    const auto Pump = [&](int64_t Ms)
    {
        Game.SteadyNs += Ms * 1'000'000;
        {
            FScopedClientFlag Flag(true);
            StepLevel(Client, uint32_t(Ms));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        return Step(End);
    };

    const int32_t Before = Host.World->Time;
    EXPECT_FALSE(Pump(16));
    EXPECT_FALSE(Pump(40));
    EXPECT_EQ(Host.World->Time, Before + 56) << "the level stepped by the clock's time behind the overlay";

    PlaceCraft(Client.Local(), {Lift.X, Lift.Y});
    bool bGaveWay = false;
    for (int Pumps = 0; Pumps < 400 && !bGaveWay; ++Pumps)
    {
        bGaveWay = Pump(16);
    }
    EXPECT_TRUE(bGaveWay) << "the lift left while the overlay was up";
    EXPECT_EQ(Host.PendingNextLevel.value_or(""), LevelTest::LevelPath(1));
    EXPECT_FALSE(End) << "a lift ride is no level end of its own";
}

TEST(CoopGame, AClientThatLeavesIsRemovedEverywhere)
{
    FCoopGame Game(3);
    Game.StartLevel(0);
    Game.Clients[2].Run.reset();
    Game.Clients[2].Link.reset();
    EXPECT_TRUE(Game.FramesUntil([&] { return ActiveNumbers(Game.Host.State()) == std::vector<uint8_t>{0, 1, 2}; }));
    for (size_t I = 0; I < 2; ++I)
    {
        EXPECT_TRUE(Game.FramesUntil(
            [&] {
                return ActiveNumbers(Game.Clients[I].State()) == std::vector<uint8_t>{0, 1, 2};
            }))
            << Game.Clients[I].Name;
        EXPECT_FLOAT_EQ(Game.Clients[I].State().StrengthFactor, 2.2f);
    }
    EXPECT_FLOAT_EQ(Game.Host.State().StrengthFactor, 2.2f);
}

TEST(CoopGame, TheHostHoldsAClientsCraftToWhatItCanDo)
{
    FCoopGame Game(1);
    Game.StartLevel(0);
    FLevelPlayer& Ann = PlayerOf(Game.Host, 1);
    Game.Frames(5);
    // Ann's machine stops sending its own states; a forged one speaks for it.
    FSide& Client = Game.Clients[0];
    Client.Run.reset();
    FCoopCraftState Forged = MakeCoopInput(Ann);
    Forged.LifeSerial = static_cast<int32_t>(Ann.LifeSerial);
    Forged.X = std::numeric_limits<float>::quiet_NaN();
    const FVector2 Before = Ann.Motion->Position;
    Client.Link->SendCraftState(Forged);
    // Polling the link sends what it queued.
    Game.FramesUntil(
        [&]
        {
            Client.Link->Poll();
            return false;
        },
        20);
    EXPECT_EQ(Ann.Motion->Position, Before);

    Forged.X = Before.X + 30.0f;
    Forged.VelocityX = 1.0e6f;
    Forged.Thrust = -1.0e6f;
    Client.Link->SendCraftState(Forged);
    EXPECT_TRUE(Game.FramesUntil(
        [&]
        {
            Client.Link->Poll();
            return Ann.Motion->Position.X != Before.X;
        }));
    EXPECT_LE(std::fabs(Ann.Motion->Inertia.X), Ann.MotionProperties->SpeedMax);
    EXPECT_GE(Ann.Motion->Thrust,
              -std::max(std::fabs(Ann.MotionProperties->ThrustMin), std::fabs(Ann.MotionProperties->ThrustMax)));

    // Directions out of range are clamped and a slot naming no weapon is
    // left unselected; the rest of the state still moves the craft.
    const uint64_t Slot = Ann.State.Weapons.Slot;
    Forged.X = Before.X + 60.0f;
    Forged.Direction = -3;
    Forged.Heading = 99;
    Forged.TargetHeading = 0;
    Forged.WeaponSlot = 200;
    Client.Link->SendCraftState(Forged);
    EXPECT_TRUE(Game.FramesUntil(
        [&]
        {
            Client.Link->Poll();
            return Ann.Motion->Heading == 48;
        }));
    EXPECT_GT(Ann.Motion->Position.X, Before.X + 45.0f);
    EXPECT_EQ(Ann.Motion->Direction, 0);
    EXPECT_EQ(Ann.Motion->TargetHeading, 1);
    EXPECT_EQ(Ann.State.Weapons.Slot, Slot);
}

TEST(CoopGame, APlayerWhoJoinsDuringTheLevelGetsACraftOnEverySide)
{
    FCoopGame Game(1);
    Game.Clients.reserve(2);
    Game.StartLevel(0);
    FSide& Bob = Game.JoinLate("Bob", 0);
    EXPECT_TRUE(Game.FramesUntil([&] { return ActiveNumbers(Game.Host.State()) == std::vector<uint8_t>{0, 1, 2}; }));
    EXPECT_EQ(PlayerOf(Game.Host, 2).Name, "Bob");
    EXPECT_TRUE(PlayerOf(Game.Host, 2).bRemote);
    EXPECT_FLOAT_EQ(Game.Host.State().StrengthFactor, 2.2f);
    EXPECT_TRUE(Game.FramesUntil([&] { return ActiveNumbers(Game.Clients[0].State()).size() == 3; }));
    EXPECT_EQ(ActiveNumbers(Bob.State()), (std::vector<uint8_t>{0, 1, 2}));
}
