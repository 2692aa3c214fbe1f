#pragma once

// The two loops that show a menu page: RunMenu until an item is chosen, and
// RunMenuLoop for pages whose logic lives in a per-frame function.

#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Runner/MenuHost.h"

#include <cstdint>
#include <functional>
#include <optional>

class FRenderer;
class FMenuArt;
struct FMenuSheets;
struct FRandom;

using FMenuCallback = std::function<void(const FMenuState&)>;

// The chosen item, or none when the window closed or the pump asked the page
// to give up. LastCursor, when given, always receives the final cursor.
std::optional<uint64_t> RunMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                                const FMenuSheets& Sheets, const FMenu& Menu, FRandom& Random,
                                std::optional<FMenuCursor>* LastCursor = nullptr, const FMenuCallback& Update = {},
                                const FMenuCallback& Draw = {});

// True when Frame returned true, false when the window is to close. Frame
// gets each frame's whole elapsed ms (also 0) before the page is drawn.
bool RunMenuLoop(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets,
                 const FMenu& Menu, FRandom& Random, const std::function<bool(uint32_t)>& Frame);

// The menu keys held now: ESC, BACKSPACE, SPACE, ENTER, KP_ENTER, UP, DOWN and
// the left mouse button.
FMenuKeys ReadMenuKeys(const FMenuHost& Host);

// The page's commands drawn with their sheets, when the renderer takes a frame.
void DrawMenuFrame(FRenderer& Renderer, const FMenuArt& Art, const FMenuSheets& Sheets, const FMenu& Menu,
                   FMenuState& State, const FMenuCallback& Draw = {});
