// The world simulation stepped with a published sound system: the sounds
// that world code starts reach the mixer and come out of its rendering.

#include "Sound/System/SoundSystemFixture.h"
#include "Support/Clock/DrivenSteadyClock.h"

#include "Game/Build/WorldBuild.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Physics/Motion.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Sound/Dsp/MixerLaws.h"
#include "Support/BlockTextBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/SoundBuilder.h"
#include "Support/World/MotionFixtures.h"
#include "Support/World/WorldBuildFixtures.h"
#include "Support/World/WorldStepper.h"

#include <cmath>

namespace
{
using namespace Fixture;

constexpr int32_t SubStepMs = 14;
// The value of the sound that every FX animation starts on its first frame.
constexpr float FxSoundValue = 0.25f;

// Every FX class shows this GAF: two frames, the first starting a sound.
std::vector<uint8_t> SoundingFxGaf()
{
    FGafBuilder Gaf;
    Gaf.AddBitmap(CountingBitmap(8, 8));
    FGafAnimation Animation = SimpleAnimation("fx", {1, 1}, 4, false);
    Animation.Frames[0].EventFlags = 1;
    Animation.Frames[0].EventValue = 1;
    Gaf.AddAnimation(std::move(Animation));
    Gaf.AddSound(*MakeConstantSample({FxSoundValue}, 2205, 22050));
    return Gaf.Build();
}

// Open floor with the player's craft; its FX classes all sound, and the
// explosion is heard positionally on channels 6 to 16.
FLevelBuilder SoundingLevel()
{
    FLevelBuilder Builder;
    Builder.Grid(24, 48).PlayerStart(300, 200);
    AddStandardFxClasses(Builder);
    Builder.SetFile("common\\data\\fx.gaf", SoundingFxGaf());
    FClassSpec* Explosion = Builder.FindClass("explosion");
    Explosion->Properties.push_back({"Sample-channel-range", "6, 16"});
    Explosion->Properties.push_back({"Sample-channel-priority", "100"});
    FClassSpec* Craft = Builder.FindClass("talox");
    for (FBlockProperty Key : std::initializer_list<FBlockProperty>{{"Acceleration-step", "1"},
                                                                    {"Decceleration-step", "0.5"},
                                                                    {"Speed-max", "40"},
                                                                    {"Elasticity", "0.5"},
                                                                    {"Grip", "1"},
                                                                    {"Turn-timeout", "20"},
                                                                    {"Use-inertia", "1"},
                                                                    {"Friction-factor", "0.9, 0.9"},
                                                                    {"Friction-threshold", "0.01, 0.01"},
                                                                    {"Can-turn-on-place", "1"}})
    {
        Craft->Properties.push_back(std::move(Key));
    }
    Craft->Children = {MakeBlock("Thrust", "", {{"Initial", "0"}, {"Min", "-10"}, {"Max", "30"}}),
                       MakeBlock("Weight", "", {{"Initial", "10"}}),
                       MakeBlock("Energy", "", {{"Initial", "30"}, {"Max", "30"}})};
    // Cash under the craft: picking it up speaks a money voice.
    AddItemClass(Builder, "cash-pile", {{"Add-Money", "100"}});
    Builder.Place("cash-pile", 300, 200);
    return Builder;
}

bool IsFxSound(const Sound::FSample* Sample)
{
    return Sample && !Sample->Samples.empty() && Sample->Samples[0] == FxSoundValue;
}

TEST(WorldSound, TheWorldsSoundsReachTheMixer)
{
    FSoundGlobalsGuard Guard;
    FLevelBuilder Builder = SoundingLevel();
    FArchiveBuilder Files = Builder.Archive();
    for (const FSoundFile& File : StandardSounds())
    {
        Files.Add("common/data/sound/" + File.Name, MakeConstantWav(File.Value, File.Frames));
    }
    for (const char* Voice : {"laugh-1", "hey", "yo", "give-me"})
    {
        Files.Add(std::string("common/data/sound/english/v-") + Voice + ".wav", MakeConstantWav(4000, 11025));
    }
    const FResourceArchive Archive = Files.Open();
    FLevel Level = LoadBuiltLevel(Builder, Archive);
    const FTerrainCollision Collision = BuildCollision(Level);
    std::vector<FObject> Objects = BuildAllObjects(Level);
    const std::optional<uint64_t> PlayerIndex = FindPlayerStart(Level);
    ASSERT_TRUE(PlayerIndex);
    auto World = BuildWorld(Level, Level.PlacedObjects[*PlayerIndex], Archive, Objects, false);
    auto Lifts = ParseLiftsAndGates(Level, Archive, Objects);
    auto PlayerProps = ParsePlacedMotionProperties(Level.PlacedObjects[*PlayerIndex]);
    ASSERT_TRUE(World) << World.error();
    ASSERT_TRUE(Lifts) << Lifts.error();
    ASSERT_TRUE(PlayerProps) << PlayerProps.error();
    std::vector<FItem> Items = BuildItems(Level);
    FPlayerState Player = BuildPlayerState(Level.PlacedObjects[*PlayerIndex]);
    Player.Energy = 1e6f;
    FMotionState Motion = MakeMotionState(Level.PlacedObjects[*PlayerIndex], *PlayerProps);
    FMessageList Messages;
    FWorldStepper Stepper{Level,  Collision,    *World, Objects,      *Lifts,  Items,
                          Motion, *PlayerProps, Player, *PlayerIndex, Messages};

    FSoundSystem System(Archive);
    System.Mixer.DeviceRate = 22050;
    int64_t Now = 1000;
    const FScopedSteadyClock Clock([&Now] { return Now * 1000000; });
    System.Publish();
    gVoiceCapture = nullptr;
    System.ApplyAudioSettings({}, 1);
    System.SetAmbience(Builder.LevelPath());
    SetListenerPosition(Motion.Position.X, Motion.Position.Y, 0.0f);

    // Explosions go off ever further to the listener's right while the
    // world steps; each is heard by the distance rules until it is too far.
    struct FHeard
    {
        uint32_t Channel = 0;
        int32_t Volume = 0;
        int32_t Pan = 0;
    };
    std::vector<FHeard> Heard;
    std::vector<float> Out(2 * 309);
    float Loudest = 0.0f;
    bool bVoiceHeard = false;
    for (int32_t Step = 0; Step < 600; ++Step)
    {
        if (Step % 60 == 0)
        {
            const float Distance = 100.0f * static_cast<float>(Step / 60);
            World->SpawnFx("explosion", Motion.Position.X + Distance, Motion.Position.Y, 0.0f, 0.0f, 0.0f);
            std::lock_guard Lock(System.Mixer.Mutex);
            FHeard Now;
            for (uint32_t Channel = 1; Channel <= 16; ++Channel)
            {
                const Sound::FChannel& Record = System.Mixer.Channels[Channel - 1];
                if (IsFxSound(Record.Sample.get()) && Record.Position == 0.0)
                {
                    Now = FHeard{Channel, Record.Volume, Record.Pan};
                }
            }
            Heard.push_back(Now);
        }
        Stepper.SubStep(SubStepMs);
        Now += SubStepMs;
        System.UpdateVoices();
        bVoiceHeard = bVoiceHeard || System.Mixer.IsPlaying(5);
        System.Mixer.Render(Out.data(), 309);
        for (float Value : Out)
        {
            Loudest = std::max(Loudest, std::fabs(Value));
        }
    }
    EXPECT_EQ(Stepper.Pickups, 1u);
    // The pickup's voice went through the world's voice call to the queue.
    EXPECT_TRUE(bVoiceHeard);
    ASSERT_EQ(Heard.size(), 10u);
    // Full volume up to 400 px, then fading, silent from 800 px.
    for (size_t Index = 0; Index < Heard.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        if (Index >= 8)
        {
            EXPECT_EQ(Heard[Index].Channel, 0u);
            continue;
        }
        EXPECT_GE(Heard[Index].Channel, 6u);
        const int32_t Expected =
            Index <= 4 ? 32767 : static_cast<int32_t>((800.0f - 100.0f * Index) * 32767.0f / 400.0f);
        EXPECT_EQ(Heard[Index].Volume, Expected);
        EXPECT_EQ(Heard[Index].Pan > 0, Index > 0);
    }
    // The sounds come out of the mix, with the cave's reverb on them.
    EXPECT_GT(Loudest, FxSoundValue * Sound::VolumeToGain(32767) * 0.9f);
    EXPECT_NE(System.Mixer.Reverb, nullptr);
}
} // namespace
