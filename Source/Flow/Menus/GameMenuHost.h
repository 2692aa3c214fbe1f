#pragma once

// The menu loops' view of the game: the event pump, the keys and pointer of
// the input back end, the gamepad state, the game clock, the frame period and
// the menu sounds through the published sound system.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "Platform/Input/InputBackend.h"

// The back end must outlive the host. Each host keeps its own key snapshot,
// taken here, for the "any new input" of its frames.
FMenuHost MakeGameMenuHost(FInputBackend& Backend);
