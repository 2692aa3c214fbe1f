#pragma once

// Waiting on a joined host: the wait screen that follows the connection
// until the host starts a level, and the wait of a client between levels.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Widgets/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

class FCoopLink;
class FRenderer;

enum class EJoinWaitEnd : uint8_t
{
    LevelPending,
    // Refused, or the host went away.
    Ended,
    Cancelled,
    WindowClosed,
};

EJoinWaitEnd RunJoinWait(const FDialogContext& Dialog, FCoopLink& Link);

// A client with no level to go on to waits for the host's next one: the
// level's name, or none when the window closes or the link ends.
// WaitForEvents waits up to 10 ms for window events (the game passes
// glfwWaitEventsTimeout); without it the wait sleeps.
std::optional<std::string> WaitForHostLevel(const FMenuHost& Host, FRenderer& Renderer, FCoopLink& Link,
                                            const std::function<void()>& WaitForEvents = {});
