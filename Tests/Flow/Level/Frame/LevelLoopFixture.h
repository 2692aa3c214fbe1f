#pragma once

// A level of the synthetic game folder run frame by frame through the frame
// loop, headless: scripted input, a recording renderer, a game clock that
// moves only when the test says, and a refresh period of 16 ms.

#include "../LevelFixture.h"

#include "Flow/Level/Frame/RunLevel.h"
#include "FrontEnd/Hud/Panel.h"
#include "Support/ScriptedGame.h"

#include <memory>

namespace LevelTest
{
class FLoopRun : public FScriptedGame
{
public:
    explicit FLoopRun(size_t LevelIndex = 0, const std::function<void(FRunLevelInput&)>& Adjust = {})
    {
        Renderer.StartRecording();
        if (auto Loaded = LoadPanel(DemoArchive()))
        {
            Panel = std::move(*Loaded);
        }
        Input.SetUp = FLevelRun::Level(LevelIndex);
        Input.Panel = &Panel;
        Input.bShowBriefing = false;
        Input.Carried = &Carried;
        Input.FramebufferSize = [this] { return Framebuffer; };
        for (const DemoGame::FCampaignLevel& Level : DemoGame::CampaignLevels)
        {
            Input.LevelList.push_back(std::string(Level.Zone) + "\\" + std::string(Level.File));
        }
        // The closing screens are modal screens of the game; here they show
        // nothing.
        Input.Hooks.ShowGameOver = [] {};
        Input.Hooks.ShowEnding = [](bool) {};
        Input.Hooks.EnterScore = [](const FLevelState&) {};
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

    FRenderer Renderer;
    FPanel Panel;
    FCarriedPlayer Carried;
    std::pair<int32_t, int32_t> Framebuffer{640, 480};
    FRunLevelInput Input;
    std::unique_ptr<FLevelLoop> Loop;
};
} // namespace LevelTest
