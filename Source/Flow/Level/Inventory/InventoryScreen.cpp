/*
 * Runs the inventory or help page as a blocking loop over a frozen picture. RunInventoryScreen
 * loads the art into the screen once and checks the tile and layout. It then prepares the backdrop
 * and one-pixel sheets, and on each pass pumps events, reads the toggle action, steps
 * FRunningScreen by the elapsed time and draws it. FRunningScreen holds the state of one run:
 * scroll, arrow animations and layout. It asks the screen's BuildPage callback for the rows both
 * while stepping and while drawing. The loop ends after the frame in which the scroll stops
 * running, or at once when the window closes or the pump aborts.
 */
#include "Flow/Level/Inventory/InventoryScreen.h"

#include "Flow/Window/EventPump.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Platform/Input/InputBackend.h"
#include "Render/DrawCommand.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"
#include "Sound/Positional/AnimationState.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// A capture becomes the backdrop only when it holds exactly 640 × 480 = 307200 pixels.
constexpr uint32_t CaptureWidth = 640;
constexpr uint32_t CaptureHeight = 480;

// State of one run of the screen. It is built by aggregate initialisation in RunInventoryScreen,
// so the order of Screen, Art, Layout, Tile, bHelp and bBackdrop must match that call. Tile is a
// 1-based bitmap index.
struct FRunningScreen
{
    FInventoryScreen& Screen;
    const FInventoryArt& Art;
    FInventoryLayout Layout;
    uint32_t Tile = 0;
    bool bHelp = false;
    bool bBackdrop = false;
    FInventoryScroll Scroll;
    FAnimationState UpArrow;
    FAnimationState DownArrow;

    // The screen is asked for rows only while the scroll runs; otherwise a default page comes
    // back. Either way the page's Total is copied into the scroll.
    FPage BuildScreenPage()
    {
        FPage Page;
        if (Scroll.bRunning && Screen.BuildPage)
        {
            Page = Screen.BuildPage(bHelp, Scroll.Scroll, Layout.VisibleRows, Layout.Y0);
        }
        Scroll.Total = Page.Total;
        return Page;
    }

    FInventoryKeys ReadKeys() const
    {
        // Escape, Space and Enter all count as the one close key; Up and Down are read separately.
        const auto Held = [this](int32_t Key) { return Screen.Backend->IsKeyDown(Key); };
        return {Held(GLFW_KEY_ESCAPE) || Held(GLFW_KEY_SPACE) || Held(GLFW_KEY_ENTER), Held(GLFW_KEY_UP),
                Held(GLFW_KEY_DOWN)};
    }

    // Cuts the elapsed time into slices of SubStepMs, at least 1 ms so the loop always ends. Each
    // slice runs voices, key repeat, page icons and both arrow animations. Example: 40 ms with
    // SubStepMs 16 gives slices of 16, 16 and 8.
    void Step(uint32_t ElapsedMs)
    {
        uint32_t Left = ElapsedMs;
        while (Left > 0)
        {
            const uint32_t Slice = std::min(std::max(Screen.SubStepMs, 1u), Left);
            if (ActiveSoundSystem)
            {
                ActiveSoundSystem->UpdateVoices();
            }
            if (Scroll.RepeatTimerMs > 0)
            {
                Scroll.RepeatTimerMs -= static_cast<int32_t>(bHelp ? Slice : Left);
            }
            // Keys are read only once the repeat timer has run out. A handled key rearms it with
            // InventoryKeyRepeatMs, so a held key repeats at that rate rather than on every slice.
            if (Scroll.RepeatTimerMs <= 0 && Scroll.HandleInventoryKeys(ReadKeys()))
            {
                Scroll.RepeatTimerMs = InventoryKeyRepeatMs;
            }
            // The page is rebuilt each slice so that the icons advanced are those at the current
            // scroll position.
            const FPage Page = BuildScreenPage();
            if (Screen.AdvanceIcons)
            {
                Screen.AdvanceIcons(Page, Slice);
            }
            UpArrow.Advance(Art.UpArrow, static_cast<int32_t>(Slice));
            DownArrow.Advance(Art.DownArrow, static_cast<int32_t>(Slice));
            Left -= Slice;
        }
    }

    // Fills the panel with whole tiles only; a tile that would cross the right or bottom edge is
    // not drawn. Example: width 300 and tile width 64 give tiles at X0, +64, +128 and +192,
    // leaving 44 pixels bare.
    void DrawTiles(FRenderer& Renderer) const
    {
        // Tile was checked to lie in 1..Bitmaps.size() before the run, so Tile - 1 is a valid
        // index.
        const auto& Bitmap = Art.Bitmaps[Tile - 1];
        const int32_t TileW = static_cast<int32_t>(Bitmap.Width);
        const int32_t TileH = static_cast<int32_t>(Bitmap.Height);
        for (int32_t Y = Layout.Y0; Y + TileH <= Layout.Y0 + Layout.Height; Y += TileH)
        {
            for (int32_t X = Layout.X0; X + TileW <= Layout.X0 + Layout.Width; X += TileW)
            {
                Renderer.DrawSprite(Art.Sheet, Tile - 1, static_cast<float>(X + Art.TileFrame.OffsetX),
                                    static_cast<float>(Y + Art.TileFrame.OffsetY), false, false,
                                    EDrawMode::InverseSource, 1, 1, 0xFFFFFFFF, 0, 0xC8C8C8, 1);
            }
        }
    }

    // Draws a one-pixel frame by stretching the one-pixel sheet additively: the top and left edges
    // take specular 0x64, the bottom and right 0x32. Each edge starts or stops one pixel short, so
    // no corner is drawn twice, which matters with additive drawing.
    void DrawBorder(FRenderer& Renderer) const
    {
        // PrepareSheets creates Pixel before any drawing happens.
        const FSpriteSheet& Pixel = *Screen.Pixel;
        const auto Line = [&](int32_t X, int32_t Y, int32_t W, int32_t H, uint32_t Specular)
        {
            Renderer.DrawSprite(Pixel, 0, static_cast<float>(X), static_cast<float>(Y), false, false,
                                EDrawMode::Additive, static_cast<float>(W), static_cast<float>(H), 0xFFFFFFFF, 0,
                                Specular, 1);
        };
        const FInventoryLayout& L = Layout;
        Line(L.X0, L.Y0, L.Width, 1, 0x64);
        Line(L.X0, L.Y0 + 1, 1, L.Height - 1, 0x64);
        Line(L.X0 + 1, L.Y0 + L.Height - 1, L.Width - 1, 1, 0x32);
        Line(L.X0 + L.Width - 1, L.Y0 + 1, 1, L.Height - 2, 0x32);
    }

    // Rows marked invisible are skipped. Non-text rows get their icon at X0 + 32, and every shown
    // row gets its text at X0 + 82 on the row's own Y.
    void DrawRows(FRenderer& Renderer)
    {
        const FPage Page = BuildScreenPage();
        for (const FPageRow& Row : Page.Rows)
        {
            if (!Row.bVisible)
            {
                continue;
            }
            if (Row.Kind != EPageRowKind::Text && Screen.DrawIcon)
            {
                Screen.DrawIcon(Renderer, Row, static_cast<float>(Layout.X0 + 32), static_cast<float>(Row.Y + 8));
            }
            // The text is turned into draw commands against the panel font, then submitted one by
            // one to the panel sheet.
            std::vector<FDrawCommand> Commands;
            AppendTextCommands(Commands, 0, Art.Font, Art.Bitmaps, Art.BitmapWidths, Layout.X0 + 82, Row.Y, Row.Text,
                               {255, 0xFFFFFF, 0});
            for (const FDrawCommand& Command : Commands)
            {
                SubmitDrawCommand(Renderer, Art.Sheet, Command);
            }
        }
    }

    // Frames are 1-based. Nothing is drawn for frame 0, for a frame past the animation's end, for
    // a finished animation or when there is no bonus sheet. The arrow sits 16 pixels in from the
    // panel's right edge.
    void DrawArrow(FRenderer& Renderer, const FGafAnimation& Animation, const FAnimationState& State, int32_t Y) const
    {
        if (!Screen.BonusSheet || State.bFinished || State.Frame == 0 || State.Frame > Animation.Frames.size())
        {
            return;
        }
        FDrawCommand Command;
        Command.Frame = Animation.Frames[State.Frame - 1];
        Command.X = static_cast<float>(Layout.X0 + Layout.Width - 16);
        Command.Y = static_cast<float>(Y);
        SubmitDrawCommand(Renderer, *Screen.BonusSheet, Command);
    }

    // Draws back to front: backdrop, tiles, border, rows, then whichever arrows the scroll asks
    // for, 16 pixels inside the top and bottom.
    void Draw(FRenderer& Renderer)
    {
        if (bBackdrop && Screen.Backdrop)
        {
            Renderer.DrawSprite(*Screen.Backdrop, 0, 0, 0);
        }
        DrawTiles(Renderer);
        DrawBorder(Renderer);
        DrawRows(Renderer);
        if (Scroll.ShowsUpArrow())
        {
            DrawArrow(Renderer, Art.UpArrow, UpArrow, Layout.Y0 + 16);
        }
        if (Scroll.ShowsDownArrow())
        {
            DrawArrow(Renderer, Art.DownArrow, DownArrow, Layout.Y0 + Layout.Height - 16);
        }
    }
};

// Sets bBackdrop when the capture has the full 640 × 480 size. It then uploads the capture,
// converted to RGBA, into a backdrop sheet that is created on first use and reused afterwards. It
// also creates, once, the one-pixel sheet the border is drawn with.
void PrepareSheets(FInventoryScreen& Screen, const std::optional<std::vector<uint16_t>>& Capture, bool& bBackdrop)
{
    FRenderer& Renderer = *Screen.Renderer;
    bBackdrop = Capture && Capture->size() == CaptureWidth * CaptureHeight;
    if (bBackdrop)
    {
        if (!Screen.Backdrop)
        {
            Screen.Backdrop = Renderer.CreateBlankSheet(CaptureWidth, CaptureHeight);
        }
        std::vector<uint32_t> Pixels;
        ConvertX1R5G5B5ToRgba(*Capture, Pixels);
        Renderer.UpdateSheetPixels(*Screen.Backdrop, Pixels);
    }
    if (!Screen.Pixel)
    {
        FBitmap White;
        White.Width = 1;
        White.Height = 1;
        White.KeyColour = 0;
        White.Pixels = {0x7FFF};
        Screen.Pixel = Renderer.CreateSpriteSheet(std::span(&White, 1));
    }
}
} // namespace

// Returns at once when there is no panel, art, renderer or backend, when the tile index is out of
// range, or when no layout fits the tile's size. The art is loaded into the screen on the first
// call only and kept for later ones.
void RunInventoryScreen(FInventoryScreen& Screen, bool bHelp, const std::optional<std::vector<uint16_t>>& Capture)
{
    if (!Screen.Art && Screen.Archive && Screen.Renderer)
    {
        Screen.Art = LoadInventoryArt(*Screen.Archive, *Screen.Renderer);
    }
    if (!Screen.bHasPanel || !Screen.Art || !Screen.Renderer || !Screen.Backend)
    {
        return;
    }
    const FInventoryArt& Art = *Screen.Art;
    const uint32_t Tile = Art.TileFrame.Bitmap;
    if (Tile == 0 || Tile > Art.Bitmaps.size())
    {
        return;
    }
    const std::optional<FInventoryLayout> Layout = ComputeInventoryLayout(
        static_cast<int32_t>(Art.Bitmaps[Tile - 1].Width), static_cast<int32_t>(Art.Bitmaps[Tile - 1].Height));
    if (!Layout)
    {
        return;
    }
    bool bBackdrop = false;
    PrepareSheets(Screen, Capture, bBackdrop);
    // Aggregate initialisation, so the values follow the field order of FRunningScreen.
    FRunningScreen Running{Screen, Art, *Layout, Tile, bHelp, bBackdrop};
    Running.Scroll.VisibleRows = Layout->VisibleRows;
    // An arrow without frames keeps a default state marked finished, so DrawArrow never draws it.
    Running.UpArrow = Art.UpArrow.Frames.empty() ? FAnimationState{} : FAnimationState(Art.UpArrow);
    Running.DownArrow = Art.DownArrow.Frames.empty() ? FAnimationState{} : FAnimationState(Art.DownArrow);
    Running.UpArrow.bFinished |= Art.UpArrow.Frames.empty();
    Running.DownArrow.bFinished |= Art.DownArrow.Frames.empty();
    // The action watched matches the page shown: Help for the help page, Inventory otherwise.
    const EAction Toggle = bHelp ? EAction::Help : EAction::Inventory;
    int64_t Previous = GameClockMs();
    FRenderer& Renderer = *Screen.Renderer;
    while (true)
    {
        // Checked before pumping, so a close or abort raised during the previous pass ends the
        // loop here.
        if (Screen.Backend->GetWindowStatus().bShouldClose || PumpState.bPumpAbort)
        {
            return;
        }
        PumpEvents(*Screen.Backend);
        Running.Scroll.ReadToggle(Screen.IsActionDown && Screen.IsActionDown(Toggle));
        const int64_t Now = GameClockMs();
        // A long stall (a debugger, a suspended machine) is not replayed
        // millisecond by millisecond.
        Running.Step(static_cast<uint32_t>(std::clamp<int64_t>(Now - Previous, 0, 1000)));
        // The run ends only after a frame is drawn, so the page's last state is shown before
        // returning. When no frame can begin, the loop waits instead.
        if (Renderer.BeginFrame(640.0f))
        {
            Running.Draw(Renderer);
            Renderer.EndFrame();
            if (!Running.Scroll.bRunning)
            {
                return;
            }
        }
        else if (Screen.WaitForWindow)
        {
            Screen.WaitForWindow();
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Previous advances whether or not a frame was drawn, so time spent waiting is stepped on
        // the next pass, up to the 1000 ms clamp.
        Previous = Now;
    }
}
