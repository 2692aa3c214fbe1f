/*
 * Checks how PlayWorldVoice routes a voice event. A player's capture list takes it when one is
 * given; otherwise it goes into the published sound system's voice queue, and with no system it is
 * dropped. FVoiceScene sets the process-wide ActiveSoundSystem and gVoiceCapture before each case
 * and clears them afterwards, so cases cannot leak into one another.
 */
#include "Game/State/WorldSupport.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Sound/System/SoundSystem.h"
#include "Support/ArchiveBuilder.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/WavBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Publishes (or not) a sound system that has the voice the tests speak, with
// a capture list, and restores all of it afterwards. The system's device is
// never opened: its voice queue shows what was queued.
struct FVoiceScene
{
    // Holds one short mono wave for the voice, so the sound system has a file to find.
    FResourceArchive Archive;
    std::unique_ptr<FSoundSystem> System;
    std::vector<FVoiceEvent> LevelCapture;
    // Voices are timed on the game clock, which stands still here.
    static constexpr int64_t NowMs = 5000;
    // The clock is read in nanoseconds, so 5000 ms becomes 5'000'000'000. Queued start times come
    // out as NowMs plus the delay.
    FScopedSteadyClock Clock{[] { return NowMs * 1'000'000; }};

    FVoiceScene(bool bSoundSystem, bool bLevelCapture)
    {
        Fixture::FArchiveBuilder Builder;
        Builder.Add("common/data/sound/english/v-hey.wav",
                    Fixture::MakePcmWav(1, 22050, 16, Fixture::Pcm16({100, 200})));
        Archive = Builder.Open();
        // Cleared first so that a system published by another test is never used.
        ActiveSoundSystem = nullptr;
        if (bSoundSystem)
        {
            System = std::make_unique<FSoundSystem>(Archive);
            System->Publish();
        }
        gVoiceCapture = bLevelCapture ? &LevelCapture : nullptr;
    }
    ~FVoiceScene()
    {
        // Releases the system, then clears both globals so the next scene starts with no published
        // system and no capture list.
        System.reset();
        ActiveSoundSystem = nullptr;
        gVoiceCapture = nullptr;
    }

    // Zero when no system exists, so cases without sound compare alike.
    size_t Queued() const { return System ? System->VoiceQueue.size() : 0; }
};
} // namespace

TEST(WorldVoices, AreCapturedWhileAListIsSetAndQueuedOtherwise)
{
    struct FCase
    {
        const char* Name;
        bool bSoundSystem;
        bool bLevelCapture;
        bool bPlayerCapture;
        size_t Queued;
        size_t LevelCaptured;
        size_t PlayerCaptured;
    };
    // A non-null player list takes the event whatever the sound state. With a null one the level's
    // list is not used even when set, and the voice is queued only if a system exists.
    const FCase Cases[] = {
        {"sound off, remote player", false, false, true, 0, 0, 1},
        {"sound on, remote player", true, false, true, 0, 0, 1},
        {"sound on, local player", true, false, false, 1, 0, 0},
        {"sound off, local player", false, false, false, 0, 0, 0},
        // The player's own list stands in for the level's for the call.
        {"sound on, level capturing, remote player", true, true, true, 0, 0, 1},
        {"sound on, level capturing, local player", true, true, false, 1, 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        FVoiceScene Scene(Case.bSoundSystem, Case.bLevelCapture);
        std::vector<FVoiceEvent> PlayerCapture;
        // Id 43, delay 1000 ms, duration 1500 ms and grace 7 ms, matching the checks below.
        PlayWorldVoice(43, 1000, 1500, 7, Case.bPlayerCapture ? &PlayerCapture : nullptr);
        EXPECT_EQ(Scene.Queued(), Case.Queued) << Case.Name;
        EXPECT_EQ(Scene.LevelCapture.size(), Case.LevelCaptured) << Case.Name;
        ASSERT_EQ(PlayerCapture.size(), Case.PlayerCaptured) << Case.Name;
        if (!PlayerCapture.empty())
        {
            EXPECT_EQ(PlayerCapture[0].Id, 43) << Case.Name;
            EXPECT_EQ(PlayerCapture[0].Delay, 1000) << Case.Name;
            EXPECT_EQ(PlayerCapture[0].Duration, 1500u) << Case.Name;
            EXPECT_EQ(PlayerCapture[0].Grace, 7u) << Case.Name;
        }
        if (Scene.Queued() != 0)
        {
            const FVoiceRequest& Request = Scene.System->VoiceQueue[0];
            EXPECT_EQ(Request.Id, 43) << Case.Name;
            // Start is now plus delay, 6000. Expiry adds duration and grace: 5000 + 1000 + 1500 +
            // 7 = 7507.
            EXPECT_EQ(Request.Start, Scene.NowMs + 1000) << Case.Name;
            EXPECT_EQ(Request.Duration, 1500u) << Case.Name;
            EXPECT_EQ(Request.Expiry, Scene.NowMs + 1000 + 1500 + 7) << Case.Name;
        }
        // The level's capture list is back in place after the call.
        EXPECT_EQ(gVoiceCapture, Case.bLevelCapture ? &Scene.LevelCapture : nullptr) << Case.Name;
    }
}

TEST(WorldVoices, TheLevelsCaptureListTakesVoicesWithoutASoundSystem)
{
    FVoiceScene Scene(false, true);
    // Passing the level's own list as the player's list routes the event there even without a
    // sound system.
    PlayWorldVoice(16, 500, 1000, 3000, gVoiceCapture);
    ASSERT_EQ(Scene.LevelCapture.size(), 1u);
    EXPECT_EQ(Scene.LevelCapture[0].Id, 16);
    EXPECT_EQ(Scene.LevelCapture[0].Grace, 3000u);
}
