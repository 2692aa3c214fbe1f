#pragma once

// The player's actions on their press edges: pause, the briefing, the menu,
// the debug level jump, the panels, the speed toggle, the map, help,
// inventory and weapons.

#include "Flow/Level/LevelPlayers.h"

#include <optional>

class FActionInput;
class FRenderer;
struct FInputBackend;
struct FLevelFrame;
struct FLevelState;

struct FActionContext
{
    FLevelState& State;
    FLevelFrame& Frame;
    FRenderer& Renderer;
    FInputBackend& Backend;
    const FActionInput& Actions;
};

// Pause and the briefing: they work while the rest waits.
void HandlePauseAndBriefing(FActionContext& Context);
// Everything else, only while neither pause nor briefing holds the level.
std::optional<FLevelEnd> HandleActions(FActionContext& Context);
// Reads the watched inputs as they are now, so that a held key does not fire.
void RememberHeldActions(FActionContext& Context);
// The level's name rising from the bottom of the screen.
void ShowLevelNameMessage(FLevelState& State);
