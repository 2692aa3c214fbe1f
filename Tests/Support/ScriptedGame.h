#pragma once

// The game's own input path driven by a script, headless: the scripted input
// back end, the event pump's and the input state's globals put back after the
// test, a refresh period of 16 ms and a game clock that moves only when the
// test (or, for menus, each poll of the window) says.

#include "Core/Random.h"
#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/InputState.h"
#include "Flow/Window/EventPump.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/ScriptedInput.h"

#include <stdexcept>

class FScriptedGame
{
public:
    FScriptedGame() { Script.Backend().FixedFramePeriodMs = 16; }
    FScriptedGame(const FScriptedGame&) = delete;
    FScriptedGame& operator=(const FScriptedGame&) = delete;

    FScopedPumpState KeepPump;
    FScopedInputState KeepInput;
    int64_t ClockNs = 1'000'000'000;
    FScopedSteadyClock Clock{[this] { return ClockNs; }};
    FScriptedInput Script;
};

// The synthetic game folder's menu art, loaded once.
inline const FMenuArt& DemoMenuArt()
{
    static const FMenuArt Loaded = []
    {
        FResourceArchive Archive;
        if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
        {
            throw std::runtime_error("no demo archive");
        }
        return LoadMenuArt(Archive).value();
    }();
    return Loaded;
}

// Menus in the game: every poll of the window is one 16-ms frame of the game
// clock, drawn by a recording renderer with the demo menu art.
class FScriptedMenus : public FScriptedGame
{
public:
    FScriptedMenus()
    {
        const auto Poll = Script.Backend().PollEvents;
        Script.Backend().PollEvents = [this, Poll](FPolledEvents& Out)
        {
            ClockNs += 16'000'000;
            Poll(Out);
        };
        Renderer.StartRecording();
        Sheets = MakeMenuSheets(Renderer, DemoMenuArt());
    }

    ~FScriptedMenus() { bMenuPointerShown = SavedPointer; }

    FRenderer Renderer;
    FMenuSheets Sheets;
    FRandom Random;
    bool SavedPointer = bMenuPointerShown;
};
