#pragma once

// The pictures beside the inventory page's rows: a weapon row shows the
// panel's icon of its slot, a key or code row the item as the level shows
// it. Their animations run on while the screen is up.

#include "Flow/Level/Inventory/InventoryPage.h"

#include <cstdint>
#include <vector>

class FPanel;
class FRenderer;
struct FLevelScene;
struct FSceneAnimator;
struct FSpriteSheet;

struct FInventoryIcons
{
    // Without a panel the weapon rows show no icon.
    FPanel* Panel = nullptr;
    // The panel's sheet of weapon icons.
    const FSpriteSheet* IconSheet = nullptr;
    const FLevelScene* Scene = nullptr;
    std::vector<FSceneAnimator>* Animators = nullptr;
};

// Runs the icons of every row of the page on by a slice, shown or not,
// without sound.
void AdvanceInventoryIcons(const FInventoryIcons& Icons, const FPage& Page, uint32_t SliceMs);

// The icon of a weapon or item row at (X, Y); nothing for a text row or an
// icon that is not showing.
void DrawInventoryIcon(FRenderer& Renderer, const FInventoryIcons& Icons, const FPageRow& Row, float X, float Y);
