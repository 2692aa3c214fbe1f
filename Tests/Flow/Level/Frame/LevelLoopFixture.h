#pragma once

// A level of the synthetic game folder run frame by frame through the frame
// loop, headless: scripted input, a recording renderer, a game clock that
// moves only when the test says, and a refresh period of 16 ms. The hooks
// are the game's own (MakeLevelHooks); a test replaces the ones it watches.

#include "../LevelFixture.h"

#include "Flow/Campaign/LevelLauncher.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Hud/Panel.h"
#include "Support/ScriptedGame.h"

#include <memory>

namespace LevelTest
{
// The objects the game keeps for a run, with the scripted back end, a
// recording renderer and the demo folder's panel.
struct FLoopGame : FGameSession
{
    FLoopGame(const FPlayingOptions& Options, FInputBackend& Scripted) : FGameSession{Options, DemoArchive()}
    {
        Backend = Scripted;
        Renderer.emplace();
        Renderer->StartRecording();
        Panel.emplace();
        if (auto Loaded = LoadPanel(DemoArchive()))
        {
            Panel = std::move(*Loaded);
        }
    }
};

class FLoopRun : public FScriptedGame
{
public:
    explicit FLoopRun(size_t LevelIndex = 0, const std::function<void(FRunLevelInput&)>& Adjust = {})
    {
        Script.State().Window.Rect = {0, 0, 640, 480};
        Input.SetUp = FLevelRun::Level(LevelIndex);
        Input.SetUp.UserSettings = &Settings;
        Input.Panel = &Panel;
        Input.bShowBriefing = false;
        Input.Carried = &Carried;
        Input.Hooks = MakeLevelHooks(Game, nullptr);
        // The closing screens are modal screens of the game that wait for a
        // person; here they show nothing.
        Input.Hooks.ShowGameOver = [] {};
        Input.Hooks.ShowEnding = [](bool) {};
        Input.Hooks.EnterScore = [](const FLevelState&) {};
        for (const DemoGame::FCampaignLevel& Level : DemoGame::CampaignLevels)
        {
            Input.LevelList.push_back(DemoGame::LevelPath(Level));
        }
        if (Adjust)
        {
            Adjust(Input);
        }
        Input.SetUp.SubStepMs = 16;
        auto Made = SetUpLevel(Renderer, DemoArchive(), Input.SetUp);
        if (!Made)
        {
            ADD_FAILURE() << Made.error();
            return;
        }
        Loop = std::make_unique<FLevelLoop>(Script.Backend(), Renderer, DemoArchive(), std::move(*Made), Input);
    }

    // Moves the game clock by Ms and runs one frame.
    std::optional<FLevelEnd> Frame(uint32_t Ms = 16)
    {
        ClockNs += int64_t(Ms) * 1000000;
        return Loop->RunFrame();
    }

    // Frames until the level ends or Count frames have passed.
    std::optional<FLevelEnd> FramesUntilEnd(uint32_t Count, uint32_t Ms = 16)
    {
        for (uint32_t I = 0; I < Count; ++I)
        {
            if (std::optional<FLevelEnd> End = Frame(Ms))
            {
                return End;
            }
        }
        return std::nullopt;
    }

    FLevelState& State() { return Loop->State(); }
    FLevelFrame& View() { return Loop->Frame(); }
    const FRecordedFrame& LastFrame() { return Renderer.GetRecordedFrames().back(); }

    FPlayingOptions Options;
    FLoopGame Game{Options, Script.Backend()};
    FRenderer& Renderer = *Game.Renderer;
    FPanel& Panel = *Game.Panel;
    FSettings& Settings = Game.Settings;
    FCarriedPlayer Carried;
    FRunLevelInput Input;
    std::unique_ptr<FLevelLoop> Loop;
};
} // namespace LevelTest
