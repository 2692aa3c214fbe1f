#pragma once

// The game proper, once the archive has passed its check: the window, the
// renderer and the long-lived objects in their fixed order, the campaign,
// and the shutdown in the reverse order.

#include "Flow/CommandLine/CommandLine.h"
#include "Flow/StartUp/GameArchive.h"

// The process exit status.
int RunGame(const FPlayingOptions& Options, FOpenedArchive& Opened);
