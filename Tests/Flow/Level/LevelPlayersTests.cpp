/*
 * Checks three player helpers against hand-built players. ApplyCheats must refill only the figures
 * each cheat names. MakeCarriedPlayer must carry the leaving craft and only the partners still
 * standing. BuildPlayerRefs must list only crafts that have motion properties, and wire each
 * craft's shared state and voice list according to whether it is the local craft or the game runs
 * as a client.
 */
#include "Flow/Level/LevelPlayers.h"

#include <gtest/gtest.h>

TEST(LevelPlayers, CheatsRefillWhatTheySay)
{
    FPlayerState Base;
    Base.Energy = 3.0f;
    Base.EnergyMax = 100.0f;
    Base.Shield = 1.0f;
    Base.ShieldMax = 50.0f;
    Base.Cash = 12.0f;
    Base.Ammo = {{"shell", 0.0f, 40.0f}, {"laser", 1.0f, 200.0f}};
    // Switch is a pointer to the one FCheats flag a case turns on; nullptr means no cheat is on.
    struct FCase
    {
        bool FCheats::*Switch;
        float Energy, Shield, Cash, Shells, Laser;
    };
    // God mode raises energy 3 to 100 and shield 1 to 50. Infinite ammunition raises the laser
    // from 1 to its 200 but leaves the empty shells at 0. Money becomes 999999. All weapons leaves
    // these five figures unchanged.
    const FCase Cases[] = {
        {nullptr, 3, 1, 12, 0, 1},
        {&FCheats::bGodMode, 100, 50, 12, 0, 1},
        {&FCheats::bInfiniteAmmo, 3, 1, 12, 0, 200},
        {&FCheats::bInfiniteMoney, 3, 1, 999999, 0, 1},
        {&FCheats::bAllWeapons, 3, 1, 12, 0, 1},
    };
    for (const FCase& Case : Cases)
    {
        FCheats Cheats;
        if (Case.Switch)
        {
            Cheats.*Case.Switch = true;
        }
        FPlayerState State = Base;
        ApplyCheats(Cheats, State);
        EXPECT_EQ(std::make_tuple(State.Energy, State.Shield, State.Cash, State.Ammo[0].Count, State.Ammo[1].Count),
                  std::make_tuple(Case.Energy, Case.Shield, Case.Cash, Case.Shells, Case.Laser));
    }
}

TEST(LevelPlayers, OnlyStandingPartnersAreCarried)
{
    std::vector<FPlacedObject> Placed(3);
    Placed[0].ClassName = "talox";
    FLevelPlayers Players(3);
    for (size_t I = 0; I < 3; ++I)
    {
        Players[I].PlacedList = &Placed;
        Players[I].PlacedIndex = I;
        Players[I].PlayerNumber = static_cast<uint8_t>(I);
        Players[I].Motion = FMotionState{};
        Players[I].State.Cash = 10.0f * I;
    }
    // Player 2 is downed and player 0 is the one carried, so only player 1 is left as a remote.
    Players[2].DownedCountdown = 500;
    Players[0].State.Weapons.Slot = 3;
    const FCarriedPlayer Carried =
        MakeCarriedPlayer(Players[0], *Players[0].Motion, Players[0].State, std::nullopt, Players);
    EXPECT_EQ(Carried.Placed.ClassName, "talox");
    EXPECT_EQ(Carried.WorldTimeMs, 1u);
    EXPECT_EQ(Carried.Weapons.Slot, 3u);
    ASSERT_EQ(Carried.Remotes.size(), 1u);
    EXPECT_EQ(Carried.Remotes[0].PlayerNumber, 1);
    EXPECT_EQ(Carried.Remotes[0].State.Cash, 10.0f);

    // Without motion, player 1 is not carried as a remote either.
    Players[1].Motion.reset();
    EXPECT_TRUE(MakeCarriedPlayer(Players[0], *Players[0].Motion, Players[0].State, 500, Players).Remotes.empty());
}

TEST(LevelPlayers, RefsCoverActiveCraftsWithProperties)
{
    std::vector<FPlacedObject> Placed(2);
    FLevelPlayers Players(3);
    for (FLevelPlayer& Player : Players)
    {
        Player.Motion = FMotionState{};
        Player.MotionProperties = FMotionProperties{};
        Player.MotionProperties->Radius = 7.0f;
    }
    Players[1].Name = "Bob";
    Players[1].ObjectId = 11;
    // Player 2 has no motion properties and gets no ref, which leaves two refs.
    Players[2].MotionProperties.reset();
    const std::vector<FPlayerView> Refs = BuildPlayerRefs(Players, "Ann", false);
    ASSERT_EQ(Refs.size(), 2u);
    EXPECT_EQ(Refs[0].Name, "Ann");
    EXPECT_EQ(Refs[0].SharedState, nullptr);
    EXPECT_EQ(Refs[0].VoiceCapture, nullptr);
    EXPECT_EQ(Refs[1].Name, "Bob");
    // The ref's PlacedIndex comes from the player's ObjectId.
    EXPECT_EQ(Refs[1].PlacedIndex, 11u);
    // A partner's ref shares the first player's state.
    EXPECT_EQ(Refs[1].SharedState, &Players[0].State);
    EXPECT_EQ(Refs[1].VoiceCapture, &Players[1].VoiceCaptures);
    EXPECT_EQ(Refs[1].Radius, 7.0f);
    // A client hears its own craft's voices as the host sends them back.
    const std::vector<FPlayerView> OnClient = BuildPlayerRefs(Players, "Ann", true);
    EXPECT_EQ(OnClient[0].VoiceCapture, &Players[0].VoiceCaptures);
    EXPECT_EQ(OnClient[1].VoiceCapture, &Players[1].VoiceCaptures);
}
