/*
 * Tests for surprises: weighted random draws, type names and durations, and the life of a queued
 * surprise from StartSurprise through a start delay, its effect and its end. FSurpriseScene holds
 * one player's world, level, motion, properties and state. Update drives UpdateSurprises with a 14
 * ms default step, while Apply and End call ApplySurpriseEffect and EndEffect directly to check
 * single effects. Voice events go to the global gVoiceCapture list through FVoiceRecorder, and
 * tests that set gWorldTimeMs reset it to 0.
 */
#include "Game/Pickups/Surprise.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"

#include "Support/MessageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fixture::FindMessage;

// Voices land in the capture list; no sound system is needed for that.
struct FVoiceRecorder
{
    std::vector<FVoiceEvent> Voices;

    // Installs the capture list for the recorder's lifetime; the destructor clears the global so
    // no dangling pointer remains.
    FVoiceRecorder() { gVoiceCapture = &Voices; }
    ~FVoiceRecorder() { gVoiceCapture = nullptr; }
};

// A player craft at (640, 320) in an empty level, with two surprise icons
// loaded.
struct FSurpriseScene
{
    FWorld World;
    FLevel Level;
    std::vector<FObject> Objects;
    FMotionState Motion;
    FMotionProperties Props;
    FPlayerState State;
    FMessageList Messages;

    FSurpriseScene()
    {
        FGafAnimation Icon;
        Icon.Frames.resize(1);
        // Nineteen one-frame icons, so every surprise type can find an icon animation.
        World.SurpriseAnimations.assign(19, Icon);
        // One placed object at index 0, matching the player index 0 passed to UpdateSurprises and
        // ApplySurpriseEffect.
        Level.PlacedObjects.resize(1);
        Motion.Position = FVector2{640.0f, 320.0f};
        Motion.PrevPosition = Motion.Position;
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        // These values are the baseline that End is expected to restore after speed, elasticity
        // and friction effects.
        Props.SpeedMax = 40.0f;
        Props.Elasticity = 0.5f;
        Props.Grip = 0.25f;
        Props.FrictionFactor = {0.9f, 0.8f};
        State.Energy = 100.0f;
        State.Shield = 40.0f;
    }

    void Update(int32_t ElapsedMs = 14)
    {
        UpdateSurprises(World, Level, Objects, Motion, 0, Props, State, Messages, ElapsedMs);
    }
    void Apply(uint32_t Type) { ApplySurpriseEffect(World, Level, Objects, Motion, 0, Props, State, Type); }
    void End(uint32_t Type) { EndEffect(Type, Motion, Props, State); }
};

TEST(RandomSurpriseType, WeightedBounds)
{
    // Draws range over 0 to 135. The test pins bands at the edges: 0–9 give 2, 50–59 give 9, 60
    // gives 10, 93 gives 15 and 126–135 give 20. No draw gives the pinball type.
    EXPECT_EQ(RandomSurpriseType(93), 15u);
    for (int32_t Draw = 0; Draw < 10; ++Draw)
    {
        EXPECT_EQ(RandomSurpriseType(Draw), 2u);
    }
    for (int32_t Draw = 50; Draw < 60; ++Draw)
    {
        EXPECT_EQ(RandomSurpriseType(Draw), 9u);
    }
    EXPECT_EQ(RandomSurpriseType(60), 10u);
    for (int32_t Draw = 126; Draw < 136; ++Draw)
    {
        EXPECT_EQ(RandomSurpriseType(Draw), 20u);
    }
    for (int32_t Draw = 0; Draw < 136; ++Draw)
    {
        EXPECT_NE(RandomSurpriseType(Draw), static_cast<uint32_t>(SurprisePinball));
    }
}

TEST(SurpriseTypes, NamesAndDurations)
{
    EXPECT_EQ(FindSurpriseType("random"), 1u);
    EXPECT_EQ(FindSurpriseType("malus-pinball"), 8u);
    EXPECT_EQ(FindSurpriseType("bonus-nop"), 20u);
    // Names are matched with case: "Bonus-nop" is unknown and returns 0.
    EXPECT_EQ(FindSurpriseType(""), 0u);
    EXPECT_EQ(FindSurpriseType("Bonus-nop"), 0u);
    EXPECT_EQ(SurpriseDuration(1), 0);
    EXPECT_EQ(SurpriseDuration(3), 1);
    EXPECT_EQ(SurpriseDuration(14), 16000);
    // Type 1 (random) and the out-of-range type 21 both have duration 0.
    EXPECT_EQ(SurpriseDuration(21), 0);
}

TEST(StartSurprise, RandomDrawAnnouncesAndQueues)
{
    FSurpriseScene Scene;
    // A fresh FRandom mirrors the world's generator: StartSurprise must use exactly one draw of
    // 136 to pick the type.
    FRandom Expected;
    const uint32_t Type = RandomSurpriseType(Expected.Draw(136));
    StartSurprise(Scene.World, Scene.State, SurpriseRandom, Scene.Messages);
    EXPECT_EQ(Scene.World.Random.State, Expected.State);
    ASSERT_EQ(Scene.State.Surprise.Active.size(), 1u);
    const FActiveSurprise& Entry = Scene.State.Surprise.Active.front();
    EXPECT_EQ(Entry.Type, Type);
    // Each queued surprise waits 500 ms before its effect starts.
    EXPECT_EQ(Entry.StartDelay, 500);
    EXPECT_EQ(Entry.Duration, SurpriseDuration(Type));
    EXPECT_NE(Entry.MessageId, 0u);
    EXPECT_EQ(Scene.State.Surprise.PickupCount, 1);
}

TEST(StartSurprise, BannerAndIcon)
{
    FSurpriseScene Scene;
    StartSurprise(Scene.World, Scene.State, SurpriseInvisible, Scene.Messages);
    const FMessage* Banner = FindMessage(Scene.Messages, "Invisible Drone !");
    ASSERT_NE(Banner, nullptr);
    EXPECT_EQ(Banner->X, 188.0f);
    EXPECT_EQ(Banner->Y, 108.0f);
    EXPECT_EQ(Banner->LifeMs, 16500u);
    EXPECT_EQ(Banner->Colour.Multiply, 0xFF2010u);
    // The icon message has empty text. It is found by that, and its Id links it to the queue
    // entry.
    const FMessage* Icon = FindMessage(Scene.Messages, "");
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(Icon->X, 560.0f);
    EXPECT_EQ(Icon->Y, 426.0f);
    EXPECT_TRUE(Icon->Animation.has_value());
    EXPECT_TRUE(Icon->bFade);
    EXPECT_EQ(Icon->Id, Scene.State.Surprise.Active.front().MessageId);
}

TEST(StartSurprise, InstantSurpriseLivesFiveSecondsOnScreen)
{
    FSurpriseScene Scene;
    StartSurprise(Scene.World, Scene.State, SurpriseTrap, Scene.Messages);
    // A surprise with no duration keeps its banner for 5000 ms.
    EXPECT_EQ(FindMessage(Scene.Messages, "Trap !!!")->LifeMs, 5000u);
}

TEST(StartSurprise, NopShowsNothingAndLastsOneStep)
{
    FSurpriseScene Scene;
    FVoiceRecorder Recorder;
    StartSurprise(Scene.World, Scene.State, SurpriseNop, Scene.Messages);
    EXPECT_EQ(Scene.Messages.Count(), 0u);
    EXPECT_TRUE(Recorder.Voices.empty());
    ASSERT_EQ(Scene.State.Surprise.Active.size(), 1u);
    // No icon is shown, so the entry has no message id.
    EXPECT_EQ(Scene.State.Surprise.Active[0].MessageId, 0u);
    // 36 steps spend the half-second delay; the 37th starts the effect.
    for (int Step = 0; Step < 37; ++Step)
    {
        Scene.Update();
    }
    EXPECT_EQ(Scene.State.Surprise.CurrentType, 20u);
    // One step later the one-step effect has ended and the queue is empty.
    Scene.Update();
    EXPECT_TRUE(Scene.State.Surprise.Active.empty());
    EXPECT_EQ(Scene.State.Surprise.CurrentType, 0u);
}

TEST(StartSurprise, VoicesOfMalusAndBonus)
{
    FSurpriseScene Scene;
    FVoiceRecorder Recorder;
    StartSurprise(Scene.World, Scene.State, SurpriseDarken, Scene.Messages);
    StartSurprise(Scene.World, Scene.State, SurpriseTripleFire, Scene.Messages);
    ASSERT_EQ(Recorder.Voices.size(), 2u);
    // The malus plays voice 3 for 1000 ms, the bonus voice 2 for 2000 ms.
    EXPECT_EQ(Recorder.Voices[0].Id, 3);
    EXPECT_EQ(Recorder.Voices[0].Duration, 1000u);
    EXPECT_EQ(Recorder.Voices[1].Id, 2);
    EXPECT_EQ(Recorder.Voices[1].Duration, 2000u);
}

TEST(StartSurprise, ReplacingTheTypeInForceKeepsItsEffect)
{
    FSurpriseScene Scene;
    StartSurprise(Scene.World, Scene.State, SurpriseReverseCommands, Scene.Messages);
    for (int Step = 0; Step < 40; ++Step)
    {
        Scene.Update();
    }
    ASSERT_EQ(Scene.State.Surprise.CurrentType, 2u);
    const uint32_t OldIcon = Scene.State.Surprise.Active[0].MessageId;
    // The new surprise replaces the queued entry instead of adding one. The old effect's flag
    // stays set, and the old icon is removed from the message slots.
    StartSurprise(Scene.World, Scene.State, SurpriseTripleFire, Scene.Messages);
    ASSERT_EQ(Scene.State.Surprise.Active.size(), 1u);
    EXPECT_EQ(Scene.State.Surprise.Active[0].Type, 19u);
    EXPECT_TRUE(Scene.State.Surprise.bReversedCommands);
    for (const FMessageList::FSlot& Slot : Scene.Messages.Slots)
    {
        EXPECT_FALSE(Slot.bUsed && Slot.Message.Id == OldIcon);
    }
}

TEST(ResumeSurprise, KeepsTheItem)
{
    FSurpriseScene Scene;
    FPlacedObject Item;
    Item.ClassName = "surprise-box";
    Item.X = 12.0f;
    Item.Y = 34.0f;
    ResumeSurprise(Scene.World, Scene.State, SurpriseTimeWarp, Item, Scene.Messages);
    EXPECT_EQ(Scene.State.Surprise.Active[0].ItemClassName, "surprise-box");
    EXPECT_EQ(Scene.State.Surprise.Active[0].ItemPosition[1], 34.0f);
}

TEST(UpdateSurprises, DelayThenEffectThenEnd)
{
    FSurpriseScene Scene;
    StartSurprise(Scene.World, Scene.State, SurpriseBlockedMotor, Scene.Messages);
    // 490 + 14 = 504 ms spends the 500 ms delay, but the effect starts only on the following step.
    Scene.Update(490);
    EXPECT_FALSE(Scene.State.Surprise.bBlockedMotor);
    Scene.Update(14);
    EXPECT_FALSE(Scene.State.Surprise.bBlockedMotor);
    Scene.Update(14);
    EXPECT_TRUE(Scene.State.Surprise.bBlockedMotor);
    // The step that started the effect already counts against it: 5000 − 14 = 4986.
    EXPECT_EQ(Scene.State.Surprise.Active[0].Duration, 4986);
    // Duration reaching 0 keeps the effect on; the next step ends it, clears the queue and leaves
    // one message.
    Scene.Update(4986);
    EXPECT_TRUE(Scene.State.Surprise.bBlockedMotor);
    Scene.Update(14);
    EXPECT_FALSE(Scene.State.Surprise.bBlockedMotor);
    EXPECT_TRUE(Scene.State.Surprise.Active.empty());
    EXPECT_EQ(Scene.Messages.Count(), 1u);
}

TEST(ApplySurpriseEffect, RefusedWhileAnotherTypeIsInForce)
{
    FSurpriseScene Scene;
    Scene.Apply(SurpriseTripleFire);
    // A second effect is refused while TripleFire is current, and ending the refused type leaves
    // TripleFire on.
    Scene.Apply(SurpriseCircularFire);
    EXPECT_FALSE(Scene.State.Surprise.bCircularFire);
    Scene.End(SurpriseCircularFire);
    EXPECT_TRUE(Scene.State.Surprise.bTripleFire);
    Scene.End(SurpriseTripleFire);
    EXPECT_FALSE(Scene.State.Surprise.bTripleFire);
    EXPECT_EQ(Scene.State.Surprise.CurrentType, 0u);
}

TEST(ApplySurpriseEffect, FlagsOnAndOff)
{
    struct FFlagCase
    {
        uint32_t Type;
        // Pointer to the flag member, so one loop checks each flag type the same way.
        uint8_t FSurpriseState::*Flag;
    };
    for (const FFlagCase& Case : {FFlagCase{SurpriseReverseCommands, &FSurpriseState::bReversedCommands},
                                  FFlagCase{SurpriseBlockedMotor, &FSurpriseState::bBlockedMotor},
                                  FFlagCase{SurpriseCircularFire, &FSurpriseState::bCircularFire},
                                  FFlagCase{SurpriseTripleFire, &FSurpriseState::bTripleFire},
                                  FFlagCase{SurpriseInvulnerability, &FSurpriseState::bInvulnerable}})
    {
        FSurpriseScene Scene;
        Scene.Apply(Case.Type);
        EXPECT_EQ(Scene.State.Surprise.*Case.Flag, 1) << Case.Type;
        EXPECT_EQ(Scene.State.Surprise.CurrentType, Case.Type);
        Scene.End(Case.Type);
        EXPECT_EQ(Scene.State.Surprise.*Case.Flag, 0) << Case.Type;
    }
}

TEST(ApplySurpriseEffect, SpeedElasticityAndFriction)
{
    FSurpriseScene Scene;
    Scene.Apply(SurpriseLowSpeed);
    // LowSpeed sets SpeedMax from 40 to 10, Pinball sets elasticity from 0.5 to 1.5, and each End
    // puts the base values back.
    EXPECT_EQ(Scene.Props.SpeedMax, 10.0f);
    Scene.End(SurpriseLowSpeed);
    EXPECT_EQ(Scene.Props.SpeedMax, 40.0f);

    Scene.Apply(SurprisePinball);
    EXPECT_EQ(Scene.Props.Elasticity, 1.5f);
    Scene.End(SurprisePinball);
    EXPECT_EQ(Scene.Props.Elasticity, 0.5f);

    Scene.Apply(SurpriseBanana);
    EXPECT_EQ(Scene.Props.FrictionFactor[0], 0.999f);
    EXPECT_EQ(Scene.Props.Grip, 1.0f);
    Scene.End(SurpriseBanana);
    EXPECT_EQ(Scene.Props.FrictionFactor[1], 0.8f);
    EXPECT_EQ(Scene.Props.Grip, 1.0f);
}

TEST(ApplySurpriseEffect, ExtasyDoublesSpeedAndSpeaksByTheWorldTime)
{
    FVoiceRecorder Recorder;
    // A fresh scene per world time. Time 0 gives voice 35 delayed by 3000 ms, and time 2 gives
    // voice 40.
    for (uint32_t Time : {0u, 2u})
    {
        FSurpriseScene Scene;
        gWorldTimeMs = Time;
        Scene.Apply(SurpriseExtasy);
        EXPECT_EQ(Scene.Props.SpeedMax, 80.0f);
        Scene.End(SurpriseExtasy);
        EXPECT_EQ(Scene.Props.SpeedMax, 40.0f);
    }
    gWorldTimeMs = 0;
    ASSERT_EQ(Recorder.Voices.size(), 2u);
    EXPECT_EQ(Recorder.Voices[0].Id, 35);
    EXPECT_EQ(Recorder.Voices[0].Delay, 3000);
    EXPECT_EQ(Recorder.Voices[1].Id, 40);
}

TEST(ApplySurpriseEffect, TrapHurtsShakesAndTints)
{
    FSurpriseScene Scene;
    Scene.State.Surprise.Tint = {100, -200, 0};
    FRandom Expected;
    // The trap uses two draws of 33 minus 16, so each shake axis lies in −16 to 16.
    const int32_t ShakeX = Expected.Draw(33) - 16;
    const int32_t ShakeY = Expected.Draw(33) - 16;
    Scene.Apply(SurpriseTrap);
    // Energy loses 25 (100 to 75), shield loses 10 (40 to 30), and the tint gains {50, 100, 100}.
    EXPECT_EQ(Scene.State.Energy, 75.0f);
    EXPECT_EQ(Scene.State.Shield, 30.0f);
    EXPECT_EQ(Scene.State.ShakeOffset[0], ShakeX);
    EXPECT_EQ(Scene.State.ShakeOffset[1], ShakeY);
    EXPECT_EQ(Scene.State.Surprise.Tint, (std::array<int32_t, 3>{150, -100, 100}));
}

TEST(ApplySurpriseEffect, DestroyAroundHitsDestructiblesWithinSixTiles)
{
    FSurpriseScene Scene;
    Scene.Level.PlacedObjects.resize(5);
    const auto Place = [&Scene](uint64_t Index, float X, float Y)
    {
        FObject Object;
        Object.PlacedIndex = Index;
        Object.Energy = 10.0f;
        Object.Motion.Position = FVector2{X, Y};
        Scene.Objects.push_back(Object);
    };
    // The player's tile is (10, 10).
    Place(1, 640.0f + 6 * 64.0f, 320.0f - 6 * 32.0f);
    Place(2, 640.0f + 7 * 64.0f, 320.0f);
    Place(3, 640.0f, 320.0f);
    Place(4, 640.0f, 320.0f);
    Scene.Objects[2].bIndestructible = 1;
    Scene.Level.PlacedObjects[4].bRemoved = true;
    Scene.Apply(SurpriseDestroyAround);
    EXPECT_EQ(Scene.Objects[0].Energy, 0.0f);
    EXPECT_TRUE(Scene.Objects[0].bHit);
    EXPECT_EQ(Scene.Objects[1].Energy, 10.0f);
    EXPECT_EQ(Scene.Objects[2].Energy, 10.0f);
    EXPECT_EQ(Scene.Objects[3].Energy, 10.0f);
    // The tint starts at zero here and gains 150 on each channel.
    EXPECT_EQ(Scene.State.Surprise.Tint, (std::array<int32_t, 3>{150, 150, 150}));
}

TEST(ApplySurpriseEffect, ShieldUpJamTouchAndWarp)
{
    FSurpriseScene Scene;
    Scene.State.ShieldUpStep = 4.0f;
    Scene.Apply(SurpriseAutoShieldUp);
    // AutoShieldUp adds 10 to the step, 4 to 14; End sets it to 0 whatever its value.
    EXPECT_EQ(Scene.State.ShieldUpStep, 14.0f);
    Scene.State.ShieldUpStep = 3.0f;
    Scene.End(SurpriseAutoShieldUp);
    EXPECT_EQ(Scene.State.ShieldUpStep, 0.0f);

    Scene.State.Weapons.Current.ClassIndex = 6;
    Scene.Apply(SurpriseWeaponJam);
    // The jam records the class index of the weapon in hand.
    EXPECT_EQ(Scene.State.Surprise.JammedWeapon, std::optional<uint64_t>(6));
    Scene.End(SurpriseWeaponJam);
    EXPECT_FALSE(Scene.State.Surprise.JammedWeapon.has_value());

    Scene.Apply(SurpriseTouchAndDestroy);
    EXPECT_TRUE(Scene.Motion.bTouchAndDestroy);
    Scene.End(SurpriseTouchAndDestroy);
    EXPECT_FALSE(Scene.Motion.bTouchAndDestroy);

    Scene.State.Surprise.TimeWarpCount = 2;
    // TimeWarp sets the warp to the count plus one (2 to 3) and resets the count.
    Scene.Apply(SurpriseTimeWarp);
    EXPECT_EQ(Scene.State.Surprise.TimeWarp, 3);
    EXPECT_EQ(Scene.State.Surprise.TimeWarpCount, 0);
    Scene.End(SurpriseTimeWarp);
    EXPECT_EQ(Scene.State.Surprise.TimeWarp, 0);

    // With TimeWarp ended, a new type can become current.
    Scene.Apply(SurpriseDarken);
    EXPECT_EQ(Scene.State.Surprise.CurrentType, 5u);
}

TEST(ApplySurpriseEffect, ReloadWeaponsFillsAndRestores)
{
    FSurpriseScene Scene;
    Scene.State.Ammo = {FAmmoEntry{"shells", 3.0f, 10.0f}, FAmmoEntry{"mines", 0.0f, 5.0f}};
    Scene.Apply(SurpriseReloadWeapons);
    EXPECT_EQ(Scene.State.Ammo[0].Count, 10.0f);
    EXPECT_EQ(Scene.State.Ammo[1].Count, 5.0f);
    // End puts back the counts saved by Apply and empties the save list.
    Scene.End(SurpriseReloadWeapons);
    EXPECT_EQ(Scene.State.Ammo[0].Count, 3.0f);
    EXPECT_EQ(Scene.State.Ammo[1].Count, 0.0f);
    EXPECT_TRUE(Scene.State.Surprise.SavedAmmoCounts.empty());
}

TEST(ApplySurpriseEffect, InvulnerabilityAlreadyOnStillBecomesCurrent)
{
    FSurpriseScene Scene;
    Scene.State.Surprise.bInvulnerable = 1;
    Scene.Apply(SurpriseInvulnerability);
    EXPECT_EQ(Scene.State.Surprise.CurrentType, 18u);
    // With invulnerability already on, the type still becomes current but no attached effect is
    // added.
    EXPECT_TRUE(Scene.World.AttachedFx.empty());
}

TEST(UpdateSurprises, DroneGlidesBackInItsLastSecond)
{
    FSurpriseScene Scene;
    StartSurprise(Scene.World, Scene.State, SurpriseInvisible, Scene.Messages);
    // 500 ms spends the delay, and the next step starts invisibility and saves the home position.
    Scene.Update(500);
    Scene.Update(100);
    ASSERT_TRUE(Scene.Motion.bInvisible);
    const FVector2 Home = Scene.State.Surprise.SavedPosition;
    EXPECT_EQ(Home.X, 640.0f);
    // The drone flies off; 15000 ms after the start it is far away.
    Scene.Motion.Position = FVector2{1000.0f, 500.0f};
    Scene.Motion.Inertia = FVector2{3.0f, 3.0f};
    // 15000 ms after the start, 1000 ms of invisibility remain and the position is left alone.
    Scene.Update(14900);
    EXPECT_EQ(Scene.Motion.Position.X, 1000.0f);
    EXPECT_EQ(Scene.State.Surprise.InvisibleTime, 1000);
    Scene.Update(500);
    EXPECT_EQ(Scene.Motion.Inertia.X, 0.0f);
    // Halfway through the last second the drone is halfway home, with inertia cleared: (1000 +
    // 640) / 2 = 820 and (500 + 320) / 2 = 410. PrevPosition moves too.
    EXPECT_EQ(Scene.Motion.Position.X, 820.0f);
    EXPECT_EQ(Scene.Motion.Position.Y, 410.0f);
    EXPECT_EQ(Scene.Motion.PrevPosition.X, 820.0f);
    Scene.Update(500);
    EXPECT_EQ(Scene.Motion.Position.X, Home.X);
    EXPECT_EQ(Scene.Motion.Position.Y, Home.Y);
    // After the last second the drone is visible again and WorldPosition is recomputed from the
    // home position.
    Scene.Update(14);
    EXPECT_FALSE(Scene.Motion.bInvisible);
    EXPECT_EQ(Scene.Motion.Position.X, Home.X);
    EXPECT_EQ(Scene.Motion.WorldPosition.X, ScreenToWorld(Home).X);
}
} // namespace
