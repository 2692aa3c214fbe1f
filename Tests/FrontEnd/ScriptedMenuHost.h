#pragma once

// A menu host driven by a script of frames instead of a window: each pump
// moves to the next frame; after the last frame the window closes, so every
// loop ends. Sounds and pointer moves are kept for the checks.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MenuTest
{
struct FScriptFrame
{
    FMenuKeys Keys;
    std::optional<std::pair<int32_t, int32_t>> MoveTo;
    std::u32string Typed;
    FMenuPad Pad;
    bool bPadMenu = false;
    uint32_t ElapsedMs = 16;
    bool bClose = false;
    bool bAbort = false;
};

class FScriptedMenuHost
{
public:
    // Frame 0 is what stands when the page opens, before the first pump.
    std::vector<FScriptFrame> Frames{FScriptFrame{}};
    std::vector<std::pair<std::string, int32_t>> Sounds;
    std::vector<std::pair<int32_t, int32_t>> CursorMoves;
    bool bGamepadActivity = false;
    int32_t CursorX = 0;
    int32_t CursorY = 0;
    uint32_t PeriodMs = 16;

    FScriptedMenuHost& Then(FScriptFrame Frame);
    // Idle frames of the given length.
    FScriptedMenuHost& Wait(size_t Count, uint32_t ElapsedMs = 16);
    // A frame with the key held, then one with it released.
    FScriptedMenuHost& Tap(bool FMenuKeys::*Key);
    FScriptedMenuHost& MoveTo(int32_t X, int32_t Y);
    FScriptedMenuHost& Click(int32_t X, int32_t Y);
    FScriptedMenuHost& Type(std::u32string Text);

    FMenuHost Host();
    size_t FramesPumped() const { return Index; }

private:
    FMenuFrameInput Read() const;
    void Pump();

    size_t Index = 0;
    int64_t Now = 1000;
};

// The demo game's menu art on a recording renderer.
struct FMenuFixture
{
    FMenuArt Art;
    FRenderer Renderer;
    FMenuSheets Sheets;

    FMenuFixture();
    // The draws of the last recorded frame.
    const std::vector<FRecordedDraw>& LastDraws() const;
};

const FMenuArt& DemoMenuArt();
} // namespace MenuTest
