#pragma once

// One campaign level through RunLevel, with the objects the game keeps for
// the whole run and the overlays it opens.

#include "Flow/Campaign/CampaignLoop.h"
#include "Flow/Level/Frame/LevelFrame.h"

#include <memory>

struct FDemoReplay;
struct FGameSession;

// Every hook of a level, reaching the game's own screens and services; the
// replay, when a demo plays, gives the animation time of its frames.
FLevelHooks MakeLevelHooks(FGameSession& Game, std::shared_ptr<const FDemoReplay> Replay);

FLevelRunResult LaunchLevel(FGameSession& Game, const FLevelRunRequest& Request);

// The options pages over the game's window (the main and pause menus open
// them).
void RunGameOptions(FGameSession& Game, const FDialogContext& Context, FSettings& Settings, bool bInGame);
