#pragma once

// The full-screen inventory or help page over a running level: the captured
// game picture darkened by tiles, a border, the page's rows with their icons
// and the scroll arrows.

#include "Flow/Level/Inventory/InventoryLayout.h"
#include "Flow/Level/Inventory/InventoryPage.h"
#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"
#include "Services/Bindings.h"

#include <functional>
#include <optional>
#include <vector>

class FRenderer;
class FResourceArchive;
struct FInputBackend;

inline constexpr std::string_view InventoryGafPath = "common\\data\\menu\\v-inventory.gaf";
inline constexpr std::string_view BonusGafPath = "common\\data\\extra\\v-bonus.gaf";

struct FInventoryArt
{
    std::vector<FBitmap> Bitmaps;
    std::vector<uint32_t> BitmapWidths;
    // The background tile.
    FGafFrame TileFrame;
    // Drawn additive.
    FGafFont Font;
    FSpriteSheet Sheet;
    FGafAnimation UpArrow;
    FGafAnimation DownArrow;
};

// Nothing when a file is missing or lacks what the screen needs.
std::optional<FInventoryArt> LoadInventoryArt(const FResourceArchive& Archive, FRenderer& Renderer);

// What the screen is bound to for one level.
struct FInventoryScreen
{
    const FResourceArchive* Archive = nullptr;
    FRenderer* Renderer = nullptr;
    FInputBackend* Backend = nullptr;
    bool bHasPanel = false;
    std::optional<FInventoryArt> Art;
    std::optional<FSpriteSheet> Backdrop;
    std::optional<FSpriteSheet> Pixel;
    uint32_t SubStepMs = 16;
    std::function<bool(EAction)> IsActionDown;
    // The inventory (false) or help (true) page for a scroll and height.
    std::function<FPage(bool bHelp, int32_t Skip, int32_t VisibleRows, int32_t Top)> BuildPage;
    // Runs the icons of the page's rows on by a slice of time.
    std::function<void(const FPage& Page, uint32_t SliceMs)> AdvanceIcons;
    // Draws the icon of a weapon or item row.
    std::function<void(FRenderer& Renderer, const FPageRow& Row, float X, float Y)> DrawIcon;
    // The panel's bonus sheet, which holds the arrows.
    const FSpriteSheet* BonusSheet = nullptr;
    // A frame could not be drawn (minimised window): waits up to 0.1 s for
    // window events. Without it the screen sleeps as long.
    std::function<void()> WaitForWindow;
};

// Runs until the page closes, the window closes or the overlay is aborted.
// A capture of 640 x 480 pixels becomes the backdrop.
void RunInventoryScreen(FInventoryScreen& Screen, bool bHelp, const std::optional<std::vector<uint16_t>>& Capture);
