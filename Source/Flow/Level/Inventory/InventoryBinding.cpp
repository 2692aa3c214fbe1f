/*
 * Connects the inventory screen to a running level through callbacks. BuildPage makes the help
 * page from the first binding set, or the inventory page from the local player's items and weapon
 * table. The icon callbacks share one copy of FInventoryIcons that points at the panel, its icon
 * sheet, the level's scene and its animators. BuildPage holds references to State and Settings
 * rather than copies.
 */
#include "Flow/Level/Inventory/InventoryBinding.h"

#include "Flow/Level/Inventory/InventoryIcons.h"
#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Flow/Level/LevelState.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSheets.h"
#include "Profile/Settings/Settings.h"

namespace
{
// Looking at the weapons lets each fire at once when the level goes on.
void ClearLastShots(FWeaponSet& Weapons)
{
    Weapons.Current.LastShotTime = 0;
    for (FWeaponState& Slot : Weapons.Slots)
    {
        Slot.LastShotTime = 0;
    }
}
} // namespace

FWeaponTable WeaponTableOf(const FWorld& World, FPlayerState& Player)
{
    FWeaponTable Table;
    for (uint64_t Slot = 1; Slot <= Table.size(); ++Slot)
    {
        const FAmmoEntry* Ammo = World.FindSlotAmmo(Slot, Player);
        // A slot past the listed weapons gets UINT64_MAX, so the class check below fails and the
        // slot stays unowned.
        const uint64_t Class = Slot <= World.SlotWeapons.size() ? World.SlotWeapons[Slot - 1] : UINT64_MAX;
        // A slot needs both an ammo entry and a known class; any other slot keeps the default
        // entry, which is not owned.
        if (Ammo && Class < World.WeaponClasses.size())
        {
            Table[Slot - 1] = {World.WeaponClasses[Class].Name, static_cast<int32_t>(Ammo->Count),
                               static_cast<int32_t>(Ammo->Max), true};
        }
    }
    return Table;
}

void BindInventoryScreen(FInventoryScreen& Screen, FLevelState& State, FPanel* Panel, const FPanelSheets& Sheets,
                         const FSettings& Settings)
{
    Screen.bHasPanel = Panel != nullptr;
    Screen.SubStepMs = State.SubStepMs;
    Screen.BonusSheet = &Sheets.Sheets[size_t(EPanelSheet::Bonus)];
    Screen.BuildPage = [&State, &Settings](bool bHelp, int32_t Skip, int32_t Visible, int32_t Top)
    {
        if (bHelp)
        {
            return BuildHelpPage(Settings.Bindings.Sets[0], Skip, Visible, Top);
        }
        FPlayerState& Player = State.Local().State;
        // Without a world the table is empty, so the page lists no owned weapon.
        const FWeaponTable Table = State.World ? WeaponTableOf(*State.World, Player) : FWeaponTable{};
        FPage Page = BuildInventoryPage(Player.Inventory, Table, Skip, Visible, Top);
        // Only pages that reached the weapon section reset the shot times.
        if (Page.bWeaponSection && State.World)
        {
            ClearLastShots(Player.Weapons);
        }
        return Page;
    };
    const FInventoryIcons Icons{Panel, &Sheets.Sheets[size_t(EPanelSheet::Icons)], &State.Scene, &State.Animators};
    Screen.AdvanceIcons = [Icons](const FPage& Page, uint32_t SliceMs) { AdvanceInventoryIcons(Icons, Page, SliceMs); };
    Screen.DrawIcon = [Icons](FRenderer& Renderer, const FPageRow& Row, float X, float Y)
    { DrawInventoryIcon(Renderer, Icons, Row, X, Y); };
}
