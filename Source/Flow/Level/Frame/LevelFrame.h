#pragma once

// What the frame loop of a running level keeps beside the level state: the
// sheets it draws with, the map and darkness overlays, the fades, the edge
// memory of the player's actions, the briefing's reveal count, the death
// camera and the per-frame lists of the world drawing. Made after the level
// is set up; every texture it made is released when the level returns.

#include "Core/Random.h"
#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/KeySnapshot.h"
#include "Flow/Level/Drawing/Darkness.h"
#include "Flow/Level/LevelPlayers.h"
#include "Flow/Level/Sound/ObjectWeaponSounds.h"
#include "FrontEnd/Hud/LevelMap.h"
#include "FrontEnd/Hud/PanelSheets.h"
#include "Render/RenderTypes.h"
#include "Render/Scene/LevelScene.h"
#include "Resources/Gaf/GafTypes.h"
#include "Services/Bindings.h"
#include "Sound/Positional/AnimationState.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FPanel;
class FActionInput;
struct FLevelState;

// Screens and services that other parts of the game own. The game's
// launcher fills every slot (MakeLevelHooks) and the loop calls them without
// asking; a level whose hooks have an empty slot does not start.
struct FLevelHooks
{
    // The pause menu over the level: a complete level end (co-op: the level
    // ended while the menu was up), or a kind alone (retry, end, window
    // closed), or nothing to play on.
    std::function<std::optional<FLevelEnd>(FLevelState&)> RunPauseOverlay;
    // The inventory or help screen over a capture of the level; its icons
    // and arrows come from the level's panel sheets.
    std::function<std::optional<FLevelEnd>(FLevelState&, const FPanelSheets&, bool bInventory, bool bHelp,
                                           std::optional<std::vector<uint16_t>> Capture)>
        RunInventoryOverlay;
    // A client asks the host to pause.
    std::function<void()> SendPauseToggle;
    // The demo's record-step length of this frame; 0 when none.
    std::function<uint32_t()> DemoStepLengthMs;
    // Modal screens of the level's end.
    std::function<void()> ShowGameOver;
    std::function<void(bool bGameWon)> ShowEnding;
    // The score table with the run's figures.
    std::function<void(const FLevelState&)> EnterScore;
    // A level could not be drawn (minimised window): wait a little for events.
    std::function<void()> WaitForWindow;
};

// The names of the empty slots; a level starts only when there is none.
std::vector<std::string_view> EmptyLevelHooks(const FLevelHooks& Hooks);

// The sheets a level draws from, made once and released with the level.
struct FLevelSheets
{
    FSpriteSheet Terrain;
    FPanelSheets Panel;
    FSpriteSheet Halo;
    FSpriteSheet DarknessEdge;
    std::optional<FSpriteSheet> Ring;
    std::optional<FSpriteSheet> White;
    std::optional<FSpriteSheet> Cursor;
    std::optional<FSpriteSheet> Pause;
    std::optional<FSpriteSheet> Failed;
};

// Last frame's held state of every watched input.
struct FActionEdges
{
    std::array<bool, ActionCount> bWasDown{};
    bool bWasNKey = false;
    std::bitset<10> WeaponBits;
    bool bWasPreviousWeapon = false;
};

struct FLevelFrame
{
    FPanel* Panel = nullptr;
    bool bHasMenuArt = false;
    FLevelHooks Hooks;
    std::vector<std::string> LevelList;
    size_t LevelIndex = 0;
    FCarriedPlayer* Carried = nullptr;

    FLevelSheets Sheets;
    FLevelMap Map;
    FDarkness Darkness;
    std::optional<FGafSprites> CursorArt;
    std::optional<FGafSprites> PauseArt;
    std::optional<FGafSprites> FailedArt;
    std::optional<FAnimationState> Pointer;

    // Fades: the entry step lives in the level state.
    std::optional<int32_t> ExitFadeStep;
    uint32_t FadeClockMs = 0;
    uint64_t RevealCount = 0;
    std::optional<FKeySnapshot> Snapshot;
    std::optional<FKeySnapshot> ContinueSnapshot;
    FActionEdges Edges;
    bool bInventoryRequested = false;
    bool bHelpRequested = false;
    bool bPanelHelp = false;
    std::optional<uint32_t> DeathStamp;
    uint32_t AnimationTimeMs = 0;
    int32_t ShieldAlarmMs = 0;
    // The speed toggle's memory.
    float FullSpeed = 0.0f;
    int32_t NormalTurnTime = 0;
    int32_t LastSwitchCount = 0;
    uint32_t LastSurpriseType = 0;
    // Per placed object: the sound of its weapon.
    std::vector<FObjectWeaponSound> ObjectWeaponSounds;
    FRandom Random;
    FDeltaTracker Timer;

    // The world drawing's lists and memories.
    std::vector<FSceneSprite> DrawList;
    std::vector<uint32_t> Silhouettes;
    std::vector<bool> Taken;
    std::vector<FDrawCommand> Commands;
    std::array<size_t, 4> Cursors{};
    float Wobble = 0.0f;
    int32_t LocalFade = 50;
    uint32_t TimeWarpMs = 0;
    bool bSilhouettePass = false;
    // The darken malus's colour offset memory.
    bool bWasDarkened = false;
    std::optional<FColorOffset> SavedOffset;
};
