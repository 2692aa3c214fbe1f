// The inventory and help pages as rows: codes, keys, weapons and bound
// actions, scrolled and cut to the visible rows.

#include "Flow/Level/Inventory/InventoryPage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Builds a code-part entry: Part is its number among Count parts, and Placed becomes the row's
// Index and sets which entry counts as newest.
FInventoryEntry Code(int32_t Id, int32_t Part, int32_t Count, std::string Text, uint64_t Placed)
{
    FInventoryEntry Entry;
    Entry.Id = Id;
    Entry.bIsCode = true;
    Entry.CodePartId = Part;
    Entry.CodePartCount = Count;
    Entry.CodeString = std::move(Text);
    Entry.PlacedIndex = Placed;
    return Entry;
}

// Sets only Id and PlacedIndex and leaves the code fields at their defaults, so the page lists the
// entry as "Key #Id".
FInventoryEntry Key(int32_t Id, uint64_t Placed)
{
    FInventoryEntry Entry;
    Entry.Id = Id;
    Entry.PlacedIndex = Placed;
    return Entry;
}

std::vector<std::string> Texts(const FPage& Page)
{
    std::vector<std::string> Result;
    for (const FPageRow& Row : Page.Rows)
    {
        Result.push_back(Row.Text);
    }
    return Result;
}

// Slots are numbered from 1 and stored at Slot - 1; each gets the text "Gun<slot>", the given
// ammunition, 100 as the figure shown after the slash, and true as its last field.
FWeaponTable Weapons(std::initializer_list<std::tuple<uint32_t, int32_t>> SlotsWithAmmo)
{
    FWeaponTable Table;
    for (const auto& [Slot, Ammo] : SlotsWithAmmo)
    {
        Table[Slot - 1] = {"Gun" + std::to_string(Slot), Ammo, 100, true};
    }
    return Table;
}

TEST(InventoryPage, CodesGroupTheirPartsNewestFirstThenKeysThenWeapons)
{
    const std::vector<FInventoryEntry> Entries = {Code(3, 1, 3, "AB", 7), Key(1, 8), Code(5, 1, 1, "Z", 9),
                                                  Code(3, 3, 3, "CD", 10), Key(2, 11)};
    // The arguments after the weapons are the scroll (0), the visible rows (20) and the top Y
    // (20); slot 4 has no ammunition and gets no row.
    const FPage Page = BuildInventoryPage(Entries, Weapons({{1, 50}, {4, 0}}), 0, 20, 20);
    EXPECT_EQ(Texts(Page), (std::vector<std::string>{"Code #3 : AB-??"
                                                     "?-CD",
                                                     "Code #5 : Z", "Key #2", "Key #1", "Gun1 (50/100)"}));
    EXPECT_EQ(Page.Rows[0].Kind, EPageRowKind::Item);
    EXPECT_EQ(Page.Rows[0].Index, 10u) << "the group's newest part";
    // With a top Y of 20, the first row lands at 60, and each later row, blank ones included, adds
    // 40.
    EXPECT_EQ(Page.Rows[0].Y, 60);
    // Two code rows and a blank; two keys and a blank; the weapon after.
    EXPECT_EQ(Page.Rows[2].Y, 60 + 3 * 40);
    EXPECT_EQ(Page.Rows[4].Y, 60 + 6 * 40);
    EXPECT_EQ(Page.Rows[4].Kind, EPageRowKind::Weapon);
    // A weapon row's Index is its 1-based slot.
    EXPECT_EQ(Page.Rows[4].Index, 1u);
    // Total counts the blank rows too: two codes plus a blank, two keys plus a blank, one weapon.
    EXPECT_EQ(Page.Total, 3 + 3 + 1);
    EXPECT_TRUE(Page.bWeaponSection);
}

TEST(InventoryPage, ScrollingSkipsRowsButTheBlankRowStillCounts)
{
    const std::vector<FInventoryEntry> Entries = {Key(1, 1), Key(2, 2)};
    // Scrolling by 2 skips both key rows, so the first kept row is the blank one, which adds 40 to
    // the pen without being listed.
    const FPage Page = BuildInventoryPage(Entries, Weapons({{2, 5}}), 2, 10, 0);
    EXPECT_EQ(Texts(Page), (std::vector<std::string>{"Gun2 (5/100)"}));
    EXPECT_EQ(Page.Rows[0].Y, 80) << "the blank row moved the pen";
    EXPECT_EQ(Page.Total, 3 + 1);
}

TEST(InventoryPage, RowsPastThePageAreAddedButNotVisibleAndLaterSectionsWait)
{
    const std::vector<FInventoryEntry> Entries = {Key(1, 1), Key(2, 2), Key(3, 3)};
    const FPage Page = BuildInventoryPage(Entries, Weapons({{1, 5}}), 0, 2, 0);
    // Only the three key rows are built; the third lies past the two visible rows, and neither the
    // blank row nor the weapon row is added.
    ASSERT_EQ(Page.Rows.size(), 3u);
    EXPECT_TRUE(Page.Rows[1].bVisible) << "the row that fills the page shows";
    EXPECT_FALSE(Page.Rows[2].bVisible);
    EXPECT_FALSE(Page.bWeaponSection) << "no visible rows were left for the weapons";
}

TEST(InventoryPage, WithoutAmmunitionTheWeaponSectionShowsSlotNineWhenOwned)
{
    FWeaponTable Table = Weapons({{9, 0}, {3, 0}});
    const FPage Page = BuildInventoryPage({}, Table, 0, 10, 0);
    EXPECT_EQ(Texts(Page), (std::vector<std::string>{"Gun9 (0/100)"}));
    EXPECT_EQ(Page.Total, 1);
    EXPECT_EQ(NextOwnedWeapon(Table, 9), 9u);
    EXPECT_EQ(NextOwnedWeapon(Weapons({{2, 1}, {7, 1}}), 7), 2u);
    EXPECT_EQ(NextOwnedWeapon(Table, 0), 0u) << "no slot 0: no endless search";
    // An empty weapon table and no entries give no rows at all, not even a blank one.
    EXPECT_TRUE(BuildInventoryPage({}, FWeaponTable{}, 0, 10, 0).Rows.empty());
}

TEST(HelpPage, EveryBoundActionHasARowAndWeaponRowsCarryTheirSlot)
{
    const FPage Page = BuildHelpPage(DefaultKeyboardBindings, 0, 30, 0);
    EXPECT_EQ(Page.Total, 25);
    size_t WeaponRows = 0;
    for (const FPageRow& Row : Page.Rows)
    {
        if (Row.Kind == EPageRowKind::Weapon)
        {
            ++WeaponRows;
            // WeaponRows counts up as the rows go by, so the slots must come in order 1 to 9.
            EXPECT_EQ(Row.Index, WeaponRows) << Row.Text;
        }
    }
    EXPECT_EQ(WeaponRows, 9u);
    // rfind from position 0 returning 0 is a prefix check.
    EXPECT_EQ(Page.Rows[0].Text.rfind("Help : key", 0), 0u) << Page.Rows[0].Text;

    FBindingSet Set = DefaultKeyboardBindings;
    // Clearing the Help action's binding drops its row.
    Set[static_cast<size_t>(EAction::Help)] = {};
    const FPage Scrolled = BuildHelpPage(Set, 3, 5, 0);
    EXPECT_EQ(Scrolled.Total, 24) << "an unbound action has no row";
    // 24 rows less the 3 scrolled away: rows above the scroll are not added, while rows past the
    // page are added but hidden.
    EXPECT_EQ(Scrolled.Rows.size(), 21u);
    EXPECT_EQ(std::ranges::count_if(Scrolled.Rows, [](const FPageRow& Row) { return Row.bVisible; }), 5);
}
} // namespace
