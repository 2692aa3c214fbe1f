/*
 * Adjusts the frame's draw list before the world is drawn. UpdateFades moves each object's fade
 * value by one per frame toward 0 or 49. MarkSilhouettesAndTakenItems reads those values, so
 * objects that are still fading get no silhouette. FlashCrafts writes hit, downed and shield
 * colours into the specular of each craft's normal sprites, and clears the hurt flag as it does.
 * AddCraftOverlays, AddSplitImage and AddTimeWarpRing insert extra sprites next to a craft's
 * sprites, re-finding list positions after each insert.
 */
#include "Flow/Level/Drawing/CraftEffects.h"

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Game/Combat/Weapons.h"
#include "Game/Pickups/Surprise.h"
#include "Render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* TimeWarpFile = "common\\data\\object\\fx\\time-warp.gaf";
constexpr double FlashRate = 0.006283185780460443;
constexpr uint32_t LocalSilhouette = 0x5AD2FF;
constexpr uint32_t EnemySilhouette = 0xFF5A46;

bool IsAlive(const FLevelPlayer& Player)
{
    return Player.IsActive() && !Player.IsDead();
}

// Returns the list index of the first non-shadow sprite of the craft's placed object, or none when
// the craft has no placed object.
std::optional<size_t> MainSprite(const std::vector<FSceneSprite>& List, const FLevelPlayer& Player)
{
    if (!Player.PlacedIndex)
    {
        return std::nullopt;
    }
    for (size_t I = 0; I < List.size(); ++I)
    {
        if (List[I].PlacedIndex == *Player.PlacedIndex && !List[I].bShadow)
        {
            return I;
        }
    }
    return std::nullopt;
}

// A copy of the main sprite showing the craft's heading in another row of
// its GAF.
std::optional<FSceneSprite> MakeOverlaySprite(const FDrawContext& Context, const FSceneSprite& Main,
                                              const FMotionState& Motion, uint32_t Row, EDrawMode Mode, uint32_t Colour)
{
    const FLevelScene& Scene = Context.State.Scene;
    // Row is 1-based, so row 3 reads the GAF's third animation; the heading picks that animation's
    // frame, also 1-based.
    if (Row == 0 || Main.GafIndex >= Scene.Animations.size() || Row > Scene.Animations[Main.GafIndex].size())
    {
        return std::nullopt;
    }
    const std::vector<FGafFrame>& Frames = Scene.Animations[Main.GafIndex][Row - 1].Frames;
    if (Motion.Heading < 1 || size_t(Motion.Heading) > Frames.size())
    {
        return std::nullopt;
    }
    FSceneSprite Overlay = Main;
    Overlay.Frame = Frames[size_t(Motion.Heading) - 1];
    // Normal mode means the overlay takes its mode from the frame's flags.
    Overlay.Mode = Mode != EDrawMode::Normal ? Mode : DrawModeFromFlags(Overlay.Frame);
    Overlay.Diffuse = Colour;
    Overlay.Specular = 0;
    return Overlay;
}

bool IsFading(const FDrawContext& Context, size_t Index, const FLevelPlayer& Player)
{
    if (Index == 0)
    {
        // The local craft counts as fading until LocalFade reaches 49; other crafts count as
        // fading whenever they are invisible.
        return Context.Frame.LocalFade < 49;
    }
    return Player.Motion->bInvisible != 0;
}

void AddOverlaysOf(FDrawContext& Context, size_t PlayerIndex)
{
    const FLevelPlayer& Player = Context.State.Players[PlayerIndex];
    if (!IsAlive(Player) || !Player.MotionProperties || IsFading(Context, PlayerIndex, Player))
    {
        return;
    }
    std::vector<FSceneSprite>& List = Context.Frame.DrawList;
    const std::optional<size_t> Main = MainSprite(List, Player);
    if (!Main)
    {
        return;
    }
    // Copied, because the inserts below move the list's items.
    const FSceneSprite MainSprite = List[*Main];
    const FMotionState& Motion = *Player.Motion;
    const FLevelSettings& Settings = Context.State.Settings;
    const float MaxThrust = Player.MotionProperties->ThrustMax;
    std::vector<FSceneSprite> After;
    std::optional<FSceneSprite> Before;
    if (Settings.bReactorFx && Motion.Thrust > 0.0f && Motion.ThrustTimer > 0 && MaxThrust > 0.0f)
    {
        // Glow scales thrust to 0..255: half the maximum thrust gives 127, repeated into all three
        // colour bytes as 0x7F7F7F.
        const uint32_t Glow = uint32_t(int64_t(Motion.Thrust * 255.0f / MaxThrust)) & 0xFF;
        const uint32_t Grey = Glow * 0x010101u;
        if (auto Overlay = MakeOverlaySprite(Context, MainSprite, Motion, 4, EDrawMode::Additive, Grey))
        {
            After.push_back(*Overlay);
        }
        // The row 3 overlay goes before the main sprite; rows 4 and 5 go after it.
        Before = MakeOverlaySprite(Context, MainSprite, Motion, 3, EDrawMode::Additive, Grey);
    }
    // The row 5 overlay uses the main sprite's colour, and is skipped when the motor is blocked or
    // low details are on.
    if (!Player.State.Surprise.bBlockedMotor && !Settings.bLowDetails)
    {
        if (auto Overlay = MakeOverlaySprite(Context, MainSprite, Motion, 5, EDrawMode::Normal, MainSprite.Diffuse))
        {
            After.push_back(*Overlay);
        }
    }
    // The after-overlays are inserted first, so *Main still points at the main sprite for the
    // Before insert.
    List.insert(List.begin() + std::ptrdiff_t(*Main) + 1, After.begin(), After.end());
    if (Before)
    {
        List.insert(List.begin() + std::ptrdiff_t(*Main), *Before);
    }
}
} // namespace

void UpdateFades(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    const FLevelPlayer& Local = State.Local();
    if (IsAlive(Local) && Local.Motion->bInvisible)
    {
        // An invisible local craft fades down to 0; otherwise it climbs back by one per frame up
        // to 49.
        Frame.LocalFade = std::max(Frame.LocalFade - 1, 0);
    }
    else if (Frame.LocalFade < 49)
    {
        ++Frame.LocalFade;
    }
    std::vector<int32_t>& Fades = State.FadeValues;
    const size_t Known = Fades.size();
    // New placed objects start at 50, above the 49 limit, so they show fully at once.
    Fades.resize(State.Level.PlacedObjects.size(), 50);
    for (const FObject& Object : State.Objects)
    {
        if (Object.PlacedIndex >= Fades.size())
        {
            continue;
        }
        int32_t& Fade = Fades[Object.PlacedIndex];
        // Born invisible: it starts faded out rather than showing for a frame.
        if (Object.PlacedIndex >= Known && Object.bInvisible)
        {
            Fade = 0;
        }
        if (Object.bInvisible)
        {
            Fade = std::max(Fade - 1, 0);
        }
        else if (Fade < 49)
        {
            ++Fade;
        }
    }
}

void FlashCrafts(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    if (!State.World || !IsAlive(State.Local()))
    {
        return;
    }
    const int32_t Time = State.World->Time;
    const double Wave = std::sin(double(Time) * FlashRate);
    for (FLevelPlayer& Player : State.Players)
    {
        // Reading the hurt flag clears it, and a hit stamps the current world time.
        if (std::exchange(Player.State.bHurt, 0) != 0)
        {
            Player.HitStamp = uint32_t(Time);
        }
        int32_t Red = 0;
        if (Player.HitStamp)
        {
            const int64_t Since = int64_t(Time) - int64_t(*Player.HitStamp);
            if (Since <= 499)
            {
                // The red fades over 500 ms: 100 ms after a hit gives (500-100)>>2 = 100; after
                // 499 ms the stamp is dropped.
                Red = int32_t(500 - Since) >> 2;
            }
            else
            {
                Player.HitStamp.reset();
            }
        }
        if (Player.IsDowned())
        {
            // A downed craft pulses red up to 120 with the wave, keeping any stronger hit red.
            Red = std::max(Red, int32_t(std::abs(Wave * 120.0)));
        }
        // Green pulses up to 50 while the shield-up step is nonzero.
        const int32_t Green = Player.State.ShieldUpStep != 0.0f ? std::abs(int32_t(Wave * 50.0)) : 0;
        // Hit stamps are still updated for crafts without a placed object; only the colouring is
        // skipped.
        if (!Player.PlacedIndex)
        {
            continue;
        }
        const uint32_t Specular = (uint32_t(std::clamp(Red, 0, 255)) << 16) | (uint32_t(Green) << 8);
        for (FSceneSprite& Item : Context.Frame.DrawList)
        {
            // Only normal-mode, non-shadow sprites take the colour, so additive overlays keep a
            // specular of 0.
            if (Item.PlacedIndex == *Player.PlacedIndex && !Item.bShadow && Item.Mode == EDrawMode::Normal)
            {
                Item.Specular = Specular;
            }
        }
    }
}

void AddCraftOverlays(FDrawContext& Context)
{
    for (size_t I = 0; I < Context.State.Players.size(); ++I)
    {
        AddOverlaysOf(Context, I);
    }
}

void AddSplitImage(FDrawContext& Context)
{
    FLevelPlayer& Local = Context.State.Local();
    FPlayerState& Player = Local.State;
    if (!IsAlive(Local) || !Local.PlacedIndex || Player.SplitDistance == 0.0f)
    {
        return;
    }
    // The distance moves by SplitChange each frame and stays within 0..400; once it reaches 0, no
    // copies are drawn from the next frame on.
    Player.SplitDistance = std::clamp(Player.SplitDistance + Player.SplitChange, 0.0f, 400.0f);
    std::vector<FSceneSprite>& List = Context.Frame.DrawList;
    // The craft's sprites are taken as one run in the list, from the first match up to the next
    // non-match.
    const auto First = std::ranges::find(List, *Local.PlacedIndex, &FSceneSprite::PlacedIndex);
    const auto End = std::find_if(
        First, List.end(), [&Local](const FSceneSprite& Item) { return Item.PlacedIndex != *Local.PlacedIndex; });
    const std::optional<uint64_t> OwnGaf =
        Local.HasPlacedObject() ? Context.State.Scene.FindGaf(Local.PlacedObject().GafPath) : std::nullopt;
    std::vector<FSceneSprite> Copies;
    // Each sprite of the run is copied twice, with the direction offset by +6 and -6, and pushed
    // out by the split distance.
    for (const int32_t Side : {6, -6})
    {
        const FVector2 Shift = DirectionVector(Local.Motion->Direction + Side, Player.SplitDistance);
        for (auto Item = First; Item != End; ++Item)
        {
            FSceneSprite& Copy = Copies.emplace_back(*Item);
            Copy.X += Shift.X;
            Copy.Y += Shift.Y;
            // Copies from the craft's own GAF are half transparent; sprites from other GAFs stay
            // opaque.
            Copy.Alpha = OwnGaf && Copy.GafIndex == *OwnGaf ? 0.5f : 1.0f;
        }
    }
    // The copies are inserted just after the craft's run, so they draw after it.
    List.insert(End, Copies.begin(), Copies.end());
}

void AddTimeWarpRing(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    const FLevelPlayer& Local = State.Local();
    if (!IsAlive(Local) || !State.World || Local.State.Surprise.TimeWarp == 0)
    {
        // The ring's clock resets whenever the warp ends or the craft is not alive.
        Frame.TimeWarpMs = 0;
        return;
    }
    const std::optional<uint64_t> Gaf = State.Scene.FindOrLoadGaf(Context.Archive, Context.Renderer, TimeWarpFile);
    const std::optional<size_t> Main = MainSprite(Frame.DrawList, Local);
    // Time keeps adding up even while the GAF or the main sprite is missing.
    Frame.TimeWarpMs += State.LastSubStepMs;
    if (!Gaf || !Main || State.Scene.Animations[*Gaf].empty())
    {
        return;
    }
    size_t First = *Main;
    // Walks back to the first sprite of the craft's run, so the ring is inserted before all of
    // them.
    while (First > 0 && Frame.DrawList[First - 1].PlacedIndex == *Local.PlacedIndex)
    {
        --First;
    }
    const FGafAnimation& Animation = State.Scene.Animations[*Gaf][0];
    const uint32_t Number = AnimationFrameAt(Animation, Frame.TimeWarpMs);
    // Frame number 0 means there is no frame to show at this time.
    if (Number == 0)
    {
        return;
    }
    FSceneSprite Ring = Frame.DrawList[First];
    Ring.GafIndex = *Gaf;
    Ring.Frame = Animation.Frames[Number - 1];
    Ring.bShadow = false;
    // One full turn per 1000 ms of world time: at 1500 ms the ring is at 180 degrees.
    Ring.Rotation = float(int64_t(double(State.World->Time) * 360.0 * 0.001) % 360);
    Ring.Scale = 2.0f;
    Ring.Mode = DrawModeFromFlags(Ring.Frame);
    Ring.Diffuse = 0xFFFFFF;
    Ring.Specular = 0;
    Ring.Alpha = 1.0f;
    Frame.DrawList.insert(Frame.DrawList.begin() + std::ptrdiff_t(First), Ring);
}

void MarkSilhouettesAndTakenItems(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    const size_t Count = State.Level.PlacedObjects.size();
    // Silhouettes stay 0 when the renderer has no stencil.
    Frame.Silhouettes.assign(Count, 0);
    if (Context.Renderer.HasStencil())
    {
        const FLevelPlayer& Local = State.Local();
        if (IsAlive(Local) && Local.PlacedIndex && *Local.PlacedIndex < Count && Frame.LocalFade >= 49)
        {
            Frame.Silhouettes[*Local.PlacedIndex] = LocalSilhouette;
        }
        for (const FObject& Object : State.Objects)
        {
            const bool bShown =
                Object.PlacedIndex >= State.FadeValues.size() || State.FadeValues[Object.PlacedIndex] >= 49;
            if (Object.PlacedIndex < Count && bShown && Object.IsTargetableEnemy(State.Level))
            {
                Frame.Silhouettes[Object.PlacedIndex] = EnemySilhouette;
            }
        }
    }
    Frame.Taken.assign(Count, false);
    const FLevelPlayer& Local = State.Local();
    if (!Local.PlacedIndex)
    {
        return;
    }
    for (const FItem& Item : State.Items)
    {
        // Items whose takers include the local craft's placed index are marked as taken.
        if (Item.PlacedIndex < Count && std::ranges::find(Item.Takers, *Local.PlacedIndex) != Item.Takers.end())
        {
            Frame.Taken[Item.PlacedIndex] = true;
        }
    }
}
