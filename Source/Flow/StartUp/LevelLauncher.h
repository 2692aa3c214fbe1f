#pragma once

// One campaign level through RunLevel, with the objects the game keeps for
// the whole run and the overlays it opens.

#include "Flow/Campaign/CampaignLoop.h"

struct FGameSession;

FLevelRunResult LaunchLevel(FGameSession& Game, const FLevelRunRequest& Request);

// The options pages over the game's window (the main and pause menus open
// them).
void RunGameOptions(FGameSession& Game, const FDialogContext& Context, FSettings& Settings, bool bInGame);
