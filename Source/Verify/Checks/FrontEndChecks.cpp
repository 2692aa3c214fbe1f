/*
 * Checks the front end's text against fixed expectations. The bound-keys check rewrites one
 * mission text through BindKeyNamesInText under three binding tables and compares each result. The
 * inventory and help check builds pages from a hand-made inventory, a one-weapon table and the
 * default keyboard bindings, then compares row texts and flags. Finally it decodes the inventory
 * font from the archive. Each step returns at its first failure, and the message lists the rows it
 * saw.
 */
#include "Verify/Checks/FrontEndChecks.h"

#include "Flow/Input/InputCodes.h"
#include "Flow/Level/Inventory/BoundKeyText.h"
#include "Flow/Level/Inventory/InventoryPage.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafFonts.h"

#include <fmt/format.h>

namespace
{
constexpr std::string_view InventoryFontEntry = "common\\data\\menu\\v-inventory.gaf";
constexpr int32_t PageRows = 9;
constexpr int32_t PageTop = 48;
// The key code that replaces Fire's first binding; the expected text uses whatever KeyName gives
// for it.
constexpr uint32_t LeftCtrl = 34;

// Gives an empty string for a row past the end, so the checks and the failure messages can read
// rows 0 to 2 of a shorter page without indexing out of range.
std::string RowText(const FPage& Page, size_t Row)
{
    return Row < Page.Rows.size() ? Page.Rows[Row].Text : std::string();
}

bool InventoryRowsHold(const FPage& Page)
{
    return Page.Rows.size() == 3 && RowText(Page, 0) == "Code #3 : ACTIVATE-?\?\?-?\?\?" &&
           RowText(Page, 1) == "Key #2" && RowText(Page, 2) == "Gatling-II (1000/5000)" && Page.Rows[2].Y == 248 &&
           Page.bWeaponSection;
}

bool HelpRowsHold(const FPage& Page)
{
    // The help page may hold more rows, so only the first three are compared, and the third must
    // be a weapon row.
    return Page.Rows.size() >= 3 && RowText(Page, 0) == "Help : key F1" && RowText(Page, 1) == "Panel Help : key F2" &&
           RowText(Page, 2) == "Weapon #1 : key 1" && Page.Rows[2].Kind == EPageRowKind::Weapon;
}

bool InventoryFontLoads(const FResourceArchive& Archive)
{
    // A missing entry, a failed decode or an empty font list each give false; the first font must
    // carry 256 glyphs.
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(InventoryFontEntry);
    if (!Bytes)
    {
        return false;
    }
    const std::optional<std::vector<FGafFont>> Fonts = DecodeGafFonts(*Bytes);
    return Fonts && !Fonts->empty() && Fonts->front().Glyphs.size() == 256;
}
} // namespace

bool CheckBoundKeysPage()
{
    FBindingTable Bindings = DefaultBindingTable();
    Bindings.Sets[0] = ClassicKeyboardBindings;
    // With the classic keyboard set in slot 0, the text must come back unchanged.
    const std::string Mission(BoundKeysMissionText);
    if (BindKeyNamesInText(Mission, Bindings) != Mission)
    {
        return false;
    }
    // Only Fire changes here; the rest of slot 0 still holds the classic set, so only "Space key"
    // should differ in the next rewrite.
    Bindings.Sets[0][static_cast<size_t>(EAction::Fire)] = {static_cast<int32_t>(LeftCtrl), 0};
    std::string Expected = Mission;
    constexpr std::string_view SpaceKey = "Space key";
    // find relies on "Space key" being in BoundKeysMissionText, which it is; otherwise replace
    // would get npos.
    Expected.replace(Expected.find(SpaceKey), SpaceKey.size(), KeyName(LeftCtrl));
    if (BindKeyNamesInText(Mission, Bindings) != Expected)
    {
        return false;
    }
    // Passes only when the default table changes the text, so a rewrite that changed nothing under
    // these bindings fails.
    return BindKeyNamesInText(Mission, DefaultBindingTable()) != Mission;
}

FCheckReport CheckInventoryAndHelp(const FResourceArchive& Archive)
{
    FWeaponTable Weapons;
    Weapons[0] = {"Gatling-II", 1000, 5000, true};
    // Entry 0 is part 1 of a 3-part code with string "ACTIVATE" and Id 3; entry 1 is a plain entry
    // with Id 2.
    std::vector<FInventoryEntry> Inventory(2);
    Inventory[0].Id = 3;
    Inventory[0].bIsCode = true;
    Inventory[0].CodePartId = 1;
    Inventory[0].CodePartCount = 3;
    Inventory[0].CodeString = "ACTIVATE";
    Inventory[1].Id = 2;
    const FPage InventoryPage = BuildInventoryPage(Inventory, Weapons, 0, PageRows, PageTop);
    if (!InventoryRowsHold(InventoryPage))
    {
        return std::unexpected(fmt::format("inventory rows {}: '{}', '{}', '{}'", InventoryPage.Rows.size(),
                                           RowText(InventoryPage, 0), RowText(InventoryPage, 1),
                                           RowText(InventoryPage, 2)));
    }
    const FPage HelpPage = BuildHelpPage(DefaultKeyboardBindings, 0, PageRows, PageTop);
    if (!HelpRowsHold(HelpPage))
    {
        return std::unexpected(fmt::format("help rows '{}', '{}', '{}'", RowText(HelpPage, 0), RowText(HelpPage, 1),
                                           RowText(HelpPage, 2)));
    }
    if (!InventoryFontLoads(Archive))
    {
        return std::unexpected(std::string("v-inventory.gaf's font did not load"));
    }
    return fmt::format("inventory and help rows as the original's, {} help rows with the default keys", HelpPage.Total);
}
