/*
 * Draws everything of a level frame that sits on the screen rather than in the world, in a fixed
 * order. Post-processing comes first, then the low-shield vignette, the messages, the panel and
 * radar with their warnings and voices, the map screen, the briefing, the failure and pause
 * pictures, the pointer and the help. Fades and colour effects come last. Frame.Commands is shared
 * as a scratch list: it is cleared and submitted again by each user. The map screen may reuse it
 * because the messages' commands were already drawn.
 */
#include "Flow/Level/Drawing/ScreenLayer.h"

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/HudCommands.h"
#include "Flow/Level/Drawing/PanelStatus.h"
#include "Flow/Level/Drawing/ScreenPictures.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/Radar.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"
#include "Sound/System/SoundSystem.h"

#include <cmath>

namespace
{
bool IsLocalAlive(const FLevelState& State)
{
    // Reads the first player, not State.Local().
    return State.Players.front().IsActive() && !State.Players.front().IsDead();
}

void DrawAberration(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    Context.Renderer.ApplyBloom();
    if (State.AberrationStrength > 0.0f)
    {
        Context.Renderer.ApplyChromaticAberration(State.AberrationStrength);
        // Strength drops by 1 for every 250 ms of animation time. Example: 2.0 after a 100 ms
        // frame becomes 1.6, and it never goes below 0.
        State.AberrationStrength =
            std::max(0.0f, State.AberrationStrength - float(Context.Frame.AnimationTimeMs) / 250.0f);
    }
    // Everything after this draws with no offset.
    Context.Renderer.SetDrawOffset(0.0f, 0.0f);
}

void DrawShieldVignette(FDrawContext& Context)
{
    const FLevelState& State = Context.State;
    const FPlayerState& Player = State.Players.front().State;
    const FSpriteSheet& Edge = Context.Frame.Sheets.DarknessEdge;
    // Only shown while the first player is alive with energy and the shield is at most 20% of its
    // maximum. The edge sheet must also have a first frame of non-zero width.
    if (!IsLocalAlive(State) || Player.Energy <= 0.0f || Player.ShieldMax <= 0.0f ||
        Player.Shield / Player.ShieldMax > 0.2f || Edge.Frames.empty() || Edge.Frames[0].Width == 0)
    {
        return;
    }
    // The pulse cycles every 900 ms. It is 0 at the start of a cycle and 1 at 450 ms, so the grey
    // level ranges from 0.15 to 0.45.
    const float Phase = float(ElapsedMilliseconds() % 900) / 900.0f * 6.28319f;
    const float Pulse = 0.5f - std::cos(Phase) * 0.5f;
    const float Width = float(Edge.Frames[0].Width);
    // The first frame is scaled by its width on both axes to cover the view's width and 480 lines.
    Context.Renderer.DrawSprite(Edge, 0, 0, 0, false, false, EDrawMode::Screen, State.ViewWidth / Width, 480.0f / Width,
                                0xFFFFFFFF, MultiplyColor(0xFF2010, GreyColour(Pulse * 0.3f + 0.15f)));
}

void QueueHudVoices(const FLevelState& State, const FPanelStatus& Status, const FPanel& Panel)
{
    if (!State.Settings.bHudGreenInfo || State.Players.front().IsDead())
    {
        return;
    }
    if (Status.Locked)
    {
        const int32_t Time = State.World ? State.World->Time : 0;
        // The double modulo keeps the index between 0 and 3 even for a negative time, so the voice
        // is one of 27 to 30.
        FSoundSystem::PlayVoice(uint8_t(27 + ((Time % 4) + 4) % 4), 0, 1000, 10000);
    }
    // Example: shield 0.5 of 100 is 0.5%, which is at or below the 1% limit.
    if (Panel.GetLevel() > 1 && Status.ShieldMax != 0.0f && Status.Shield / Status.ShieldMax <= 0.01f &&
        Status.Energy > 0.0f)
    {
        FSoundSystem::PlayVoice(26, 0, 1000, 15000);
    }
}

void DrawPanelAndMessages(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    FPanel& Panel = *Frame.Panel;
    const int32_t Width = int32_t(State.ViewWidth);
    std::vector<FDrawCommand>& Commands = Frame.Commands;
    // Messages are laid out and drawn only while neither the inventory nor the help is requested.
    if (!Frame.bInventoryRequested && !Frame.bHelpRequested)
    {
        Commands.clear();
        const FMessageDrawFunction Draw = DrawMessageLine(Panel, Commands);
        State.Messages.Update(Frame.AnimationTimeMs, Context.CameraX, Context.CameraY, &Draw);
        DrawCommandList(Context.Renderer, Frame.Sheets.Panel, Commands);
    }
    if (!State.Briefing.empty())
    {
        // The briefing's tiled background is drawn before the panel, and its text is drawn later
        // in DrawScreenLayer.
        DrawCommandList(Context.Renderer, Frame.Sheets.Panel, Panel.BuildTiledPattern(Width));
    }
    if (!IsLocalAlive(State))
    {
        return;
    }
    const FLevelPlayer& Local = State.Players.front();
    const FVector2 Craft = Local.Motion->Position;
    const std::vector<FRadarBlip> Blips =
        CollectRadarBlips(State.Level, State.Objects, Craft.X, Craft.Y, Local.PlacedIndex.value_or(~uint64_t{0}));
    // The world's shake random is used when there is a world, and the frame's own random
    // otherwise.
    FRandom& Random = State.World ? State.World->ShakeRandom : Frame.Random;
    const FPanelStatus Status = MakePanelStatus(State, Frame.FullSpeed);
    DrawCommandList(Context.Renderer, Frame.Sheets.Panel, Panel.Draw(Status, Blips, Width, Random));
    Panel.PostWarnings(MakePanelStatus(State, Frame.FullSpeed), State.Messages);
    FLevelMapContext Map{
        Frame.Map,      State.Players.front().State.Cash, State.Level, State.ViewWidth, Context.Renderer, Frame.Panel,
        State.Messages, State.Settings.SessionName};
    ChargeMap(Map);
    QueueHudVoices(State, Status, Panel);
}

void DrawMapScreen(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    if (!Frame.Map.bShown || !Frame.Map.Picture || !Frame.Panel || !IsLocalAlive(State))
    {
        return;
    }
    Context.Renderer.DrawDimmedBackground();
    // The picture is scaled uniformly so that its first frame fills the fitted width.
    const FMapFit Fit = FitLevelMap(State.Level, State.ViewWidth);
    const FSpriteSheet& Picture = *Frame.Map.Picture;
    const float PictureWidth = Picture.Frames.empty() ? 0.0f : float(Picture.Frames[0].Width);
    const float Scale = PictureWidth != 0.0f ? Fit.Width / PictureWidth : 1.0f;
    if (!Picture.Frames.empty())
    {
        Context.Renderer.DrawSprite(Picture, 0, Fit.X, Fit.Y, false, false, EDrawMode::Normal, Scale, Scale);
    }
    const FMapMarkerFrame Marker = MakeMapMarkerFrame(Fit);
    std::vector<FDrawCommand>& Commands = Frame.Commands;
    // Clearing is possible here because the messages' commands were already submitted.
    Commands.clear();
    const FVector2 Craft = State.Players.front().Motion->Position;
    DrawMapMarker(*Frame.Panel, Marker, Commands, 21, Craft.X, Craft.Y);
    // Lifts are found by exact subtype comparison.
    for (const FPlacedObject& Placed : State.Level.PlacedObjects)
    {
        if (Placed.SubType == "lift")
        {
            DrawMapMarker(*Frame.Panel, Marker, Commands, 23, Placed.X, Placed.Y);
        }
    }
    for (const FSavingPlot& Plot : State.SavingPlots)
    {
        // Plots with no index, or an index past the placed objects, get no marker.
        if (Plot.PlotIndex && *Plot.PlotIndex < State.Level.PlacedObjects.size())
        {
            const FPlacedObject& Object = State.Level.PlacedObjects[*Plot.PlotIndex];
            DrawMapMarker(*Frame.Panel, Marker, Commands, 25, Object.X, Object.Y);
        }
    }
    DrawCommandList(Context.Renderer, Frame.Sheets.Panel, Commands);
}
} // namespace

void DrawScreenLayer(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    DrawAberration(Context);
    DrawShieldVignette(Context);
    if (Frame.Panel)
    {
        DrawPanelAndMessages(Context);
    }
    // Voices are updated when the frame ran no sub-steps or ran at least one object step.
    if (ActiveSoundSystem && (State.SubStepCount == 0 || State.ObjectStepCount > 0))
    {
        ActiveSoundSystem->UpdateVoices();
    }
    DrawMapScreen(Context);
    if (Frame.Panel && !State.Briefing.empty())
    {
        DrawCommandList(Context.Renderer, Frame.Sheets.Panel,
                        Frame.Panel->BuildTextPage(State.Briefing, Frame.RevealCount, int32_t(State.ViewWidth)));
    }
    DrawFailurePicture(Context);
    DrawAimPointer(Context);
    if (Frame.bPanelHelp && Frame.Panel)
    {
        DrawCommandList(Context.Renderer, Frame.Sheets.Panel, Frame.Panel->BuildHelpOverlay(int32_t(State.ViewWidth)));
    }
    DrawPausePicture(Context);
    // Fades and colour effects run after every picture above has been drawn.
    DrawFades(Context);
    ApplyColourEffects(Context);
}
