// The weapons of the level's turrets are heard where the turret stands, on
// the channels its class allows, as the player hears any other craft's.

#include "LevelLoopFixture.h"

#include "Core/Directions.h"
#include "Game/Combat/Weapons.h"
#include "Sound/Mixer/Mixer.h"
#include "Sound/System/SoundSystem.h"

using LevelTest::FLoopRun;

namespace
{
// A sound system on the silent device, held still so that what starts stays
// on its channel until the test looks.
class FHeldSound
{
public:
    FHeldSound() : System(LevelTest::DemoArchive())
    {
        bStarted = System.Start(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null);
        System.ApplyAudioSettings({}, 1);
        System.SetPaused(true);
    }

    // The channels 1..16 that play the sample now.
    std::vector<uint32_t> ChannelsPlaying(const std::shared_ptr<const Sound::FSample>& Sample)
    {
        std::vector<uint32_t> Found;
        std::lock_guard Lock(System.Mixer.Mutex);
        for (uint32_t Channel = 1; Channel <= System.Mixer.Channels.size(); ++Channel)
        {
            if (Sample && System.Mixer.Channels[Channel - 1].Sample == Sample)
            {
                Found.push_back(Channel);
            }
        }
        return Found;
    }

    FSoundSystem System;
    bool bStarted = false;
};

FObject* FindTurret(FLevelState& State)
{
    const auto Found =
        std::ranges::find_if(State.Objects, [](const FObject& Object) { return Object.Turret.has_value(); });
    return Found == State.Objects.end() ? nullptr : &*Found;
}

void PlaceCraft(FLevelPlayer& Player, FVector2 Position)
{
    FMotionState& Motion = *Player.Motion;
    Motion.Position = Position;
    Motion.PrevPosition = Position;
    Motion.WorldPosition = ScreenToWorld(Position);
    Motion.Inertia = {};
}
} // namespace

TEST(ObjectSound, ATurretsShotIsHeardOnItsClassChannels)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FHeldSound Sound;
    ASSERT_TRUE(Sound.bStarted);
    FLevelState& State = Run.State();
    FObject* Turret = FindTurret(State);
    ASSERT_NE(Turret, nullptr);
    // The synthetic classes name no sounds: the turret's gun goes "bip", on
    // channels 9 to 12.
    State.World->WeaponClasses.at(Turret->Turret->Weapon.ClassIndex).FireSound = "bip.wav";
    FBlock& Class = State.Level.PlacedObjects[Turret->PlacedIndex].Class;
    Class.Properties.push_back({"Sample-channel-range", "9 , 12"});
    Class.Properties.push_back({"Sample-channel-priority", "100"});
    const std::shared_ptr<const Sound::FSample> Bip = Sound.System.FindSample("bip.wav");
    ASSERT_NE(Bip, nullptr);

    // The craft waits in the turret's line of fire, well within its reach.
    const FVector2 Line = DirectionVector(18, 200.0f);
    const FVector2 Target{Turret->Motion.Position.X + Line.X, Turret->Motion.Position.Y + Line.Y};
    PlaceCraft(State.Local(), Target);
    std::vector<uint32_t> Heard;
    for (int Frame = 0; Frame < 600 && Heard.empty(); ++Frame)
    {
        EXPECT_FALSE(Run.Frame());
        PlaceCraft(State.Local(), Target);
        Heard = Sound.ChannelsPlaying(Bip);
    }
    ASSERT_EQ(Heard.size(), 1u) << "no shot was heard";
    EXPECT_GE(Heard[0], 9u);
    EXPECT_LE(Heard[0], 12u);
    EXPECT_EQ(Turret->Turret->bFireStarted, 0) << "the shot is heard once";
}
