#pragma once

// The inventory screen bound to one running level: the local player's keys,
// codes and weapons make its page, the panel and the level's scene its icons.

#include "Flow/Level/Inventory/InventoryPage.h"

class FPanel;
struct FInventoryScreen;
struct FLevelState;
struct FPanelSheets;
struct FPlayerState;
struct FSettings;
struct FWorld;

// Sets the screen's pages, icons and arrows; its window, renderer, input and
// art stay as the caller set them. Everything given must outlive the
// screen's openings.
void BindInventoryScreen(FInventoryScreen& Screen, FLevelState& State, FPanel* Panel, const FPanelSheets& Sheets,
                         const FSettings& Settings);

// The player's nine weapon slots as the inventory page lists them.
FWeaponTable WeaponTableOf(const FWorld& World, FPlayerState& Player);
