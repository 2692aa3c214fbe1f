#include "Game/State/WorldSupport.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Voices queued through the hook, as the sound front end would take them.
std::vector<FVoiceEvent> gQueued;

bool RecordQueued(const FVoiceEvent& Voice)
{
    gQueued.push_back(Voice);
    return true;
}

// Publishes (or not) a sound system with a voice queue and a capture list,
// and restores all of it afterwards. The sound system pointer is never
// followed.
struct FVoiceScene
{
    int Dummy = 0;
    std::vector<FVoiceEvent> LevelCapture;

    FVoiceScene(bool bSoundSystem, bool bLevelCapture)
    {
        gQueued.clear();
        ActiveSoundSystem = bSoundSystem ? reinterpret_cast<FSoundSystem*>(&Dummy) : nullptr;
        gQueueVoice = bSoundSystem ? RecordQueued : nullptr;
        gVoiceCapture = bLevelCapture ? &LevelCapture : nullptr;
    }
    ~FVoiceScene()
    {
        ActiveSoundSystem = nullptr;
        gQueueVoice = nullptr;
        gVoiceCapture = nullptr;
        gQueued.clear();
    }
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
        PlayWorldVoice(43, 1000, 1500, 7, Case.bPlayerCapture ? &PlayerCapture : nullptr);
        EXPECT_EQ(gQueued.size(), Case.Queued) << Case.Name;
        EXPECT_EQ(Scene.LevelCapture.size(), Case.LevelCaptured) << Case.Name;
        ASSERT_EQ(PlayerCapture.size(), Case.PlayerCaptured) << Case.Name;
        const std::vector<FVoiceEvent>& Landed = Case.PlayerCaptured != 0 ? PlayerCapture : gQueued;
        if (!Landed.empty())
        {
            EXPECT_EQ(Landed[0].Id, 43) << Case.Name;
            EXPECT_EQ(Landed[0].Delay, 1000) << Case.Name;
            EXPECT_EQ(Landed[0].Duration, 1500u) << Case.Name;
            EXPECT_EQ(Landed[0].Grace, 7u) << Case.Name;
        }
        // The level's capture list is back in place after the call.
        EXPECT_EQ(gVoiceCapture, Case.bLevelCapture ? &Scene.LevelCapture : nullptr) << Case.Name;
    }
}

TEST(WorldVoices, TheLevelsCaptureListTakesVoicesWithoutASoundSystem)
{
    FVoiceScene Scene(false, true);
    PlayWorldVoice(16, 500, 1000, 3000, gVoiceCapture);
    ASSERT_EQ(Scene.LevelCapture.size(), 1u);
    EXPECT_EQ(Scene.LevelCapture[0].Id, 16);
    EXPECT_EQ(Scene.LevelCapture[0].Grace, 3000u);
}
