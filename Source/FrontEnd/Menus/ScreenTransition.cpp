/*
 * Plays a five-step transition over the menu background, either a colour fade or a scan-line wipe.
 * Steps run from 4 down to 0. Each step pumps the host, draws the background and the step, then
 * waits until its frame time has passed. The wipe draws its lines with a one-pixel sheet that is
 * created before the steps and released after them.
 */
#include "FrontEnd/Menus/ScreenTransition.h"

#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

namespace
{
constexpr int32_t TransitionFrames = 5;

void DrawBackground(FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets)
{
    // Without a background picture, only the step itself is drawn.
    if (!Art.Background || Art.Background->Frames.empty())
    {
        return;
    }
    FDrawCommand Command;
    Command.Source = MenuPictureSource;
    Command.Frame = Art.Background->Frames.front();
    SubmitDrawCommand(Renderer, Sheets.MenuSheet, Command);
}

// Step 4 adds nothing, step 0 blackens every row.
void DrawStep(FRenderer& Renderer, const FSpriteSheet& White, int32_t Step, bool bColourFade)
{
    if (bColourFade)
    {
        // Integer division truncates toward zero. Steps 4, 3, 2, 1 and 0 give offsets 0, -63,
        // -127, -191 and -255.
        const int32_t Offset = (Step - 4) * 255 / 4;
        Renderer.SetColorOffset(ClampColorOffset({Offset, Offset, Offset}));
        return;
    }
    for (int32_t Row = 0; Row < 480; ++Row)
    {
        // Step 3 draws one row in four (remainder 3), step 1 draws three in four, and step 0 draws
        // every row.
        if (Row % 4 >= Step)
        {
            // The 1x1 sprite is stretched to a 640 by 1 line at this row.
            Renderer.DrawSprite(White, 0, 0.0f, static_cast<float>(Row), false, false, EDrawMode::Normal, 640.0f, 1.0f,
                                0xFFFFFFFF, 0, 0, 1.0f);
        }
    }
}

// False when the window is to close.
bool WaitUntil(const FMenuHost& Host, int64_t EndMs)
{
    // Pumps until the clock reaches EndMs, and returns at once if EndMs has already passed.
    while (true)
    {
        const FMenuFrameInput Input = Host.Read();
        if (Input.bShouldClose)
        {
            return false;
        }
        if (Input.NowMs >= EndMs)
        {
            return true;
        }
        Host.Pump();
    }
}

void PlaySteps(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets,
               const FSpriteSheet& White, bool bColourFade)
{
    const int64_t FrameMs = bColourFade ? ColourFadeFrameMs : WipeFrameMs;
    for (int32_t Step = TransitionFrames - 1; Step >= 0; --Step)
    {
        // A close ends the transition early; the caller still releases the sheet.
        if (Host.Read().bShouldClose)
        {
            return;
        }
        Host.Pump();
        const int64_t StartMs = Host.Read().NowMs;
        // When no frame is taken, the wait still runs, so the transition keeps its length.
        if (Renderer.BeginFrame(640.0f))
        {
            DrawBackground(Renderer, Art, Sheets);
            DrawStep(Renderer, White, Step, bColourFade);
            Renderer.EndFrame();
        }
        if (!WaitUntil(Host, StartMs + FrameMs))
        {
            return;
        }
    }
}
} // namespace

void PlayScreenTransition(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets,
                          bool bColourFade, bool bFadeSound)
{
    // The fade sound plays only when asked for and when a sound system is active.
    if (bFadeSound && ActiveSoundSystem)
    {
        ActiveSoundSystem->PlayFade();
    }
    FBitmap White;
    White.Width = 1;
    White.Height = 1;
    White.KeyColour = 0;
    White.Pixels = {0x7FFF};
    FSpriteSheet Sheet = Renderer.CreateSpriteSheet(std::span(&White, 1));
    PlaySteps(Host, Renderer, Art, Sheets, Sheet, bColourFade);
    // Runs after PlaySteps returns, including when it stopped early on a close.
    Renderer.ReleaseSheet(Sheet);
}
