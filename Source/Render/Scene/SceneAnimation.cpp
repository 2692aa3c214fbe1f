/*
 * Animates a level scene each tick: map scenery, mobile objects with leg or rotor rows, and
 * looping object sprites. Scenery entries are queued as sprites and advanced in place.
 * StartAllLegAnimations builds one leg record per placed object, and UpdateObjectFrames then sets
 * each visible record's row and frame. CollectSceneAnimators turns eligible scene sprites into
 * animators, SyncSceneAnimators holds followers while their object is inactive, and
 * AdvanceSceneAnimators steps the rest. Visibility comes from a tile window made by
 * GetVisibleTileWindow.
 */
#include "Render/Scene/LevelScene.h"

#include "Game/Level/Level.h"
#include "Game/State/FxRecords.h"
#include "Game/State/ObjectTypes.h"
#include "Resources/Values/ValueParsers.h"
#include "Sound/Positional/SoundSource.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bit of FGafAnimation::Flags that makes an animation wrap to its loop start. Without it
// AnimationFrameAt stops on the last frame, and MakeSceneAnimator gives the sprite no animator.
constexpr uint32_t LoopFlag = 2;

// Returns null instead of indexing when either index is out of range, so callers skip stale GAF or
// animation indices.
const FGafAnimation* AnimationAt(const FLevelScene& Scene, uint64_t Gaf, uint64_t Animation)
{
    if (Gaf >= Scene.Animations.size() || Animation >= Scene.Animations[Gaf].size())
    {
        return nullptr;
    }
    return &Scene.Animations[Gaf][Animation];
}

bool IsNonZeroNumber(std::string_view Text)
{
    const std::optional<float> Value = ParseFloat(Text);
    return Value && *Value != 0.0f;
}

// A state that continues at frame Number with a fresh frame time.
FAnimationState ContinueAt(const FGafAnimation& Animation, uint32_t Number)
{
    FAnimationState State;
    State.Frame = Number - 1;
    State.TimeLeft = 0;
    State.Advance(Animation, 0);
    return State;
}

// Moves the object's rotor counter one step per call toward a target set by inertia speed (5, 10,
// 20 or 24), then maps the counter to a stage from 0 to 3. Above speed 2 the counter only climbs
// and settles at 25. Example: at speed 0.7 the target is 10, so the counter swings between 10 and
// 11, giving stage 2. At speed 0.3 it swings between 5 and 6, giving stage 1, so stage 0 appears
// only while spinning up.
int32_t RotorStep(FObject& Object)
{
    const float Speed = Object.Motion.InertiaSpeed;
    const int32_t Target = Speed > 2.0f ? 24 : Speed > 1.0f ? 20 : Speed > 0.5f ? 10 : 5;
    int32_t& Counter = Object.Mobile->RotorCounter;
    if (Counter <= Target)
    {
        ++Counter;
    }
    else if (Speed <= 2.0f)
    {
        --Counter;
    }
    return Counter < 5 ? 0 : Counter < 10 ? 1 : Counter < 20 ? 2 : 3;
}

// Walkers keep one state per heading, each on its own row. On a turn, the new heading's state
// resumes at the frame number the old state had, so the stride carries through the turn. If that
// frame is missing or the old state had finished, the new state starts finished. The state
// advances only while walking or on the tick of a turn.
void StepWalkerLegs(FLegAnimations& Leg, const std::vector<FGafAnimation>& Animations, const FPlacedObject& Placed,
                    int32_t Heading, bool bWalking, uint32_t ElapsedMs)
{
    // A heading beyond the leg states keeps the row it had and shows its
    // heading's frame, as an object without legs does.
    const int64_t Count = static_cast<int64_t>(Leg.States.size());
    if (Heading > Count)
    {
        return;
    }
    // Example: GafIndex 5 and heading 3 give row 6. The heading is at least 1 here because
    // UpdateObjectFrames skips smaller headings.
    const uint64_t Animation = static_cast<uint64_t>(Placed.GafIndex - 1 + Heading - 1);
    Leg.Animation = Animation;
    Leg.ShadowFrame = 1;
    if (Animation >= Animations.size())
    {
        return;
    }
    FAnimationState& State = Leg.States[Heading - 1];
    const bool bTurned = Heading != Leg.LastHeading;
    if (bTurned)
    {
        // LastHeading is copied from the object at start and may lie outside 1..Count; in that
        // case the current heading's own state is the source.
        const bool bValidLast = Leg.LastHeading >= 1 && Leg.LastHeading <= Count;
        const FAnimationState& Previous = bValidLast ? Leg.States[Leg.LastHeading - 1] : State;
        const uint32_t Number = Previous.bFinished ? 0 : Previous.Frame;
        if (Number >= 1 && Animations[Animation].Frames.size() >= Number)
        {
            State = ContinueAt(Animations[Animation], Number);
        }
        else
        {
            State = FAnimationState{};
            State.bFinished = true;
        }
        Leg.LastHeading = Heading;
    }
    if (bWalking || bTurned)
    {
        State.Advance(Animations[Animation], static_cast<int32_t>(ElapsedMs));
    }
    // A finished state shows frame 0; otherwise the frame is 1-based.
    Leg.FrameNumber = State.bFinished ? 0 : State.Frame;
}

// Spiders have four leg rows, one per group of six headings: group (Heading-1)/6, so headings 1-6
// use group 0 and 19-24 use group 3. Only a group's first heading (1, 7, 13, 19) animates, and
// only while walking. Any other case rebuilds the group's state from its animation and draws row 4
// with the heading as the frame. Example: heading 7 while walking advances row GafIndex, while
// heading 8 shows row 4, frame 8.
void StepSpiderLegs(FLegAnimations& Leg, const std::vector<FGafAnimation>& Animations, const FPlacedObject& Placed,
                    int32_t Heading, bool bWalking, uint32_t ElapsedMs)
{
    const int64_t Leg6 = (Heading - 1) / 6;
    if (Leg6 >= static_cast<int64_t>(Leg.States.size()))
    {
        return;
    }
    const uint64_t Animation = static_cast<uint64_t>(Placed.GafIndex - 1 + Leg6);
    // Offsets the shadow row that UpdateOneObject took from ShadowIndex, so each group gets its
    // own shadow row, drawn at frame 1.
    Leg.ShadowAnimation += static_cast<uint64_t>(Leg6);
    Leg.ShadowFrame = 1;
    FAnimationState& State = Leg.States[Leg6];
    if ((Heading - 1) % 6 == 0 && bWalking && Animation < Animations.size())
    {
        Leg.Animation = Animation;
        State.Advance(Animations[Animation], static_cast<int32_t>(ElapsedMs));
        Leg.FrameNumber = State.bFinished ? 0 : State.Frame;
        return;
    }
    State = Animation < Animations.size() ? FAnimationState(Animations[Animation]) : FAnimationState{};
    if (Animation >= Animations.size())
    {
        State.bFinished = true;
    }
    Leg.Animation = 4;
    Leg.FrameNumber = static_cast<uint32_t>(Heading);
}

// Sets the row and frame for one visible mobile object. By default the frame is the heading and
// the shadow row is ShadowIndex-1, clamped at 0. Each listed sub type then picks its row, and
// walkers and spiders step their leg states. Unlisted sub types keep whatever row the record
// already holds.
void UpdateOneObject(FLegAnimations& Leg, FObject& Object, const FPlacedObject& Placed,
                     const std::vector<FGafAnimation>& Animations, uint32_t ElapsedMs)
{
    const int32_t Heading = Object.Motion.Heading;
    const std::string& Kind = Placed.SubType;
    const int64_t G = Placed.GafIndex;
    // Only a thrust of exactly 1 counts as walking, so leg animations pause for any other value.
    const bool bWalking = Object.Mobile->Command.Thrust == 1;
    Leg.bActive = true;
    Leg.FrameNumber = static_cast<uint32_t>(Heading);
    Leg.ShadowFrame = static_cast<uint32_t>(Heading);
    Leg.ShadowAnimation = static_cast<uint64_t>(std::max(0, Placed.ShadowIndex - 1));
    if (Kind == "cop" || Kind == "burner")
    {
        Leg.Animation = 24;
    }
    else if (Kind == "thing")
    {
        Leg.Animation = static_cast<uint64_t>(std::max<int64_t>(G - 1, 0));
        Leg.FrameNumber = 1;
    }
    else if (Kind == "jeep" || Kind == "roller")
    {
        // One row per heading, counted from GafIndex, always at frame 1. Example: GafIndex 10 and
        // heading 4 give row 12.
        Leg.Animation = static_cast<uint64_t>(std::max<int64_t>(G - 1 + Heading - 1, 0));
        Leg.FrameNumber = 1;
    }
    else if (Kind == "tank")
    {
        // Tank rows come from the heading alone, without the GafIndex offset.
        Leg.Animation = static_cast<uint64_t>(Heading - 1);
        Leg.FrameNumber = 1;
    }
    else if (Kind == "heli")
    {
        Leg.Animation = static_cast<uint64_t>(std::max<int64_t>(G - 1 + RotorStep(Object), 0));
    }
    else if (Kind == "walker")
    {
        StepWalkerLegs(Leg, Animations, Placed, Heading, bWalking, ElapsedMs);
    }
    else if (Kind == "spider")
    {
        StepSpiderLegs(Leg, Animations, Placed, Heading, bWalking, ElapsedMs);
    }
}
} // namespace

// Tiles are 64 by 32 pixels, so X>>6 and Y>>5 give the tile column and row, and the max bounds are
// exclusive. Example: (130, 70) is column 2, row 2.
bool FTileWindow::Contains(float X, float Y) const
{
    const int64_t Column = static_cast<int64_t>(std::trunc(X)) >> 6;
    const int64_t Row = static_cast<int64_t>(std::trunc(Y)) >> 5;
    return Column >= MinX && Column < MaxX && Row >= MinY && Row < MaxY;
}

// Returns the 1-based frame shown ElapsedMs after frame 1 starts, with each frame lasting
// Duration*14. Past the end, a looping animation wraps to LoopStart (1 if out of range) and any
// other stays on its last frame. Example: durations 2 and 3 give 28 and 42; at 80, subtracting 28
// leaves 52 and subtracting 42 leaves 10, so the result is frame 1 if looping, else frame 2. An
// empty animation gives 0.
uint32_t AnimationFrameAt(const FGafAnimation& Animation, uint32_t ElapsedMs)
{
    const uint32_t Count = static_cast<uint32_t>(Animation.Frames.size());
    if (Count == 0)
    {
        return 0;
    }
    const uint32_t LoopStart = (Animation.LoopStart >= 1 && Animation.LoopStart <= Count) ? Animation.LoopStart : 1;
    uint32_t Index = 1;
    uint64_t Left = ElapsedMs;
    // Counts steps since the last frame with a nonzero duration. If more than Count steps pass
    // without one, the loop stops and returns the current index instead of spinning forever.
    uint32_t ZeroRun = 0;
    while (ZeroRun <= Count)
    {
        const uint64_t Duration = uint64_t{Animation.Frames[Index - 1].Duration} * 14;
        if (Left < Duration)
        {
            return Index;
        }
        if (Duration > 0)
        {
            ZeroRun = 0;
        }
        ++Index;
        if (Index > Count)
        {
            if (!(Animation.Flags & LoopFlag))
            {
                return Count;
            }
            Index = LoopStart;
        }
        Left -= Duration;
        ++ZeroRun;
    }
    return Index;
}

// The window starts one column left of X and spans ViewWidth/64+3 columns. Rows run from two above
// Y's row to 18 below it, 20 rows whatever the view height, all clamped to the map. Example: X
// 640, Y 320 and ViewWidth 640 give columns 9-21 and rows 8-27.
FTileWindow GetVisibleTileWindow(int32_t X, int32_t Y, int32_t ViewWidth, const FLevel& Level)
{
    const int32_t Row = Y / 32;
    FTileWindow Window;
    Window.MinX = std::max(0, X / 64 - 1);
    Window.MinY = Row < 2 ? 0 : Row - 2;
    Window.MaxX = std::min(static_cast<int32_t>(Level.MapColumns), Window.MinX + ViewWidth / 64 + 3);
    Window.MaxY = std::min(static_cast<int32_t>(Level.MapRows), Row < 2 ? 20 : Row + 18);
    return Window;
}

// Finds the tile bounding box of cells holding a valid block (1 to Blocks.size()) over all layers.
// Its pixel size is scaled to fit ViewWidth-80 by 400 and centred in ViewWidth by 480. Example: a
// 10 by 20 tile box is 640 by 640 pixels; with ViewWidth 800 the scale is min(720/640, 400/640) =
// 0.625, giving 400 by 400 at (200, 40). A map with no valid cell returns a default FMapFit.
FMapFit FitLevelMap(const FLevel& Level, float ViewWidth)
{
    const uint64_t Width = Level.MapColumns;
    const uint64_t Height = Level.MapRows;
    uint64_t MinX = UINT64_MAX, MinY = UINT64_MAX, MaxX = 0, MaxY = 0;
    for (uint64_t Layer = 0; Layer < Level.MapLayers; ++Layer)
    {
        for (uint64_t Y = 0; Y < Height; ++Y)
        {
            for (uint64_t X = 0; X < Width; ++X)
            {
                const uint64_t Cell = X + Y * Width + Width * Height * Layer;
                if (Cell >= Level.MapCells.size())
                {
                    continue;
                }
                const uint32_t Block = Level.MapCells[Cell];
                if (Block >= 1 && Block <= Level.Blocks.size())
                {
                    MinX = std::min(MinX, X), MinY = std::min(MinY, Y);
                    MaxX = std::max(MaxX, X), MaxY = std::max(MaxY, Y);
                }
            }
        }
    }
    FMapFit Fit;
    if (MinX == UINT64_MAX)
    {
        return Fit;
    }
    Fit.SourceX = static_cast<uint32_t>(MinX * 64);
    Fit.SourceY = static_cast<uint32_t>(MinY * 32);
    Fit.SourceWidth = static_cast<float>((MaxX - MinX + 1) * 64);
    Fit.SourceHeight = static_cast<float>((MaxY - MinY + 1) * 32);
    const float Scale = std::min((ViewWidth - 80.0f) / Fit.SourceWidth, 400.0f / Fit.SourceHeight);
    Fit.Width = std::floor(Scale * Fit.SourceWidth);
    Fit.Height = std::floor(Scale * Fit.SourceHeight);
    Fit.X = std::floor((ViewWidth - Fit.Width) / 2.0f);
    Fit.Y = std::floor((480.0f - Fit.Height) / 2.0f);
    return Fit;
}

void QueueMapAnimations(std::vector<FSceneSprite>& DrawList, std::span<const FAnimatedScenery> Scenery,
                        const FLevelScene& Scene, const FTileWindow& Window)
{
    for (const FAnimatedScenery& Entry : Scenery)
    {
        const std::optional<uint64_t> Gaf = Scene.FindGaf(Entry.GafPath);
        if (!Gaf || !Window.Contains(Entry.X, Entry.Y) || Entry.State.bFinished || Entry.State.Frame < 1)
        {
            continue;
        }
        const FGafAnimation* Animation = AnimationAt(Scene, *Gaf, Entry.AnimationIndex);
        if (!Animation || Entry.State.Frame > Animation->Frames.size())
        {
            continue;
        }
        FSceneSprite Sprite;
        Sprite.GafIndex = *Gaf;
        Sprite.PlacedIndex = SceneryPlacedIndex;
        Sprite.Frame = Animation->Frames[Entry.State.Frame - 1];
        Sprite.X = Entry.X;
        Sprite.Y = Entry.Y;
        const int64_t Row = static_cast<int64_t>(std::trunc(Entry.Y)) + Entry.DepthBias;
        // The low two bits tag the sprite kind for SortSceneSprites. Scenery uses 2, so it is
        // ordered by row plus DepthBias among other non-ground sprites. Example: Y 100.7 and bias
        // 5 give row 105 and key 422.
        Sprite.DepthKey = (static_cast<uint64_t>(Row) << 2) | 2;
        Sprite.Mode = DrawModeFromFlags(Sprite.Frame);
        DrawList.push_back(Sprite);
    }
}

void AdvanceMapAnimations(std::span<FAnimatedScenery> Scenery, const FLevelScene& Scene, const FTileWindow& Window,
                          uint32_t WorldTimeMs, uint32_t ElapsedMs)
{
    for (FAnimatedScenery& Entry : Scenery)
    {
        const std::optional<uint64_t> Gaf = Scene.FindGaf(Entry.GafPath);
        // An entry advances only after the world clock passes its StartTime and only while it is
        // in the window.
        if (!Gaf || static_cast<uint32_t>(Entry.StartTime) >= WorldTimeMs || !Window.Contains(Entry.X, Entry.Y))
        {
            continue;
        }
        if (const FGafAnimation* Animation = AnimationAt(Scene, *Gaf, Entry.AnimationIndex))
        {
            const FSoundSource Source{Entry.X, Entry.Y, 0.0f, 0xFFFFFFFFu, 63};
            Entry.State.Advance(*Animation, static_cast<int32_t>(ElapsedMs), Source);
        }
    }
}

// Walkers get one state per heading (up to 24) and spiders one per heading group (4), starting at
// GafIndex and cut short where the GAF runs out. Other mobile kinds get a record with no states,
// which still counts as having legs in MakeSceneAnimator and UpdateObjectFrames. The GAF must
// already be in the scene, because FindGaf does not load it.
std::optional<FLegAnimations> StartLegAnimations(const FObject& Object, std::span<const FPlacedObject> Placed,
                                                 const FLevelScene& Scene)
{
    if (!Object.Mobile || Object.PlacedIndex >= Placed.size())
    {
        return std::nullopt;
    }
    const FPlacedObject& Owner = Placed[Object.PlacedIndex];
    const std::optional<uint64_t> Gaf = Scene.FindGaf(Owner.GafPath);
    if (!Gaf || Owner.GafIndex <= 0)
    {
        return std::nullopt;
    }
    FLegAnimations Leg;
    Leg.LastHeading = Object.Motion.Heading;
    const size_t Count = Owner.SubType == "walker" ? 24 : Owner.SubType == "spider" ? 4 : 0;
    const std::vector<FGafAnimation>& Animations = Scene.Animations[*Gaf];
    for (size_t I = 0; I < Count; ++I)
    {
        const size_t Animation = static_cast<size_t>(Owner.GafIndex) - 1 + I;
        if (Animation >= Animations.size())
        {
            break;
        }
        Leg.States.emplace_back(Animations[Animation]);
    }
    return Leg;
}

FLegAnimationList StartAllLegAnimations(std::span<const FObject> Objects, std::span<const FPlacedObject> Placed,
                                        const FLevelScene& Scene)
{
    // One slot per placed object, indexed by PlacedIndex. When two objects share an index, the
    // later object's record replaces the earlier one.
    FLegAnimationList Legs(Placed.size());
    for (const FObject& Object : Objects)
    {
        if (Object.PlacedIndex < Legs.size())
        {
            Legs[Object.PlacedIndex] = StartLegAnimations(Object, Placed, Scene);
        }
    }
    return Legs;
}

void UpdateObjectFrames(FLegAnimationList& Legs, std::span<FObject> Objects, const FLevel& Level,
                        const FLevelScene& Scene, const FTileWindow& Window, uint32_t ElapsedMs)
{
    // Every record starts the tick inactive, and only records updated below become active again.
    // Skipped records keep their last row and frame.
    for (std::optional<FLegAnimations>& Leg : Legs)
    {
        if (Leg)
        {
            Leg->bActive = false;
        }
    }
    for (FObject& Object : Objects)
    {
        if (Object.PlacedIndex >= Legs.size() || !Legs[Object.PlacedIndex] || !Object.Mobile ||
            Object.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        const FPlacedObject& Placed = Level.PlacedObjects[Object.PlacedIndex];
        const std::optional<uint64_t> Gaf = Scene.FindGaf(Placed.GafPath);
        // The heading check keeps the Heading-1 row arithmetic in UpdateOneObject from going below
        // zero.
        if (!Gaf || Placed.bRemoved || Object.Motion.Heading < 1 || !Window.Contains(Placed.X, Placed.Y))
        {
            continue;
        }
        UpdateOneObject(*Legs[Object.PlacedIndex], Object, Placed, Scene.Animations[*Gaf], ElapsedMs);
    }
}

// Generator parts always get an animator that follows their object, starting on the GAF's first
// animation. Shadows, aim, delta-base and turret-base parts, objects with leg records, and the
// excluded kinds get none. Any other sprite qualifies only if its chosen animation has at least
// two frames and the loop flag.
std::optional<FSceneAnimator> MakeSceneAnimator(const FSceneSprite& Sprite, const FLevelScene& Scene,
                                                const FLevel& Level, const FLegAnimationList& Legs)
{
    if (Sprite.PlacedIndex >= Level.PlacedObjects.size() || Sprite.GafIndex >= Scene.Animations.size())
    {
        return std::nullopt;
    }
    const std::vector<FGafAnimation>& Animations = Scene.Animations[Sprite.GafIndex];
    FSceneAnimator Animator;
    Animator.PlacedIndex = Sprite.PlacedIndex;
    Animator.GafIndex = Sprite.GafIndex;
    if (Sprite.bGeneratorPart)
    {
        if (Animations.empty())
        {
            return std::nullopt;
        }
        Animator.bFollowsObject = true;
        Animator.State = FAnimationState(Animations.front());
        return Animator;
    }
    const FPlacedObject& Placed = Level.PlacedObjects[Sprite.PlacedIndex];
    const std::string& Kind = Placed.SubType;
    const bool bHasLegs = Sprite.PlacedIndex < Legs.size() && Legs[Sprite.PlacedIndex].has_value();
    if (Sprite.bShadow || Sprite.bAimPart || Sprite.bDeltaBase || Sprite.bTurretBase || bHasLegs || Kind == "lift" ||
        Kind == "gate" || Kind == "turret" || Kind == "talox" || Kind == "staticgen")
    {
        return std::nullopt;
    }
    const uint64_t Chosen = PickObjectAnimation(Placed, false);
    if (Chosen >= Animations.size() || Animations[Chosen].Frames.size() < 2 || !(Animations[Chosen].Flags & LoopFlag))
    {
        return std::nullopt;
    }
    Animator.Animation = Chosen;
    // Update-driven animators skip the tile-window test in AdvanceSceneAnimators and are gated by
    // bSkipUpdateDriven instead.
    Animator.bUpdateDriven = IsNonZeroNumber(Placed.Class.Get("Graphic-update-needed"));
    Animator.State = FAnimationState(Animations[Chosen]);
    return Animator;
}

std::vector<FSceneAnimator> CollectSceneAnimators(const FLevelScene& Scene, const FLevel& Level,
                                                  const FLegAnimationList& Legs)
{
    std::vector<FSceneAnimator> Animators;
    for (const FSceneSprite& Sprite : Scene.Sprites)
    {
        if (std::optional<FSceneAnimator> Animator = MakeSceneAnimator(Sprite, Scene, Level, Legs))
        {
            Animators.push_back(std::move(*Animator));
        }
    }
    return Animators;
}

void SyncSceneAnimators(std::span<FSceneAnimator> Animators, const FLevelScene& Scene, std::span<const FObject> Objects)
{
    for (FSceneAnimator& Animator : Animators)
    {
        if (!Animator.bFollowsObject)
        {
            continue;
        }
        const auto Object = std::ranges::find(Objects, Animator.PlacedIndex, &FObject::PlacedIndex);
        if (Object == Objects.end())
        {
            continue;
        }
        // Each follower tracks the first object with its placed index. While that object is
        // inactive, every sync resets the follower to the start of animation 0, so it restarts
        // when the object becomes active again.
        Animator.bHeld = Object->bInactive != 0;
        if (const FGafAnimation* First = AnimationAt(Scene, Animator.GafIndex, 0); Animator.bHeld && First)
        {
            Animator.State = FAnimationState(*First);
        }
    }
}

void AdvanceSceneAnimators(std::span<FSceneAnimator> Animators, const FLevelScene& Scene, const FLevel& Level,
                           const FTileWindow& Window, uint32_t ElapsedMs, bool bSkipUpdateDriven)
{
    for (FSceneAnimator& Animator : Animators)
    {
        if (Animator.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        const FPlacedObject& Placed = Level.PlacedObjects[Animator.PlacedIndex];
        const bool bDue = Animator.bUpdateDriven ? !bSkipUpdateDriven : Window.Contains(Placed.X, Placed.Y);
        const FGafAnimation* Animation = AnimationAt(Scene, Animator.GafIndex, Animator.Animation);
        if (!bDue || Placed.bRemoved || Animator.bHeld || !Animation)
        {
            continue;
        }
        // The sound source passed to Advance sits at the object and uses its class's sample
        // channel range and priority.
        const FSoundSource Source =
            MakeSoundSource(Placed.X, Placed.Y, Placed.Altitude, Placed.Class.Get("Sample-channel-range"),
                            Placed.Class.Get("Sample-channel-priority"));
        Animator.State.Advance(*Animation, static_cast<int32_t>(ElapsedMs), Source);
    }
}
