/*
 * Draws the screen's pictures: the failure picture while the local player is dead, the mouse aim
 * pointer, and the pause picture. Each builds its sprite sheet on first use from its art and keeps
 * it in the frame's sheets, so later frames reuse it. The pointer's animation is advanced on every
 * call, before it is decided whether to draw it.
 */
#include "Flow/Level/Drawing/ScreenPictures.h"

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"

namespace
{
const FSpriteSheet& SheetOf(FDrawContext& Context, std::optional<FSpriteSheet>& Sheet, const FGafSprites& Art)
{
    if (!Sheet)
    {
        // Only the first call builds the sheet, and later calls return the stored one.
        Sheet = Context.Renderer.CreateSpriteSheet(Art.Bitmaps);
    }
    return *Sheet;
}

// The pointer's strength: full for 3 s after the mouse last moved, fading
// out over the next half second.
float PointerStrength(const FSteeringState& Steering)
{
    if (!Steering.bMouseSteering)
    {
        return 0.0f;
    }
    // Unsigned subtraction keeps the age correct when the millisecond clock wraps.
    const uint32_t Age = uint32_t(ElapsedMilliseconds()) - Steering.LastMouseMoveMs;
    if (Age <= 3000)
    {
        return 1.0f;
    }
    // Example: an age of 3250 ms gives 0.5.
    return Age < 3500 ? 1.0f - float(Age - 3000) / 500.0f : 0.0f;
}
} // namespace

void DrawFailurePicture(FDrawContext& Context)
{
    FLevelFrame& Frame = Context.Frame;
    // Needs at least two animations, because both 1 and 0 are drawn.
    if (!Context.State.Local().IsDead() || !Frame.FailedArt || Frame.FailedArt->Animations.size() <= 1)
    {
        return;
    }
    const FSpriteSheet& Sheet = SheetOf(Context, Frame.Sheets.Failed, *Frame.FailedArt);
    // Animation 1 is submitted before animation 0, each with its first frame at half the view
    // width and y 240.
    for (size_t Animation : {size_t(1), size_t(0)})
    {
        const std::vector<FGafFrame>& Frames = Frame.FailedArt->Animations[Animation].Frames;
        if (Frames.empty())
        {
            continue;
        }
        FDrawCommand Command;
        Command.Frame = Frames[0];
        Command.X = float(int32_t(Context.State.ViewWidth) >> 1);
        Command.Y = 240.0f;
        SubmitDrawCommand(Context.Renderer, Sheet, Command);
    }
}

void DrawAimPointer(FDrawContext& Context)
{
    FLevelFrame& Frame = Context.Frame;
    FLevelState& State = Context.State;
    if (!Frame.CursorArt || !Frame.Pointer || Frame.CursorArt->Animations.empty() || !State.Local().IsActive() ||
        State.Local().IsDead())
    {
        return;
    }
    const FSpriteSheet& Sheet = SheetOf(Context, Frame.Sheets.Cursor, *Frame.CursorArt);
    const FGafAnimation& Animation = Frame.CursorArt->Animations[0];
    // Advancing before the checks below keeps the animation running while the pointer is hidden.
    Frame.Pointer->Advance(Animation, int32_t(Frame.AnimationTimeMs));
    const float Strength = PointerStrength(State.Steering);
    const uint32_t Shown = Frame.Pointer->Frame;
    // Pointer frames start at 1, with 0 meaning none. Frames past the animation, a finished
    // animation, no mouse target and zero strength all skip drawing.
    if (Frame.Pointer->bFinished || Shown == 0 || Shown > Animation.Frames.size() || !State.Steering.MouseTarget ||
        Strength <= 0.0f)
    {
        return;
    }
    FDrawCommand Command;
    Command.Frame = Animation.Frames[Shown - 1];
    Command.X = float(State.Steering.MouseTarget->first);
    Command.Y = float(State.Steering.MouseTarget->second);
    const bool bAdditive = DrawModeFromFlags(Command.Frame) == EDrawMode::Additive;
    // Additive frames fade by darkening their diffuse toward black, and other frames fade by
    // alpha.
    Command.Diffuse = bAdditive ? GreyColour(Strength) : 0xFFFFFF;
    Command.Alpha = bAdditive ? 1.0f : Strength;
    SubmitDrawCommand(Context.Renderer, Sheet, Command);
}

void DrawPausePicture(FDrawContext& Context)
{
    FLevelFrame& Frame = Context.Frame;
    if (!Context.State.bPaused || !Frame.PauseArt || Frame.PauseArt->Animations.empty() ||
        Frame.PauseArt->Animations[0].Frames.empty())
    {
        return;
    }
    const FSpriteSheet& Sheet = SheetOf(Context, Frame.Sheets.Pause, *Frame.PauseArt);
    FGafFrame Picture = Frame.PauseArt->Animations[0].Frames[0];
    // Bitmap numbers start at 1, and they must also fall within the art's bitmaps.
    if (Picture.Bitmap == 0 || Picture.Bitmap > Frame.PauseArt->Bitmaps.size())
    {
        return;
    }
    // The flags are set on a copy, so the art's own frame is left as it is.
    Picture.DrawFlags = 7;
    const FBitmap& Bitmap = Frame.PauseArt->Bitmaps[Picture.Bitmap - 1];
    // Centres the bitmap, then takes away its offset. Example: view 640, bitmap 200 wide with X 10
    // gives 440 / 2 - 10 = 210.
    const int32_t X = (int32_t(Context.State.ViewWidth) - int32_t(Bitmap.Width)) / 2 - Bitmap.X;
    const int32_t Y = (480 - int32_t(Bitmap.Height)) / 2 - Bitmap.Y;
    Context.Renderer.DrawSprite(Sheet, Picture.Bitmap - 1, float(X), float(Y), false, false,
                                DrawModeFromFlags(Picture));
}
