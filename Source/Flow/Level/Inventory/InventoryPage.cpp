/*
 * Builds the inventory and help pages as row lists. A cursor carries the rows still to skip for
 * the scroll offset, the rows still to fill and the pen's Y. Sections take rows from it in turn
 * (codes, then keys, then weapons), and each section is built only while rows remain. Total counts
 * every row of the sections reached, skipped ones included, plus one blank row after each
 * non-empty code or key section, so the scroll limit knows the full length.
 */
#include "Flow/Level/Inventory/InventoryPage.h"

#include "Flow/Input/InputBindings.h"
#include "Flow/Input/InputCodes.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>

namespace
{
constexpr int32_t RowHeight = 40;

// A row of a section: skipped while the page is scrolled past it.
void OfferRow(FPage& Page, FPageCursor& Cursor, bool& bSectionVisible, EPageRowKind Kind, uint64_t Index,
              std::string Text)
{
    if (Cursor.Skip > 0)
    {
        --Cursor.Skip;
        return;
    }
    AddPageRow(Page, Cursor, bSectionVisible, Kind, Index, std::move(Text));
}

// The blank row after a section: it moves the pen and fills a row.
void AddBlankRow(FPageCursor& Cursor)
{
    Cursor.Y += RowHeight;
    if (Cursor.Remaining > 0)
    {
        --Cursor.Remaining;
    }
}

std::string CodeText(int32_t Id, const std::vector<const FInventoryEntry*>& Parts)
{
    std::string Text = FormatText("Code #%d : ", {Id});
    for (size_t Part = 0; Part < Parts.size(); ++Part)
    {
        Text += Part > 0 ? "-" : "";
        Text += Parts[Part] ? Parts[Part]->CodeString : std::string("???");
    }
    return Text;
}
} // namespace

void AddPageRow(FPage& Page, FPageCursor& Cursor, bool& bSectionVisible, EPageRowKind Kind, uint64_t Index,
                std::string Text)
{
    Page.Rows.push_back({Kind, Index, std::move(Text), Cursor.Y, bSectionVisible});
    Cursor.Y += RowHeight;
    // The row that uses up the last remaining slot is still visible; later rows of the same
    // section are added but marked hidden, and Remaining stays at 0.
    if (Cursor.Remaining > 0 && --Cursor.Remaining == 0)
    {
        bSectionVisible = false;
    }
}

int32_t AddCodeRows(FPage& Page, FPageCursor& Cursor, std::span<const FInventoryEntry> Entries)
{
    bool bVisible = true;
    std::vector<int32_t> Listed;
    int32_t Groups = 0;
    while (true)
    {
        // The newest code not listed yet starts the next group.
        auto First = std::find_if(Entries.rbegin(), Entries.rend(),
                                  [&](const FInventoryEntry& Entry)
                                  { return Entry.bIsCode && std::ranges::find(Listed, Entry.Id) == Listed.end(); });
        if (First == Entries.rend())
        {
            break;
        }
        Listed.push_back(First->Id);
        // The newest entry's part count sizes the group, clamped to 0..4096.
        std::vector<const FInventoryEntry*> Parts(static_cast<size_t>(std::clamp(First->CodePartCount, 0, 4096)));
        // The scan runs from the newest entry to the oldest and later matches overwrite earlier
        // ones, so the oldest entry with a given part number fills its slot; part numbers outside
        // 1..count are ignored.
        for (auto Entry = First; Entry != Entries.rend(); ++Entry)
        {
            const int64_t Slot = int64_t{Entry->CodePartId} - 1;
            if (Entry->bIsCode && Entry->Id == First->Id && Slot >= 0 && Slot < static_cast<int64_t>(Parts.size()))
            {
                Parts[static_cast<size_t>(Slot)] = &*Entry;
            }
        }
        // The group's row uses the newest entry's placed object for its icon.
        OfferRow(Page, Cursor, bVisible, EPageRowKind::Item, First->PlacedIndex, CodeText(First->Id, Parts));
        ++Groups;
    }
    if (Groups == 0)
    {
        return 0;
    }
    AddBlankRow(Cursor);
    // The extra one is the blank row after the section.
    return Groups + 1;
}

uint32_t NextOwnedWeapon(const FWeaponTable& Table, uint32_t Slot)
{
    if (Slot < 1 || Slot > 9)
    {
        return Slot;
    }
    // Wraps 9 to 1: with ammunition only in slots 2 and 5, Slot 9 gives 2, Slot 5 gives 2 and Slot
    // 2 gives 5.
    for (uint32_t Next = Slot % 9 + 1; Next != Slot; Next = Next % 9 + 1)
    {
        const FWeaponEntry& Entry = Table[Next - 1];
        if (Entry.bOwned && Entry.Ammo > 0)
        {
            return Next;
        }
    }
    return Slot;
}

int32_t AddWeaponRows(FPage& Page, FPageCursor& Cursor, const FWeaponTable& Table)
{
    Page.bWeaponSection = true;
    bool bVisible = true;
    // Starting after slot 9 makes the list begin at the lowest usable slot; with no usable slot
    // First stays 9, and only slot 9 is visited.
    const uint32_t First = NextOwnedWeapon(Table, 9);
    uint32_t Slot = First;
    int32_t Visited = 0;
    do
    {
        ++Visited;
        const FWeaponEntry& Entry = Table[Slot - 1];
        if (Cursor.Skip > 0)
        {
            --Cursor.Skip;
        }
        else if (Entry.bOwned)
        {
            AddPageRow(Page, Cursor, bVisible, EPageRowKind::Weapon, Slot,
                       FormatText("%s (%d/%d)", {Entry.Name, Entry.Ammo, Entry.Max}));
        }
        Slot = NextOwnedWeapon(Table, Slot);
    } while (Slot != First);
    // Visited counts skipped rows as well, for the scroll total.
    return Visited;
}

FPage BuildInventoryPage(std::span<const FInventoryEntry> Entries, const FWeaponTable& Table, int32_t Skip,
                         int32_t VisibleRows, int32_t Top)
{
    FPage Page;
    // The first row sits one row height below Top.
    FPageCursor Cursor{Skip, VisibleRows, Top + RowHeight};
    if (Cursor.Remaining > 0)
    {
        Page.Total = AddCodeRows(Page, Cursor, Entries);
    }
    if (Cursor.Remaining > 0)
    {
        bool bVisible = true;
        int32_t Keys = 0;
        // Keys are listed newest first.
        for (auto Entry = Entries.rbegin(); Entry != Entries.rend(); ++Entry)
        {
            if (!Entry->bIsCode)
            {
                ++Keys;
                OfferRow(Page, Cursor, bVisible, EPageRowKind::Item, Entry->PlacedIndex,
                         FormatText("Key #%d", {Entry->Id}));
            }
        }
        if (Keys > 0)
        {
            AddBlankRow(Cursor);
            Page.Total += Keys + 1;
        }
    }
    if (Cursor.Remaining > 0)
    {
        Page.Total += AddWeaponRows(Page, Cursor, Table);
    }
    return Page;
}

FPage BuildHelpPage(const FBindingSet& Keyboard, int32_t Skip, int32_t VisibleRows, int32_t Top)
{
    FPage Page;
    FPageCursor Cursor{Skip, VisibleRows, Top + RowHeight};
    bool bVisible = true;
    for (const FActionLabel& Label : ActionLabels)
    {
        const FInputBinding& Binding = Keyboard[Label.Action];
        // Actions without a primary key are left off the help page and out of its total.
        const uint32_t Primary = BindingCode(Binding.Primary);
        if (Primary == 0)
        {
            continue;
        }
        ++Page.Total;
        const uint32_t Secondary = BindingCode(Binding.Secondary);
        const std::string Name(Translate(Label.Name));
        // With two keys the secondary is named before the primary.
        std::string Text = Secondary != 0 ? FormatText("%s : %ss %s %s %s", {Name, Translate("key"), KeyName(Secondary),
                                                                             Translate("and"), KeyName(Primary)})
                                          : FormatText("%s : %s %s", {Name, Translate("key"), KeyName(Primary)});
        // Actions 16 to 24 are shown as weapon rows for slots 1 to 9.
        const bool bWeapon = Label.Action >= 16 && Label.Action <= 24;
        OfferRow(Page, Cursor, bVisible, bWeapon ? EPageRowKind::Weapon : EPageRowKind::Text,
                 bWeapon ? Label.Action - 15u : 0u, std::move(Text));
    }
    return Page;
}
