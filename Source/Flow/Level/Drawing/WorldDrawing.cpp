/*
 * Draws one frame of the level world in a fixed order. DrawWorld first sets the shaken draw offset
 * and rebuilds the draw list, then lets several helper steps adjust the list and mark silhouettes.
 * Next go down the flat terrain rows and layer-3 sprites, then explosion halos and co-op ring
 * gauges. Then comes the isometric pass, which interleaves terrain rows with depth-limited
 * sprites. Last are the darkness and silhouette passes, which redraw items from the same sorted
 * list. The frame's Wobble, ring sheet and silhouette colours are kept in FLevelFrame between
 * calls.
 */
#include "Flow/Level/Drawing/WorldDrawing.h"

#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopSmoothedSprites.h"
#include "Flow/Level/Drawing/CraftEffects.h"
#include "Flow/Level/Drawing/Darkness.h"
#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/SceneSpriteDrawing.h"
#include "Flow/Level/Drawing/WorldDrawList.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Game/Pickups/Surprise.h"
#include "Render/Renderer.h"
#include "Render/Sprites/SpriteAtlas.h"
#include "Services/GameClock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t RingFrameWidth = 216;
constexpr uint32_t RingFrameHeight = 114;

// Each explosion FX, and each FX of the class named "shck", raises Wobble to K * (1 - distance /
// reach) when that is larger. An explosion 200 px away gives 0.5 * 0.5 = 0.25; a shck 320 px away
// gives 2 * 0.5 = 1. Only a live local craft picks up new wobble, but wobble already there keeps
// fading.
void ShakeByExplosions(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    const FLevelPlayer& Local = State.Local();
    if (State.World && Local.IsActive() && !Local.IsDead())
    {
        const FVector2 Craft = Local.Motion->Position;
        for (const FFx& Fx : State.World->Fx)
        {
            if (Fx.ClassIndex >= State.World->FxClasses.size())
            {
                continue;
            }
            const std::string& Name = State.World->FxClasses[Fx.ClassIndex].Name;
            const bool bShock = Name == "shck";
            if (!bShock && !IsExplosionFx(Name))
            {
                continue;
            }
            const float K = bShock ? 2.0f : 0.5f;
            const float Reach = bShock ? 640.0f : 400.0f;
            const float Distance = std::hypot(Fx.X - Craft.X, Fx.Y - Craft.Y);
            Frame.Wobble = std::max(Frame.Wobble, K * std::max(0.0f, 1.0f - Distance / Reach));
        }
    }
    float Dx = 0.0f, Dy = 0.0f;
    if (Frame.Wobble > 0.0f)
    {
        // The angle makes a full turn every 45 ms of the clock. The vertical swing runs at 1.3
        // times that rate and half the strength, so the offset does not move along one line.
        const float Angle = float(ElapsedMilliseconds()) / 45.0f * 6.28319f;
        Dx = std::sin(Angle) * Frame.Wobble;
        Dy = std::cos(Angle * 1.3f) * Frame.Wobble * 0.5f;
        // Wobble falls by AnimationTimeMs * 2 / 180 per frame: at 16 ms it loses about 0.18, so a
        // wobble of 1 is gone after about six frames.
        Frame.Wobble = std::max(0.0f, Frame.Wobble - float(Frame.AnimationTimeMs) * 2.0f / 180.0f);
    }
    // The offset is the gap between the context's camera and the state's camera, plus the shake.
    Context.Renderer.SetDrawOffset(float(double(Context.CameraX) - State.CameraX) + Dx,
                                   float(double(Context.CameraY) - State.CameraY) + Dy);
}

void DrawHalos(FDrawContext& Context)
{
    const FLevelState& State = Context.State;
    const FSpriteSheet& Halo = Context.Frame.Sheets.Halo;
    if (!State.World || Halo.Frames.empty() || Halo.Frames[0].Width == 0)
    {
        return;
    }
    const float Width = float(Halo.Frames[0].Width);
    for (const FFx& Fx : State.World->Fx)
    {
        if (Fx.ClassIndex >= State.World->FxClasses.size())
        {
            continue;
        }
        const FFxClass& Class = State.World->FxClasses[Fx.ClassIndex];
        const size_t Count = Class.Animation.Frames.size();
        if (!IsExplosionFx(Class.Name) || Count == 0)
        {
            continue;
        }
        // Share falls from 1 at frame 1 toward 0 at the last frame, then is squared and scaled by
        // 0.55. For a 10-frame explosion at frame 6, Share is 0.5 and the strength 0.25 * 0.55 =
        // 0.1375.
        const float T = float(Fx.Animation.Frame) - 1.0f;
        const float Share = 1.0f - T / float(Count);
        const float Strength = Share * Share * 0.55f;
        // The halo is 2 * Size wide and 1.2 * Size high, centred on the FX. It uses the halo
        // sheet's first frame, scaled against that frame's width.
        const float Size = (Class.StretchRatio > 0.0f ? Class.StretchRatio : 1.0f) * 110.0f;
        Context.Renderer.DrawSprite(Halo, 0, Fx.X - float(Context.CameraX) - Size,
                                    Fx.Y - float(Context.CameraY) - Size * 0.6f, false, false, EDrawMode::Screen,
                                    2.0f * Size / Width, 2.0f * Size * 0.6f / Width, 0xFFFFFFFF,
                                    MultiplyColor(0xFFC080, GreyColour(Strength)));
    }
}

void DrawRingGauges(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    // Ring gauges appear only when two or more players are active.
    if (CountActivePlayers(State) <= 1)
    {
        return;
    }
    // The ring sheet is built once, on first need, with the inner ring's frames first and the
    // outer ring's after them.
    if (!Context.Frame.Sheets.Ring)
    {
        std::vector<std::vector<uint32_t>> Frames = MakeRingFrames(27.0f, 29.5f);
        std::vector<std::vector<uint32_t>> Outer = MakeRingFrames(31.0f, 34.0f);
        Frames.insert(Frames.end(), Outer.begin(), Outer.end());
        Context.Frame.Sheets.Ring = Context.Renderer.CreateFrameSheet(RingFrameWidth, RingFrameHeight, Frames);
    }
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        const FLevelPlayer& Player = State.Players[I];
        // Player 0 gets rings even while invisible; other invisible players get none.
        if (!Player.IsActive() || Player.IsDead() || (I != 0 && Player.Motion->bInvisible))
        {
            continue;
        }
        const FVector2 Position = SmoothedPositionOf(State, Player.ObjectId, Player.Motion->Position, CoopClockMs());
        // A downed player shows both rings full in one colour instead of its figures.
        if (Player.IsDowned())
        {
            DrawRingGauge(Context, Position, 0, 1.0f, 0x902010);
            DrawRingGauge(Context, Position, 33, 1.0f, 0x902010);
            continue;
        }
        const FPlayerState& Figures = Player.State;
        // A zero maximum gives an empty ring instead of a division by zero.
        DrawRingGauge(Context, Position, 0, Figures.EnergyMax != 0.0f ? Figures.Energy / Figures.EnergyMax : 0.0f,
                      0x58C858);
        DrawRingGauge(Context, Position, 33, Figures.ShieldMax != 0.0f ? Figures.Shield / Figures.ShieldMax : 0.0f,
                      0xD84A38);
    }
}

void DrawIsometric(FDrawContext& Context)
{
    const FTileWindow& Visible = Context.Visible;
    // For each row, terrain rows Row - 4 up to Row are drawn with Depth 4 down to 0, so every
    // terrain row is drawn five times across successive rows. The loop runs to MaxY + 3 so that
    // rows up to MaxY - 1 still get all five depths.
    for (int32_t Row = Visible.MinY; Row < Visible.MaxY + 4; ++Row)
    {
        for (int32_t Depth = 4; Depth >= 0; --Depth)
        {
            DrawTerrainRow(Context, Row - Depth, Depth);
        }
        // After each row, sprites whose depth key lies below the row's limit are drawn in layer 1,
        // then 2, then 0. The limit is (Row + 1) * 128, so row 5 gives 768; negative rows use row
        // 0.
        const uint64_t Limit = uint64_t(std::max(Row, 0)) * 128 + 128;
        for (uint64_t Layer : {1, 2, 0})
        {
            DrawSpritesUpTo(Context, Limit, Layer);
        }
    }
    // Whatever no row limit reached is drawn last, in the same layer order.
    for (uint64_t Layer : {1, 2, 0})
    {
        DrawSpritesUpTo(Context, NoDepthLimit, Layer);
    }
}

void DrawDarknessPass(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    const FLevelPlayer& Local = State.Local();
    // Darkness is drawn only while the local craft has the darken surprise and has motion.
    if (Local.State.Surprise.CurrentType != SurpriseDarken || !Local.Motion)
    {
        return;
    }
    FDarknessContext Darkness{Context.Frame.Darkness, Context.Renderer, Context.Archive,
                              static_cast<int32_t>(State.ViewWidth)};
    DrawDarkness(Darkness, Local.Motion->Position.X, Local.Motion->Position.Y, Context.CameraX, Context.CameraY);
    // A local craft with a nonzero silhouette colour is redrawn only where the stencil is
    // unmarked, during a silhouette pass.
    const bool bLocalSilhouette = Local.PlacedIndex && *Local.PlacedIndex < Context.Frame.Silhouettes.size() &&
                                  Context.Frame.Silhouettes[*Local.PlacedIndex] != 0;
    for (const FSceneSprite& Item : Context.Frame.DrawList)
    {
        if (Item.bShadow)
        {
            continue;
        }
        // Over the darkness only lights and the local craft are drawn again; shadow items never
        // are.
        const bool bLocal = Local.PlacedIndex && Item.PlacedIndex == *Local.PlacedIndex;
        const bool bLight = Item.PlacedIndex < State.IsLight.size() && State.IsLight[Item.PlacedIndex];
        if (bLocal && bLocalSilhouette)
        {
            if (HasSilhouette(Context, Item))
            {
                Context.Renderer.SetStencilMode(EStencilMode::Unmarked);
                Context.Frame.bSilhouettePass = true;
                DrawSceneSprite(Context, Item, 0);
                Context.Frame.bSilhouettePass = false;
                Context.Renderer.SetStencilMode(EStencilMode::Off);
            }
        }
        else if (bLight || bLocal)
        {
            DrawSceneSprite(Context, Item, 0);
        }
    }
}

void DrawSilhouettes(FDrawContext& Context)
{
    const std::vector<uint32_t>& Colours = Context.Frame.Silhouettes;
    // With no nonzero colour the pass returns before it touches the stencil mode.
    if (std::ranges::none_of(Colours, [](uint32_t Colour) { return Colour != 0; }))
    {
        return;
    }
    Context.Renderer.SetStencilMode(EStencilMode::Silhouette);
    Context.Frame.bSilhouettePass = true;
    for (const FSceneSprite& Item : Context.Frame.DrawList)
    {
        if (HasSilhouette(Context, Item))
        {
            // Each listed item with a silhouette is drawn again in its placed object's colour
            // under the silhouette stencil.
            DrawSceneSprite(Context, Item, Colours[Item.PlacedIndex]);
        }
    }
    Context.Frame.bSilhouettePass = false;
    Context.Renderer.SetStencilMode(EStencilMode::Off);
}
} // namespace

bool IsExplosionFx(std::string_view ClassName)
{
    return ClassName.starts_with("explosion");
}

size_t CountActivePlayers(const FLevelState& State)
{
    return size_t(std::ranges::count_if(State.Players, [](const FLevelPlayer& Player) { return Player.IsActive(); }));
}

void DrawRingGauge(FDrawContext& Context, FVector2 Position, uint32_t First, float Fill, uint32_t Colour)
{
    // Fill is clamped to 0..1 and rounded to 32 steps: a fill of 0.5 picks First + 16, a full one
    // First + 32.
    const uint32_t Frame = First + uint32_t(std::lroundf(std::clamp(Fill, 0.0f, 1.0f) * 32.0f));
    // The ring sheet is drawn at a third of its size, 36 px left of and 19 px above the position.
    Context.Renderer.DrawSprite(*Context.Frame.Sheets.Ring, Frame, Position.X - float(Context.CameraX) - 36.0f,
                                Position.Y - float(Context.CameraY) - 19.0f, false, false, EDrawMode::Soft, 0.33333334f,
                                0.33333334f, 0xFFFFFFFF, Colour, 0, 0.7f);
}

void DrawWorld(FDrawContext& Context)
{
    ShakeByExplosions(Context);
    BuildDrawList(Context);
    UpdateFades(Context);
    FlashCrafts(Context);
    AddCraftOverlays(Context);
    AddSplitImage(Context);
    AddTimeWarpRing(Context);
    MarkSilhouettesAndTakenItems(Context);
    // Cursors are cleared every frame before any drawing.
    Context.Frame.Cursors = {};
    // The flat terrain and layer 3 go first, so halos and gauges lie above them and the isometric
    // pass comes after all of them.
    for (int32_t Row = Context.Visible.MinY; Row < Context.Visible.MaxY; ++Row)
    {
        DrawTerrainRow(Context, Row, std::nullopt);
    }
    DrawSpritesUpTo(Context, NoDepthLimit, 3);
    DrawHalos(Context);
    DrawRingGauges(Context);
    DrawIsometric(Context);
    DrawDarknessPass(Context);
    DrawSilhouettes(Context);
}
