#pragma once

// The local player's figures as the HUD panel shows them.

#include "FrontEnd/Hud/PanelTypes.h"

struct FLevelState;

// FullSpeed is the craft's remembered full speed, for the low-speed lamp.
FPanelStatus MakePanelStatus(FLevelState& State, float FullSpeed);
