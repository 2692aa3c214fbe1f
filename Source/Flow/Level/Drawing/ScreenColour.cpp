/*
 * Applies the frame's screen-wide colour changes: the entry and exit fades, the darken surprise's
 * offset switch, the victory ramp and flash, and the surprise tint decay. With gamma effects on,
 * these are made through the renderer's colour offset. Without them, only the fades show, as lines
 * drawn across the view. DrawFades runs before ApplyColourEffects, and the darken state is tracked
 * even when gamma effects are off.
 */
#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/ScreenPictures.h"
#include "Flow/Level/Frame/Fades.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Game/Pickups/Surprise.h"
#include "Render/Renderer.h"

#include <cmath>

namespace
{
constexpr int32_t VictoryFlashStartMs = 2500;

// Without gamma effects: every fourth screen line turns black per step.
void DrawFadeLines(FDrawContext& Context, int32_t Amount)
{
    std::optional<FSpriteSheet>& White = Context.Frame.Sheets.White;
    if (!White)
    {
        // The one-pixel sheet is built on first use and kept in the frame's sheets.
        FBitmap Pixel;
        Pixel.Width = 1;
        Pixel.Height = 1;
        Pixel.KeyColour = 0;
        Pixel.Pixels = {0x7FFF};
        White = Context.Renderer.CreateSpriteSheet(std::span<const FBitmap>(&Pixel, 1));
    }
    for (int32_t Line = 0; Line < 480; ++Line)
    {
        // Example: Amount 1 draws lines with Line % 4 equal to 3, and Amount 4 draws every line.
        if ((Line & 3) >= 4 - Amount)
        {
            Context.Renderer.DrawSprite(*White, 0, 0, float(Line), false, false, EDrawMode::Normal,
                                        Context.State.ViewWidth, 1.0f, 0xFFFFFFFF, 0);
        }
    }
}

FColorOffset Uniform(int32_t Value)
{
    return {Value, Value, Value};
}

void FollowDarken(FDrawContext& Context)
{
    FLevelFrame& Frame = Context.Frame;
    const bool bDarkened = Context.State.Local().State.Surprise.CurrentType == SurpriseDarken;
    if (bDarkened == Frame.bWasDarkened)
    {
        return;
    }
    // The state is recorded even without gamma effects, so turning them on later does not trigger
    // a stale switch.
    Frame.bWasDarkened = bDarkened;
    if (!Context.State.Settings.bGammaFx)
    {
        return;
    }
    FRenderer& Renderer = Context.Renderer;
    if (bDarkened)
    {
        // The current offset is saved when darkening starts and restored when it ends.
        Frame.SavedOffset = Renderer.GetColorOffset();
        Renderer.SetColorOffset(Renderer.GetBaseColorOffset());
    }
    else if (Frame.SavedOffset)
    {
        Renderer.SetColorOffset(*Frame.SavedOffset);
    }
}

void ShowVictory(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FRenderer& Renderer = Context.Renderer;
    if (State.VictoryTimerMs < VictoryFlashStartMs)
    {
        // The constant equals exp(1) - 1. At 0 ms, Rise is exp(1) - 1, log(1) = 0, and the offset
        // is -255. At 2500 ms, Rise is 0, log(e) = 1, and the offset is 255.
        const double Rise = double(VictoryFlashStartMs - State.VictoryTimerMs) * 1.718281828459045 * 0.0004;
        Renderer.SetColorOffset(Uniform(int32_t(510.0 * std::log(std::exp(1.0) - Rise)) - 255));
    }
    else if (State.bFlash)
    {
        // The flash shows for one frame only, because the flag is cleared here.
        State.bFlash = false;
        Renderer.SetColorOffset(Uniform(255));
    }
    else
    {
        Renderer.SetColorOffset(Renderer.GetBaseColorOffset());
    }
}

void ShowTint(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    FPlayerState& Player = State.Local().State;
    std::array<int32_t, 3>& Tint = Player.Surprise.Tint;
    // The tint waits out a pending level change, the entry fade, and an all-zero tint.
    if (State.PendingNextLevel || State.EntryFadeStep < 5 || Tint == std::array<int32_t, 3>{})
    {
        return;
    }
    FRenderer& Renderer = Context.Renderer;
    // While energy is 0 or less, the tint is shown alone and does not decay.
    if (Player.Energy <= 0.0f)
    {
        Renderer.SetColorOffset({Tint[0], Tint[1], Tint[2]});
        return;
    }
    if (Player.Surprise.CurrentType != SurpriseDarken)
    {
        const FColorOffset Base = Renderer.GetBaseColorOffset();
        Renderer.SetColorOffset({Tint[0] + Base[0], Tint[1] + Base[1], Tint[2] + Base[2]});
    }
    for (int32_t& Channel : Tint)
    {
        // Each channel moves one step toward 0 per frame. Example: {3, -2, 0} becomes {2, -1, 0}.
        Channel -= (Channel > 0) - (Channel < 0);
    }
    if (Tint == std::array<int32_t, 3>{})
    {
        Renderer.RestoreColorOffset();
    }
}
} // namespace

void DrawFades(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    const FLevelFrame& Frame = Context.Frame;
    std::optional<int32_t> Amount;
    if (Frame.ExitFadeStep)
    {
        // Example: exit step 0 gives 1, and steps 3 and above give 4. Entry step 0 gives 4, and
        // entry step 4 gives 0.
        Amount = std::min(*Frame.ExitFadeStep + 1, 4);
    }
    else if (State.EntryFadeStep < 5)
    {
        Amount = 4 - State.EntryFadeStep;
    }
    if (Amount)
    {
        if (State.Settings.bGammaFx)
        {
            // Integer division truncates. Example: Amount 2 gives -510 / 4 = -127.
            Context.Renderer.SetColorOffset(Uniform(*Amount * -255 / 4));
        }
        else
        {
            DrawFadeLines(Context, *Amount);
        }
    }
    // The entry fade advances every frame, whether or not anything was drawn above.
    AdvanceEntryFade(State, Context.Frame, Context.Renderer);
}

void ApplyColourEffects(FDrawContext& Context)
{
    // Runs before the gamma check so that the darken state keeps being tracked.
    FollowDarken(Context);
    if (!Context.State.Settings.bGammaFx)
    {
        return;
    }
    // A running victory timer takes precedence over the tint.
    if (Context.State.VictoryTimerMs > 0)
    {
        ShowVictory(Context);
    }
    else
    {
        ShowTint(Context);
    }
}
