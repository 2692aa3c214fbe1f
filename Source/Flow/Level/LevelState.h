#pragma once

// Everything one running level owns: the level and its runtime objects, the
// world, the crafts, the scene, the camera and the rules' flags. Set up once
// by SetUpLevel and advanced frame by frame by StepLevel; it stays where it
// was made because the crafts point into its placed-object list.

#include "Core/Random.h"
#include "Flow/Level/Coop/CoopLevel.h"
#include "Flow/Level/Demo/DemoReplay.h"
#include "Flow/Level/LevelPlayers.h"
#include "Flow/Level/LevelSession.h"
#include "Flow/Level/PlayerSteering.h"
#include "Flow/Level/RecordedPose.h"
#include "Game/Build/Difficulty.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Mechanisms/SavingPlot.h"
#include "Game/Messages/Messages.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Profile/Sessions/Store/Session.h"
#include "Profile/Settings/Settings.h"
#include "Render/Scene/LevelScene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FRenderer;
class FResourceArchive;
struct FSettings;

struct FLevelState;
struct FLiftGate;

// Where a co-op session (or another neighbour) joins the level's work. Each
// hook is optional; without it the level plays alone.
struct FLevelStepHooks
{
    // The frame-start exchange; a level end returned here ends the frame
    // before any simulation.
    std::function<std::optional<FLevelEnd>(FLevelState&)> FrameStart;
    // After the frame's sub-steps, also after an early end.
    std::function<void(FLevelState&)> FrameEnd;
    // At set-up, once the world is built, when a link is open: numbers,
    // partners and their carried states.
    std::function<void(FLevelState&)> SetUpPartners;
    // Where voices produced for a craft are captured; without the hook every
    // craft but the local one has its own list and the local craft none.
    std::function<std::vector<FVoiceEvent>*(FLevelState&, FLevelPlayer&)> VoiceCaptureFor;
    // Each sub-step's lift work: the lift a player is ready to ride (null
    // when none), when more than one craft is active.
    std::function<void(FLevelState&, FLiftGate*)> LiftWait;
    // May mark a craft downed before the destruction rule looks at it.
    std::function<void(FLevelState&, size_t PlayerIndex)> DownedRule;
    // Wipe, revive and respawn, after the energy rules of a sub-step.
    std::function<void(FLevelState&, uint32_t Ms)> ReviveAndRespawn;
    // During a replay, once per sub-step while the world and the local craft
    // exist: the recorded input and pose that replace the player's.
    std::function<FRecordedSubStep(FLevelState&)> RecordedSubStep;
    // During a replay, at the start of a frame that is not held: the frame's
    // real time goes to the replay, which may leave ElapsedMs at 0.
    std::function<void(FLevelState&, uint32_t& ElapsedMs)> RecordedFrameStart;
    // During a replay: the length of the next sub-step as recorded, a wait
    // for more time, or ordinary sub-steps once the recorded ones are spent.
    std::function<FDemoStep(FLevelState&)> NextRecordedStep;
};

// The HUD panel and the level map as the level step reaches them; the frame
// loop that owns both fills these in. Without them the level has no panel.
struct FLevelHudLink
{
    // Once in every sub-step, with its length: the panel's animations and
    // the shown map's charge.
    std::function<void(FLevelState&, uint32_t Ms)> StepPanel;
    // A replayed press of the panel key (forward) or of the map key.
    std::function<void(FLevelState&)> CyclePanels;
    std::function<void(FLevelState&)> ToggleMap;
};

// The parts of the user settings a level reads, copied at set-up (and by the
// frame loop after the pause menu).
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
    // Where the player's sessions are saved; empty: nothing can be saved.
    std::filesystem::path PlayerFolder;
};

// The level's copy of the player's settings.
FLevelSettings LevelSettingsFrom(const FSettings& Settings);

struct FLevelSetUpInput
{
    // The zone folder and the level name joined by a backslash.
    std::string LevelPath;
    std::optional<FVector2> StartPosition;
    FCheats Cheats;
    // In: the craft brought from the previous level.
    const FCarriedPlayer* Carried = nullptr;
    // When given, the level starts from this save.
    const FSession* Saved = nullptr;
    // The level's copy of the settings; taken from UserSettings when given.
    FLevelSettings Settings;
    // The player's settings: display flags, difficulty rows and the session
    // folder; a saved level's difficulty becomes their current one.
    FSettings* UserSettings = nullptr;
    // Demo records replay instead of live input.
    bool bDemo = false;
    // A co-op link is open: briefing and entry fade no longer stop time.
    bool bLink = false;
    // First demo record's world time.
    uint32_t DemoStartTimeMs = 0;
    // The display's refresh period, the length of a sub-step.
    uint32_t SubStepMs = 16;
    float ViewWidth = 640.0f;
    FLevelStepHooks Hooks;
};

struct FLevelState
{
    std::string LevelPath;
    FLevelSettings Settings;
    // The player's settings, when the level was given them.
    FSettings* UserSettings = nullptr;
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
    // The co-op state of this level; empty without a link.
    FCoopLevel Coop;

    bool bDemo = false;
    bool bLink = false;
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
    // A saving plot's save, written by the frame loop with the capture.
    std::optional<FSessionSave> PendingSession;
    // The level-start save once it is written.
    std::optional<FSession> CurrentSession;

    // The local craft's controls of this frame.
    FSteeringState Steering;
    FSteeringActions Actions;
    // Free-camera arrows while there is no craft.
    bool bCameraLeft = false, bCameraRight = false, bCameraUp = false, bCameraDown = false;

    // For objects born during play.
    FRenderer* Renderer = nullptr;
    const FResourceArchive* Archive = nullptr;

    FLevelStepHooks Hooks;
    FLevelHudLink Hud;
    // This sub-step's replayed input, while a recording plays.
    std::optional<FRecordedSubStep> Recorded;
    // A level end decided inside a sub-step.
    std::optional<FLevelEnd> StepEnd;

    FLevelPlayer& Local() { return Players.front(); }
};

// Builds the level in its fixed order. Fails only when a saved session or
// the level cannot be read or the scene cannot be built; every other
// problem is one line on the error stream and the level runs with less.
std::expected<std::unique_ptr<FLevelState>, std::string> SetUpLevel(FRenderer& Renderer,
                                                                    const FResourceArchive& Archive,
                                                                    FLevelSetUpInput Input);

// A craft of the local player's class, appended to the players: a co-op
// partner or the dummy. Null without a local placed object or a world, or
// when the level cannot place the class; a class without motion values gives
// an inactive record.
FLevelPlayer* SpawnRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position);

// The level's display options as the world reads them; set at the start and
// again when the player leaves the options pages.
void CopyDisplayFlags(FWorld& World, const FLevelSettings& Settings);

// The difficulty table's row for the level's difficulty setting.
const FDifficultyRow& CurrentDifficultyRow(const FLevelState& State);
