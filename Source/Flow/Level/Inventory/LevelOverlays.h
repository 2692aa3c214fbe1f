#pragma once

// The two overlays the level loop opens over a running level: the pause
// menu and the inventory screen. Alone the level stands still under them;
// with a co-op link it goes on stepping through the event pump's hook, and
// the overlay ends when the level ends meanwhile.

#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Flow/Level/LevelPlayers.h"
#include "FrontEnd/Menus/PauseMenu.h"

#include <functional>
#include <optional>
#include <vector>

class FRenderer;
class FMenuArt;
struct FMenuSheets;
struct FInputBackend;
struct FRandom;
struct FSettings;

struct FOverlayContext
{
    FInputBackend& Backend;
    FRenderer& Renderer;
    // Without menu art there is no pause page: the game goes on.
    const FMenuArt* Art = nullptr;
    const FMenuSheets* Sheets = nullptr;
    FSettings& Settings;
    // The world's first generator, when there is a world.
    FRandom* WorldRandom = nullptr;
    bool bCoopLink = false;
    bool bCoopClient = false;
    // Blocks the local craft's steering while set.
    bool& bOverlayOpen;
    // One background step of the level; true when the level ended, with
    // its end stored in the place given.
    std::function<bool(std::optional<FLevelEnd>&)> StepInBackground;
    FInGameOptions RunOptionsMenu;
};

// The pause page and the transition after it; PauseResult gets how the
// level is to end (nothing: resume).
std::optional<FLevelEnd> RunPauseOverlay(FOverlayContext& Context, std::optional<ELevelEndKind>& PauseResult);

// The inventory screen, then the help screen, each when asked for; both
// requests are taken and cleared.
std::optional<FLevelEnd> RunInventoryOverlay(FOverlayContext& Context, bool& bInventoryRequested, bool& bHelpRequested,
                                             FInventoryScreen& Screen,
                                             const std::optional<std::vector<uint16_t>>& Capture);
