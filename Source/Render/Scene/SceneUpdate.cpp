/*
 * Refreshes each scene sprite from its placed object on every update. The lift/gate and animator
 * lists are first indexed by placed-object index. Each sprite whose placed index and sheet index
 * are in range then gets a new frame, position, depth key and draw mode. The whole list is
 * re-sorted at the end. Generator parts take their frame only from animation 0 of an animator,
 * while every other part goes through ChooseFrame, where each later rule overrides the earlier
 * ones.
 */
#include "Render/Scene/LevelScene.h"

#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Render/Scene/SceneDepth.h"

#include <unordered_map>

namespace
{
// Returns null when either index is past its list, so callers fall back to an empty frame instead
// of reading out of range.
const FGafFrame* FrameOf(const std::vector<FGafAnimation>& Animations, uint64_t Animation, uint64_t Frame)
{
    if (Animation >= Animations.size() || Frame >= Animations[Animation].Frames.size())
    {
        return nullptr;
    }
    return &Animations[Animation].Frames[Frame];
}

// A 1-based frame number of an animation, or the empty frame.
FGafFrame NumberedFrame(const std::vector<FGafAnimation>& Animations, uint64_t Animation, uint32_t Number)
{
    // Number 0 means no frame and gives the empty frame rather than wrapping to a huge index;
    // Number 3 reads Frames[2].
    const FGafFrame* Frame = Number >= 1 ? FrameOf(Animations, Animation, Number - 1) : nullptr;
    return Frame ? *Frame : FGafFrame{};
}

// Clamps at zero so a negative sum becomes index 0 instead of wrapping to a huge unsigned value;
// Base 0 with Part -1 gives 0.
uint64_t Offset(int64_t Base, int64_t Part)
{
    return static_cast<uint64_t>(std::max<int64_t>(Base + Part, 0));
}

// Pointers into the spans passed to UpdateSceneSprites, valid only during that call; a later entry
// with the same placed index replaces an earlier one.
struct FLookups
{
    std::unordered_map<uint64_t, const FLiftGate*> Lifts;
    std::unordered_map<uint64_t, const FSceneAnimator*> Animators;
};

void UpdateGeneratorPart(FSceneSprite& Sprite, const FPlacedObject& Placed,
                         const std::vector<FGafAnimation>& Animations, const FLookups& Lookups)
{
    // Cleared first so that a missing, held or finished animator, or an empty sheet, leaves the
    // part with no picture.
    Sprite.Frame = {};
    const auto Found = Lookups.Animators.find(Sprite.PlacedIndex);
    if (Found != Lookups.Animators.end() && !Animations.empty())
    {
        const FSceneAnimator& Animator = *Found->second;
        if (!Animator.bHeld && !Animator.State.bFinished)
        {
            Sprite.Frame = NumberedFrame(Animations, 0, Animator.State.Frame);
        }
    }
    Sprite.X = static_cast<float>(SceneDepth::Round(Placed.X));
    Sprite.Y = SceneDepth::BodyY(Placed);
    // Uses the body's row rule pushed 90 rows further down the depth order; row 100 on layer 0
    // gives key 400 + 360 = 760.
    Sprite.DepthKey = SceneDepth::BodyKey(Placed) + SceneDepth::GeneratorKeyOffset;
}

// Rules apply in order, each overriding the last: the object's default animation at frame 1, then
// legs for non-aim parts, then an animator and then a lift/gate for non-shadow parts, then the aim
// or turret-base frame, and last bOnlyBase hiding non-shadow aim and turret parts.
FGafFrame ChooseFrame(const FSceneSprite& Sprite, const FPlacedObject& Placed,
                      const std::vector<FGafAnimation>& Animations, const FLegAnimationList& Legs,
                      const FLookups& Lookups)
{
    const bool bShadow = Sprite.bShadow;
    const uint64_t Chosen = PickObjectAnimation(Placed, bShadow);
    FGafFrame Frame = NumberedFrame(Animations, Chosen, 1);

    if (Sprite.PlacedIndex < Legs.size() && Legs[Sprite.PlacedIndex] && !Sprite.bAimPart)
    {
        const FLegAnimations& Leg = *Legs[Sprite.PlacedIndex];
        const uint64_t Animation = bShadow ? Leg.ShadowAnimation : Leg.Animation;
        const uint32_t Number = bShadow ? Leg.ShadowFrame : Leg.FrameNumber;
        // An inactive leg entry blanks the frame instead of keeping the default.
        Frame = Leg.bActive ? NumberedFrame(Animations, Animation, Number) : FGafFrame{};
    }
    if (!bShadow)
    {
        if (const auto Found = Lookups.Animators.find(Sprite.PlacedIndex); Found != Lookups.Animators.end())
        {
            const FSceneAnimator& Animator = *Found->second;
            // A finished animation shows nothing instead of holding its last frame.
            Frame = Animator.State.bFinished ? FGafFrame{}
                                             : NumberedFrame(Animations, Animator.Animation, Animator.State.Frame);
        }
        if (const auto Found = Lookups.Lifts.find(Sprite.PlacedIndex); Found != Lookups.Lifts.end())
        {
            const FLiftGate& Lift = *Found->second;
            // Lift animations are numbered from 1 after the object's GafIndex; GafIndex 5 with
            // CurrentAnimation 2 reads animation 6.
            const uint64_t Animation = Offset(Placed.GafIndex, static_cast<int64_t>(Lift.CurrentAnimation) - 1);
            // Delta-base sprites always show frame 1; a finished playback gives Number 0, which
            // NumberedFrame turns into the empty frame.
            const uint32_t Number = Sprite.bDeltaBase ? 1 : (Lift.Playback.bFinished ? 0 : Lift.Playback.Frame);
            Frame = NumberedFrame(Animations, Animation, Number);
        }
    }
    // Both the aim frames and the turret base come from the animation 23 after the object's
    // GafIndex.
    const uint64_t AimAnimation = Offset(Placed.GafIndex, 23);
    if (Sprite.bAimPart)
    {
        // A Dir outside 0..23 falls back to 0; an AimDirection of 1 or more overrides it as a
        // 1-based index, so AimDirection 5 reads frame 4.
        const int32_t Dir = (Placed.Dir >= 0 && Placed.Dir < 24) ? Placed.Dir : 0;
        const int32_t Index = Placed.AimDirection >= 1 ? Placed.AimDirection - 1 : Dir;
        const FGafFrame* Aim = FrameOf(Animations, AimAnimation, static_cast<uint64_t>(Index));
        Frame = Aim ? *Aim : FGafFrame{};
    }
    // The turret base takes frame 0 of the aim animation whether or not the sprite is a shadow.
    if (Sprite.bTurretBase)
    {
        const FGafFrame* BaseFrame = FrameOf(Animations, AimAnimation, 0);
        Frame = BaseFrame ? *BaseFrame : FGafFrame{};
    }
    else if (Placed.bOnlyBase && !bShadow && (Sprite.bAimPart || Placed.SubType == "turret"))
    {
        Frame = {};
    }
    return Frame;
}
} // namespace

void UpdateSceneSprites(FLevelScene& Scene, const FLevel& Level, const FLegAnimationList& Legs,
                        std::span<const FLiftGate> LiftsAndGates, std::span<const FSceneAnimator> Animators)
{
    FLookups Lookups;
    for (const FLiftGate& Lift : LiftsAndGates)
    {
        Lookups.Lifts[Lift.PlacedIndex] = &Lift;
    }
    for (const FSceneAnimator& Animator : Animators)
    {
        Lookups.Animators[Animator.PlacedIndex] = &Animator;
    }
    for (FSceneSprite& Sprite : Scene.Sprites)
    {
        // Sprites pointing past the level's objects or the scene's sheets are skipped and keep
        // their previous frame, position and key.
        if (Sprite.PlacedIndex >= Level.PlacedObjects.size() || Sprite.GafIndex >= Scene.Animations.size())
        {
            continue;
        }
        const FPlacedObject& Placed = Level.PlacedObjects[Sprite.PlacedIndex];
        const std::vector<FGafAnimation>& Animations = Scene.Animations[Sprite.GafIndex];
        if (Sprite.bGeneratorPart)
        {
            UpdateGeneratorPart(Sprite, Placed, Animations, Lookups);
        }
        else
        {
            Sprite.Frame = ChooseFrame(Sprite, Placed, Animations, Legs, Lookups);
            Sprite.X = static_cast<float>(SceneDepth::Round(Placed.X));
            // Shadows sit on the rounded ground row, while bodies are lifted by BodyY.
            Sprite.Y = Sprite.bShadow ? static_cast<float>(SceneDepth::Round(Placed.Y)) : SceneDepth::BodyY(Placed);
            Sprite.DepthKey = SceneDepth::PartKey(Placed, Sprite.bShadow);
        }
        // Set after either branch has chosen the frame, because the mode follows that frame's
        // flags.
        Sprite.Mode = DrawModeFromFlags(Sprite.Frame);
    }
    // Sorting only after every key is refreshed puts moved objects back into draw order.
    SortSceneSprites(Scene.Sprites);
}
