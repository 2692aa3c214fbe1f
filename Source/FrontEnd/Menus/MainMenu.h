#pragma once

// The page before a game and after one: restart from the current session,
// a new game, a saved session, co-op, the options, the extras or exit. It
// returns the choice and leaves the launching of levels to its caller.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Widgets/Dialogs.h"
#include "Profile/Sessions/Store/Session.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class FRenderer;
class FMenuArt;
struct FSettings;

enum class EMainMenuChoice : uint8_t
{
    NewGame = 0,
    // A co-op link was made and stored by the co-op page.
    CoopLinked = 1,
    PlaySession = 2,
    PlayDemo = 3,
    Exit = 4,
};

// The pages the main menu opens. An empty function leaves its row without
// effect (the page shows again).
struct FMainMenuPages
{
    // The chosen index into the sessions.
    std::function<std::optional<size_t>(const FDialogContext&, const std::vector<FSession>&)> RunSessionMenu;
    // True when the demo was chosen. The menu sheets are made anew when a
    // screen there released the textures.
    std::function<bool(const FDialogContext&, FMenuSheets&)> RunExtrasMenu;
    std::function<void(const FDialogContext&, FSettings&)> RunOptionsMenu;
    // True when a link was made; it is stored by the caller's function, and
    // the session the host chose to continue is placed in the optional.
    std::function<bool(const FDialogContext&, FSettings&, std::optional<FSession>&)> RunCoopJoin;
    // The intro film when the game folder has one.
    std::function<void()> PlayIntro;
    // The help line of a session row.
    std::function<std::string(const FSession&)> DescribeSession;
};

inline constexpr uint32_t MainMenuIdleMs = 30000;
inline constexpr uint64_t MainMenuIdleItem = 10;

EMainMenuChoice RunMainMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                            std::optional<FSession>& CurrentSession, FSettings& Settings, FSession& SessionOut,
                            const FMainMenuPages& Pages);

// The help text of "Load Game".
std::string SavedSessionsLabel(const std::vector<FSession>& Sessions);

// The page as it stands for a current session and a list of saved sessions.
FMenu BuildMainMenuPage(const std::optional<FSession>& CurrentSession, const std::vector<FSession>& Sessions,
                        const FMainMenuPages& Pages);
