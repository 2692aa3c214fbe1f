#pragma once

// The two scrollable pages of the inventory screen as rows, apart from
// drawing: the inventory (codes, keys, weapons with ammunition) and the help
// (every action with its keys), for a scroll offset and a page height.

#include "Game/State/WorldRecords.h"
#include "Services/Bindings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class EPageRowKind : uint8_t
{
    Text = 0,
    // An icon of the item's placed object is drawn.
    Item = 1,
    // The weapon slot's icon is drawn.
    Weapon = 2,
};

struct FPageRow
{
    EPageRowKind Kind = EPageRowKind::Text;
    // Item: placed-object index; weapon: slot 1..9.
    uint64_t Index = 0;
    std::string Text;
    int32_t Y = 0;
    bool bVisible = true;
};

struct FPage
{
    std::vector<FPageRow> Rows;
    // Rows counted for the scroll limit.
    int32_t Total = 0;
    bool bWeaponSection = false;
};

// One page's layout state, shared by its sections.
struct FPageCursor
{
    int32_t Skip = 0;
    int32_t Remaining = 0;
    int32_t Y = 0;
};

struct FWeaponEntry
{
    std::string Name;
    int32_t Ammo = 0;
    int32_t Max = 0;
    bool bOwned = false;
};

using FWeaponTable = std::array<FWeaponEntry, 9>;

void AddPageRow(FPage& Page, FPageCursor& Cursor, bool& bSectionVisible, EPageRowKind Kind, uint64_t Index,
                std::string Text);
int32_t AddCodeRows(FPage& Page, FPageCursor& Cursor, std::span<const FInventoryEntry> Entries);
// The next owned slot with ammunition after Slot, wrapping; Slot when none.
uint32_t NextOwnedWeapon(const FWeaponTable& Table, uint32_t Slot);
int32_t AddWeaponRows(FPage& Page, FPageCursor& Cursor, const FWeaponTable& Table);

FPage BuildInventoryPage(std::span<const FInventoryEntry> Entries, const FWeaponTable& Table, int32_t Skip,
                         int32_t VisibleRows, int32_t Top);
FPage BuildHelpPage(const FBindingSet& Keyboard, int32_t Skip, int32_t VisibleRows, int32_t Top);
