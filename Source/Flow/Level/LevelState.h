#pragma once

// Everything one running level owns: the level and its runtime objects, the
// world, the crafts, the scene, the camera and the rules' flags. Set up once
// by SetUpLevel and advanced frame by frame by StepLevel; it stays where it
// was made because the crafts point into its placed-object list.

#include "Flow/Level/LevelPlayers.h"
#include "Flow/Level/LevelSession.h"
#include "Flow/Level/PlayerSteering.h"
#include "FrontEnd/Messages/Messages.h"
#include "Game/Build/Difficulty.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Mechanisms/SavingPlot.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Render/Scene/LevelScene.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FRenderer;
class FResourceArchive;

// The parts of the user settings a level reads.
struct FLevelSettings
{
    // 0..3: Easy, Normal, Hard, Insane.
    uint32_t DifficultyLevel = 1;
    bool bShadow = true;
    bool bReactorFx = true;
    bool bHudGreenInfo = true;
    bool bTranslucentPanel = true;
    bool bTvBorders = true;
    bool bLowDetails = false;
    bool bGammaFx = true;
    // Steer in absolute directions instead of turning left and right.
    bool bAbsoluteCommand = false;
    std::string SessionName = "Player";
};

struct FLevelSetUpInput
{
    // The zone folder and the level name joined by a backslash.
    std::string LevelPath;
    std::optional<FVector2> StartPosition;
    FCheats Cheats;
    // In: the craft brought from the previous level.
    const FCarriedPlayer* Carried = nullptr;
    // When given, the level starts from this save.
    const FSavedSession* Saved = nullptr;
    FLevelSettings Settings;
    // Demo records replay instead of live input.
    bool bDemo = false;
    // First demo record's world time.
    uint32_t DemoStartTimeMs = 0;
    // The display's refresh period, the length of a sub-step.
    uint32_t SubStepMs = 16;
    float ViewWidth = 640.0f;
    // Writes a session; the default writer keeps nothing and fails.
    FSessionWriter WriteSession;
};

struct FLevelState
{
    std::string LevelPath;
    FLevelSettings Settings;
    FCheats Cheats;
    FLevel Level;
    FLevelScene Scene;
    std::vector<FObject> Objects;
    std::vector<FItem> Items;
    std::vector<FLiftGate> Lifts;
    std::vector<FSavingPlot> SavingPlots;
    FSavingState Saving;
    std::optional<FWorld> World;
    std::optional<FTerrainCollision> Terrain;
    FLevelPlayers Players;
    FMessageList Messages;
    FLegAnimationList Legs;
    std::vector<FSceneAnimator> Animators;
    FDifficulty Difficulty;
    // Per placed object.
    std::vector<bool> IsLight;
    std::vector<int32_t> FadeValues;

    float ViewWidth = 640.0f;
    uint32_t SubStepMs = 16;
    uint32_t LastSubStepMs = 0;
    uint32_t SubStepCount = 0;
    uint32_t ObjectStepCount = 0;
    double CameraX = 0.0;
    double CameraY = 0.0;
    float StrengthFactor = 1.0f;
    FVector2 RespawnPoint;

    bool bDemo = false;
    bool bPaused = false;
    std::string Briefing;
    int32_t EntryFadeStep = 5;
    bool bExitFade = false;
    bool bOverlay = false;
    bool bFocused = true;

    bool bLevelWon = false;
    int32_t VictoryTimerMs = 0;
    int32_t FlashIntervalMs = 0;
    bool bFlash = false;
    bool bGameWon = false;
    float AberrationStrength = 0.0f;
    std::optional<std::string> PendingNextLevel;
    std::optional<FSessionSnapshot> PendingSession;
    std::optional<FSessionSnapshot> CurrentSession;
    FSessionWriter WriteSession;

    // The local craft's controls of this frame.
    FSteeringState Steering;
    FSteeringActions Actions;
    // Free-camera arrows while there is no craft.
    bool bCameraLeft = false, bCameraRight = false, bCameraUp = false, bCameraDown = false;

    // Game clock of the last step, ms; the saving plots time the stay by it.
    uint32_t ClockMs = 0;
    // For objects born during play.
    FRenderer* Renderer = nullptr;
    const FResourceArchive* Archive = nullptr;

    FLevelPlayer& Local() { return Players.front(); }
};

// Builds the level in its fixed order. Fails only when a saved session or
// the level cannot be read or the scene cannot be built; every other
// problem is one line on the error stream and the level runs with less.
std::expected<std::unique_ptr<FLevelState>, std::string> SetUpLevel(FRenderer& Renderer,
                                                                    const FResourceArchive& Archive,
                                                                    FLevelSetUpInput Input);

// The co-op dummy: a follower craft of the local player's class.
void SpawnRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position);
