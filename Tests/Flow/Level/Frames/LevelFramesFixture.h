#pragma once

// The first synthetic level played with scripted keys in a real window on
// the real renderer, captured and compared with reference pictures kept
// beside the tests (Reference/*.png, captures at half size unless a test asks
// for more). Set TALOX_WRITE_REFERENCE=1 to write them anew, then look at
// them before keeping them.

#include "Flow/Level/LevelFixture.h"

#include "Flow/Campaign/LevelLauncher.h"
#include "Flow/Level/Frame/Camera.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/Level/Inventory/InventoryBinding.h"
#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Flow/Level/LevelStep.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Hud/Panel.h"
#include "Game/Pickups/Surprise.h"
#include "Profile/Settings/Settings.h"
#include "Profile/Settings/SettingsFile.h"
#include "Render/ReferencePicture.h"
#include "Render/RenderWindow.h"
#include "Support/ScriptedGame.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <cmath>

namespace LevelFrameTest
{
using namespace RenderTest;

constexpr uint32_t ThumbWidth = 320;
constexpr uint32_t ThumbHeight = 240;
constexpr double AllowedDifferentShare = 0.002;
// In the middle of level 1's upper hall, away from its edges and its wall.
constexpr FVector2 OpenGround{640, 380};

class LevelFrames : public FRenderWindow, protected FScriptedGame
{
protected:
    void SetUp() override
    {
        FRenderWindow::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Renderer.SetCaptureAfterColorOffset(true);
        auto Loaded = LoadPanel(LevelTest::DemoArchive());
        ASSERT_TRUE(Loaded) << Loaded.error();
        Panel = std::move(*Loaded);
    }

    void TearDown() override
    {
        Loop.reset();
        FRenderWindow::TearDown();
    }

    void StartLevel(size_t Index = 0, bool bShowBriefing = false)
    {
        Input.SetUp = LevelTest::FLevelRun::Level(Index);
        Input.SetUp.SubStepMs = 16;
        Input.Panel = &Panel;
        Input.bShowBriefing = bShowBriefing;
        Game.Backend = Script.Backend();
        Game.Renderer.emplace();
        Game.Renderer->StartRecording();
        // The player's settings as the game loads them, difficulty table
        // included.
        Game.Settings = LoadSettings(LevelTest::DemoArchive(), SettingsFolder.Path());
        Input.SetUp.UserSettings = &Game.Settings;
        Input.Hooks = MakeLevelHooks(Game, nullptr);
        int Width = 0, Height = 0;
        glfwGetFramebufferSize(Window, &Width, &Height);
        Script.State().Window.Rect = {0, 0, Width, Height};
        Input.SetUp.ViewWidth = LogicalViewWidth(false, Width, 480);
        auto Made = SetUpLevel(Renderer, LevelTest::DemoArchive(), Input.SetUp);
        ASSERT_TRUE(Made) << Made.error();
        Loop =
            std::make_unique<FLevelLoop>(Script.Backend(), Renderer, LevelTest::DemoArchive(), std::move(*Made), Input);
    }

    void Play(uint32_t Frames)
    {
        for (uint32_t Frame = 0; Frame < Frames; ++Frame)
        {
            ClockNs += 16'000'000;
            ASSERT_FALSE(Loop->RunFrame());
        }
    }

    // The next frame's middle 640 logical units, at half size unless asked.
    FPicture CaptureFrame(uint32_t Width = ThumbWidth, uint32_t Height = ThumbHeight)
    {
        Renderer.RequestScreenCapture(Width, Height);
        ClockNs += 16'000'000;
        EXPECT_FALSE(Loop->RunFrame());
        FPicture Picture;
        Picture.Width = Width;
        Picture.Height = Height;
        if (auto Pixels = Renderer.TakeScreenCapture())
        {
            Picture.Pixels = std::move(*Pixels);
        }
        Picture.Pixels.resize(size_t(Width) * Height);
        return Picture;
    }

    void CompareWithReference(const char* Name, const FPicture& Picture)
    {
        ExpectMatchesReference("Tests/Flow/Level/Frames/Reference", Name, ToRgb8(Picture), Picture.Width,
                               Picture.Height, AllowedDifferentShare);
    }

    // A part of the capture, for a reference that must see a few pixels
    // change: the share allowed for edge rounding is a share of the part.
    static FPicture Crop(const FPicture& Picture, uint32_t Left, uint32_t Top, uint32_t Width, uint32_t Height)
    {
        FPicture Part;
        Part.Width = Width;
        Part.Height = Height;
        for (uint32_t Row = Top; Row < Top + Height; ++Row)
        {
            const auto Start = Picture.Pixels.begin() + std::ptrdiff_t(size_t(Row) * Picture.Width + Left);
            Part.Pixels.insert(Part.Pixels.end(), Start, Start + Width);
        }
        return Part;
    }

    static double Brightness(const FPicture& Picture)
    {
        double Sum = 0;
        for (uint16_t Value : Picture.Pixels)
        {
            const FRgb5 Pixel = Unpack(Value);
            Sum += Pixel.Red + Pixel.Green + Pixel.Blue;
        }
        return Sum / double(Picture.Pixels.size());
    }

    FPanel Panel;
    Fixture::FTempFolder SettingsFolder;
    // The game's own hooks; the screens they open draw into a recording
    // renderer, the level into the window.
    FPlayingOptions Options;
    FGameSession Game{Options, LevelTest::DemoArchive()};
    FRunLevelInput Input;
    std::unique_ptr<FLevelLoop> Loop;
};
} // namespace LevelFrameTest
