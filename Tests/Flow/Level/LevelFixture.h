#pragma once

// A level of the synthetic game folder set up headless (the renderer only
// records), with helpers to put the craft somewhere and run frames.

#include "Core/Directions.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Render/Renderer.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace LevelTest
{
inline const FResourceArchive& DemoArchive()
{
    static const FResourceArchive Archive = []
    {
        FResourceArchive Opened;
        Opened.Open(DemoGameFolder() / DemoGame::DataArchiveFile);
        return Opened;
    }();
    return Archive;
}

inline std::string LevelPath(size_t Index)
{
    return DemoGame::LevelPath(DemoGame::CampaignLevels[Index]);
}

// The player's session folder lies in a temporary folder; a folder that
// cannot be written sits below a plain file.
struct FLevelRun
{
    Fixture::FTempFolder Folder;
    FSettings Settings;
    FRenderer Renderer;
    std::unique_ptr<FLevelState> State;

    explicit FLevelRun(FLevelSetUpInput Input, bool bWriteSucceeds = true)
    {
        Renderer.StartRecording();
        Settings.SessionName = "Tester";
        Settings.PlayerFolder = Folder / "session" / "Tester";
        if (!bWriteSucceeds)
        {
            const unsigned char Byte = 0;
            Settings.PlayerFolder = Folder.WriteFile("blocked", std::span(&Byte, 1)) / "Tester";
        }
        if (!Input.UserSettings)
        {
            Input.UserSettings = &Settings;
        }
        auto Made = SetUpLevel(Renderer, DemoArchive(), std::move(Input));
        if (!Made)
        {
            ADD_FAILURE() << Made.error();
            return;
        }
        State = std::move(*Made);
    }

    static FLevelSetUpInput Level(size_t Index)
    {
        FLevelSetUpInput Input;
        Input.LevelPath = LevelPath(Index);
        return Input;
    }

    FLevelPlayer& Local() { return State->Local(); }
    std::filesystem::path DefaultSlot() const { return Settings.PlayerFolder / "default"; }
    // The header of the level-start save, read back from the disk.
    std::optional<FSession> DefaultSession() const { return LoadSessionHeader(DefaultSlot()); }
    FMotionState& Motion() { return *State->Local().Motion; }

    void Frames(uint32_t Count, uint32_t Ms = 16)
    {
        for (uint32_t I = 0; I < Count; ++I)
        {
            StepLevel(*State, Ms);
        }
    }

    // Puts the craft at a level-pixel point, at rest.
    void PlaceCraft(FVector2 Position)
    {
        FMotionState& M = Motion();
        M.Position = Position;
        M.PrevPosition = Position;
        M.WorldPosition = ScreenToWorld(Position);
        M.Inertia = {};
        M.Thrust = 0.0f;
    }

    std::optional<size_t> FindPlaced(std::string_view ClassName) const
    {
        for (size_t I = 0; I < State->Level.PlacedObjects.size(); ++I)
        {
            if (State->Level.PlacedObjects[I].ClassName == ClassName)
            {
                return I;
            }
        }
        return std::nullopt;
    }
};
} // namespace LevelTest
