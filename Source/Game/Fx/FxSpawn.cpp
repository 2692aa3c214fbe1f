/*
 * Loads FX classes from the level's class blocks and GAF files, and creates FX instances in the
 * world. LoadFxClass reads a class's animation, sound channel settings and FX keys once per name.
 * FindFxClass then resolves names to indices for SpawnFx, SpawnAttachedFx, SpawnBounceFx and the
 * flipper and explosion helpers. UpdateFxAnimation advances an FX by elapsed time through
 * EnterNextFxFrame, playing the sound tied to each newly entered frame. Every spawner calls it
 * once with zero time so that a first frame is entered at once. A loaded class is never replaced.
 */
#include "Game/Fx/Fx.h"

#include "Game/Level/Level.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Gaf/GafSprites.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"
#include "Sound/Positional/SoundSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// A bad class must not attach without limit.
constexpr int32_t MaxAttachedCopies = 64;
// GAF frame durations count ticks of this many milliseconds.
constexpr int32_t TickMs = 14;
// Priority for frame sounds of classes whose channel mask is zero.
constexpr uint32_t PlainSoundPriority = 127;

// Clamps to the int32 range, so a long frame duration or a huge elapsed time cannot wrap TimeLeft;
// for example, INT32_MAX plus 14 stays INT32_MAX.
int32_t AddSaturated(int32_t Value, int64_t Delta)
{
    return static_cast<int32_t>(std::clamp<int64_t>(Value + Delta, INT32_MIN, INT32_MAX));
}

// GafIndex is 1-based: index 1 picks the first decoded animation. Zero, negative values or values
// past the count fail with the same message naming the class, the index and the path.
std::expected<FGafAnimation, std::string> LoadFxAnimation(const FResourceArchive& Archive, std::string_view Name,
                                                          const std::string& GafPath, int32_t GafIndex)
{
    const auto Fail = [&]
    { return std::unexpected(fmt::format("FX class '{}': cannot load animation {} of {}", Name, GafIndex, GafPath)); };
    const auto File = Archive.Read(GafPath);
    if (!File)
    {
        return Fail();
    }
    const auto Bitmaps = DecodeGafSprites(*File);
    if (!Bitmaps)
    {
        return Fail();
    }
    auto Animations = DecodeGafAnimations(*File, Bitmaps->size());
    if (!Animations || GafIndex < 1 || static_cast<uint64_t>(GafIndex) > Animations->size())
    {
        return Fail();
    }
    return std::move((*Animations)[GafIndex - 1]);
}

// Most keys come from the FX block, while Uniq-at-xy, Altitude and the CREATE children come from
// the class block. A Stretch-ratio read as zero becomes 1.
void ReadFxKeys(const FBlock& ClassBlock, const FBlock& FxBlock, FFxClass& Class)
{
    Class.bLoop = ReadBlockFlag(&FxBlock, "Loop");
    Class.bUniqAtXy = ReadBlockFlag(&ClassBlock, "Uniq-at-xy");
    const float Stretch = ReadBlockFloat(&FxBlock, "Stretch-ratio");
    Class.StretchRatio = Stretch != 0.0f ? Stretch : 1.0f;
    Class.CheckEvent = ParseCheckEvent(FxBlock.Get("Check-event"));
    Class.Count = ReadBlockInt(&FxBlock, "Count");
    Class.bCircular = ReadBlockFlag(&FxBlock, "Circular");
    Class.AngularSpeed = ReadBlockFloat(&FxBlock, "Angular-speed");
    Class.Ray = ReadBlockFloat(&FxBlock, "Ray");
    Class.Phase = ReadBlockFloat(&FxBlock, "Phase");
    Class.VerticalAmplitude = ReadBlockFloat(&FxBlock, "Vertical-amplitude");
    Class.VerticalPulsation = ReadBlockFloat(&FxBlock, "Vertical-pulsation");
    Class.VerticalPhase = ReadBlockFloat(&FxBlock, "Vertical-phase");
    Class.OnTimeout = ReadBlockInt(&FxBlock, "On-timeout");
    Class.OffTimeout = ReadBlockInt(&FxBlock, "Off-timeout");
    Class.Altitude = ReadBlockInt(&ClassBlock, "Altitude");
    for (const FBlock& Child : ClassBlock.Children)
    {
        if (Child.Keyword == "CREATE")
        {
            Class.Creates.push_back(ParseCreateSpec(Child));
        }
    }
}

// Bit 0 of the event flags marks a sound, and EventValue is a 1-based index into the animation's
// sound list. The returned pointer shares ownership of the whole list, so the sample stays alive
// as long as the list does.
std::shared_ptr<const Sound::FSample> FrameSample(const FGafAnimation& Animation, const FGafFrame& Frame)
{
    if (!(Frame.EventFlags & 1) || !Animation.Sounds || Frame.EventValue < 1 ||
        Frame.EventValue > Animation.Sounds->size())
    {
        return nullptr;
    }
    return std::shared_ptr<const Sound::FSample>(Animation.Sounds, &(*Animation.Sounds)[Frame.EventValue - 1]);
}

// Expects Fx.Animation.Frame to be a valid 1-based frame, as EnterNextFxFrame leaves it. With no
// channel mask, the sound plays untracked, without pan or filter. Otherwise it plays only when
// audible at the FX's position, and the tracked handle replaces Fx.Animation.Sound so
// UpdateFxAnimation can keep moving it.
void PlayFxFrameSound(FFx& Fx, const FGafAnimation& Animation, const FSoundSource& Source)
{
    auto Sample = FrameSample(Animation, Animation.Frames[Fx.Animation.Frame - 1]);
    if (!Sample)
    {
        return;
    }
    if (Source.ChannelMask == 0)
    {
        Sound::gMixer->Play(std::move(Sample), false, PlainSoundPriority, 0xFFFF, std::nullopt, std::nullopt, 0.0f);
        return;
    }
    const int32_t Volume = Source.VolumeAt(Sound::GetEffectsVolume());
    if (Volume > 0)
    {
        Fx.Animation.Sound = Sound::gMixer->PlayTracked(std::move(Sample), false, Source.Priority, Source.ChannelMask,
                                                        Volume, Source.PanAt(), Source.LowPassAt());
    }
}

// Enters the next frame; false once the animation has ended.
bool EnterNextFxFrame(FFx& Fx, const FFxClass& Class, bool bForceLoop)
{
    const size_t FrameCount = Class.Animation.Frames.size();
    FAnimationState& State = Fx.Animation;
    ++State.Frame;
    // Past the last frame, a looping animation restarts at LoopStart, where 0 means frame 1;
    // otherwise Frame becomes 0. Example with 5 frames and LoopStart 3: frame 6 becomes 3.
    if (State.Frame > FrameCount)
    {
        State.Frame =
            (Class.bLoop || bForceLoop) ? static_cast<uint32_t>(Class.LoopStart == 0 ? 1 : Class.LoopStart) : 0;
    }
    // A frame of zero, or a LoopStart beyond the frame count, ends the animation; an empty
    // animation ends on its first step.
    if (State.Frame == 0 || State.Frame > FrameCount)
    {
        State.Frame = 0;
        State.bFinished = true;
        return false;
    }
    // The duration is added to the leftover, possibly negative, time so lateness carries over: a
    // TimeLeft of -5 plus a 2-tick frame gives 23.
    State.TimeLeft = AddSaturated(State.TimeLeft, int64_t{Class.Animation.Frames[State.Frame - 1].Duration} * TickMs);
    return true;
}
} // namespace

// Linear search; names compare exactly, with no case folding.
std::optional<uint64_t> FindFxClass(const FWorld& WorldState, std::string_view Name)
{
    for (uint64_t Index = 0; Index < WorldState.FxClasses.size(); ++Index)
    {
        if (WorldState.FxClasses[Index].Name == Name)
        {
            return Index;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> LoadFxClass(FWorld& WorldState, const FLevel& Level, const FResourceArchive& Archive,
                                             std::string_view Name)
{
    // An empty name or an already loaded class counts as success, so callers may load the same
    // name repeatedly.
    if (Name.empty() || FindFxClass(WorldState, Name))
    {
        return {};
    }
    const FBlock* ClassBlock = Level.FindClass(Name);
    const auto Gaf = Level.ClassGafs.find(Name);
    const FBlock* FxBlock = ClassBlock != nullptr ? ClassBlock->FindType("FX") : nullptr;
    // The class needs both an FX type block and an entry in the level's class-to-GAF map.
    if (FxBlock == nullptr || Gaf == Level.ClassGafs.end())
    {
        return std::unexpected(fmt::format("unknown FX class '{}'", Name));
    }
    FFxClass Class;
    Class.Name = std::string(Name);
    Class.GafPath = Gaf->second;
    Class.GafIndex = ReadBlockInt(ClassBlock, "GAF-index");
    auto Animation = LoadFxAnimation(Archive, Name, Class.GafPath, Class.GafIndex);
    if (!Animation)
    {
        return std::unexpected(Animation.error());
    }
    // Only the channel mask and priority of this source are kept; the position is supplied per
    // instance when a sound plays.
    const FSoundSource Source = MakeSoundSource(0.0f, 0.0f, 0.0f, ClassBlock->Get("Sample-channel-range"),
                                                ClassBlock->Get("Sample-channel-priority"));
    Class.SoundChannels = Source.ChannelMask;
    Class.SoundPriority = Source.Priority;
    Class.Animation = std::move(*Animation);
    // The loop start comes from the animation itself; ReadFxKeys does not change it.
    Class.LoopStart = static_cast<int32_t>(Class.Animation.LoopStart);
    ReadFxKeys(*ClassBlock, *FxBlock, Class);
    WorldState.FxClasses.push_back(std::move(Class));
    return {};
}

// Subtracts the elapsed time, then enters frames while TimeLeft is not positive. A TimeLeft of 0
// therefore enters the next frame even with 0 ms elapsed, which the spawners rely on. A finished
// animation is left untouched, and frame sounds play only while sound is running.
void UpdateFxAnimation(FFx& Fx, const FFxClass& Class, int32_t ElapsedMs, bool bForceLoop)
{
    FAnimationState& State = Fx.Animation;
    if (State.bFinished)
    {
        return;
    }
    FSoundSource Source{Fx.X, Fx.Y, Fx.Altitude, Class.SoundChannels, Class.SoundPriority};
    const bool bSound = IsSoundRunning();
    State.TimeLeft = AddSaturated(State.TimeLeft, -int64_t{ElapsedMs});
    // Frames that last no time would step forever: one pass over the frames
    // per call at most.
    const size_t StepLimit = Class.Animation.Frames.size() + 1;
    for (size_t Steps = 0; State.TimeLeft <= 0 && Steps < StepLimit; ++Steps)
    {
        if (!EnterNextFxFrame(Fx, Class, bForceLoop))
        {
            break;
        }
        if (bSound)
        {
            PlayFxFrameSound(Fx, Class.Animation, Source);
        }
    }
    // A tracked sound from an earlier frame keeps following the FX's current position.
    if (bSound && State.Sound.Channel != 0)
    {
        State.Sound.Update(Source);
    }
}

// Unknown class names are ignored silently. DamageDelay starts at 500 here, while attached FX
// start at 0.
void FWorld::SpawnFx(std::string_view Name, float X, float Y, float Altitude, float Damage, float DamageZone)
{
    const auto ClassIndex = FindFxClass(*this, Name);
    if (!ClassIndex)
    {
        return;
    }
    const FFxClass& Class = FxClasses[*ClassIndex];
    FFx Fx;
    Fx.ClassIndex = *ClassIndex;
    Fx.X = X;
    Fx.Y = Y;
    Fx.Altitude = Altitude;
    Fx.Animation.bFinished = Class.Animation.Frames.empty();
    Fx.Damage = Damage;
    Fx.DamageZone = DamageZone;
    Fx.DamageDelay = 500;
    Fx.CreateTimers = MakeCreateTimers(Class.Creates);
    UpdateFxAnimation(Fx, Class, 0, false);
    this->Fx.push_back(std::move(Fx));
}

// Names are walked from last to first, and each class's copies from the highest index down, each
// pushed onto AttachedFx. Classes that are not loaded, or that have a Count below 1, add nothing.
void FWorld::SpawnAttachedFx(uint64_t Owner, float X, float Y, float Altitude, const std::vector<std::string>& Names)
{
    for (auto Name = Names.rbegin(); Name != Names.rend(); ++Name)
    {
        const auto ClassIndex = FindFxClass(*this, *Name);
        if (!ClassIndex || FxClasses[*ClassIndex].Count < 1)
        {
            continue;
        }
        const FFxClass& Class = FxClasses[*ClassIndex];
        // Copies are capped at MaxAttachedCopies, while the angle step always divides the full
        // circle by Count. For example, Count 4 gives angles Phase, Phase plus pi/2, and so on.
        const int32_t Count = std::min(Class.Count, MaxAttachedCopies);
        const float Step = static_cast<float>(2.0 * std::numbers::pi / Class.Count);
        for (int32_t Copy = Count - 1; Copy >= 0; --Copy)
        {
            FAttachedFx Attached;
            Attached.Fx.ClassIndex = *ClassIndex;
            Attached.Fx.X = X;
            Attached.Fx.Y = Y;
            // The class's Altitude is an offset added to the owner's truncated altitude.
            Attached.Fx.Altitude = static_cast<float>(TruncateToInt64(Altitude) + int64_t{Class.Altitude});
            Attached.Fx.Animation.bFinished = Class.Animation.Frames.empty();
            Attached.Fx.DamageDelay = 0;
            Attached.Owner = Owner;
            Attached.Angle = static_cast<float>(Copy * static_cast<double>(Step) + Class.Phase);
            Attached.OnLeft = Class.OnTimeout;
            Attached.OffLeft = Class.OffTimeout;
            Attached.CreateTimers = MakeCreateTimers(Class.Creates);
            UpdateFxAnimation(Attached.Fx, Class, 0, true);
            AttachedFx.push_back(std::move(Attached));
        }
    }
}

// Nothing spawns when A lies 1.5 view widths or more from R horizontally, or 720 pixels or more
// vertically.
void SpawnBounceFx(FWorld& WorldState, const FImpactFxNames& Names, FVector2 A, FVector2 B, FVector2 R)
{
    if (!(std::fabs(static_cast<double>(A.X) - R.X) < 1.5 * WorldState.ViewWidth &&
          std::fabs(static_cast<double>(A.Y) - R.Y) < 720.0))
    {
        return;
    }
    // The index gets 2 when B.Y exceeds A.Y and 1 when B.X exceeds A.X, while ties add nothing; so
    // B with both greater coordinates gives 3.
    const size_t Quarter = (B.Y > A.Y ? 2 : 0) + (B.X > A.X ? 1 : 0);
    const std::string& Name = Names[Quarter];
    const auto ClassIndex = FindFxClass(WorldState, Name);
    if (Name.empty() || !ClassIndex)
    {
        return;
    }
    // The FX goes at the truncated contact point, with 8 subtracted from Y.
    const float X = static_cast<float>(static_cast<int32_t>(TruncateToInt64(B.X)));
    const float Y = static_cast<float>(static_cast<int32_t>(TruncateToInt64(static_cast<double>(B.Y) - 8.0)));
    // A running FX of the same class in the same 64 by 32 pixel cell suppresses a new one, so
    // repeated contacts do not stack effects.
    const auto SameTile = [&](const FFx& Fx)
    {
        return Fx.ClassIndex == *ClassIndex && !Fx.Animation.bFinished &&
               (TruncateToInt64(Fx.X) >> 6) == (TruncateToInt64(X) >> 6) &&
               (TruncateToInt64(Fx.Y) >> 5) == (TruncateToInt64(Y) >> 5);
    };
    if (std::ranges::any_of(WorldState.Fx, SameTile))
    {
        return;
    }
    WorldState.SpawnFx(Name, X, Y, 0.0f, 0.0f, 0.0f);
}

// Only surprise type 8 with a recorded contact point gives a bounce FX; the body position serves
// as both A and the reference point.
void FWorld::SpawnFlipperFx(const FMotionState& State, uint32_t SurpriseType)
{
    constexpr uint32_t PinballMalus = 8;
    if (SurpriseType != PinballMalus || !State.Contact)
    {
        return;
    }
    static const FImpactFxNames FlipperNames = {"flipper-bong-up-left", "flipper-bong-up-right",
                                                "flipper-bong-down-left", "flipper-bong-down-right"};
    SpawnBounceFx(*this, FlipperNames, State.Position, *State.Contact, State.Position);
}

// Each explosion spec spawns its boom FX, and whatever FX that call appended are tagged with the
// player's placed index.
void FWorld::SpawnPlayerExplosion(float X, float Y, float Altitude, uint64_t PlayerPlacedIndex)
{
    for (const FExplosionSpec& Spec : PlayerExplosions)
    {
        const size_t Before = Fx.size();
        SpawnFx(Spec.BoomFx, X, Y, Altitude, Spec.Damage, Spec.DamageZone);
        for (size_t Index = Before; Index < Fx.size(); ++Index)
        {
            Fx[Index].Owner = PlayerPlacedIndex;
            Fx[Index].bHasOwner = true;
        }
    }
}
