#pragma once

// The page over a paused level: resume, the options (player name locked),
// retry the level when allowed, or end the game.

#include "FrontEnd/Widgets/Dialogs.h"

#include <cstdint>
#include <functional>
#include <optional>

struct FSettings;

// How the level is to end; the values are those of the level end kinds.
enum class EPauseChoice : uint8_t
{
    Retry = 1,
    EndGame = 2,
    // The window is closing, or the page was abandoned.
    Quit = 3,
};

// The options pages in game; may be empty (the row then does nothing).
using FInGameOptions = std::function<void(const FDialogContext&, FSettings&)>;

FMenu BuildPauseMenuPage(bool bRetryAllowed);

// Nothing means resume.
std::optional<EPauseChoice> RunPauseMenu(const FDialogContext& Context, FSettings& Settings, bool bRetryAllowed,
                                         const FInGameOptions& RunOptionsMenu);
