/*
 * Tests the bound-keys page check and the inventory-and-help check against the synthetic game. The
 * key-name rewrite of the mission text is exercised directly: the text stays the same under the
 * classic bindings, changes in one place when one key changes, and changes when the defaults are
 * used. Each inventory font damage is applied to a fresh copy of the game through FDamagedGame.
 * The test then expects the same message from the check on its own and from the whole
 * --verify-game command.
 */
#include "Verify/Checks/FrontEndChecks.h"

#include "Flow/Input/InputCodes.h"
#include "Flow/Level/Inventory/BoundKeyText.h"
#include "Support/DemoGame/DemoFonts.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Verify/Checks/VerifyGame.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using testing::HasSubstr;
using namespace VerifyTest;

// The default table with set 0 swapped for the classic keyboard bindings. Under these bindings the
// mission text should come back unchanged, so it serves as the baseline.
FBindingTable TextBindings()
{
    FBindingTable Bindings = DefaultBindingTable();
    Bindings.Sets[0] = ClassicKeyboardBindings;
    return Bindings;
}

TEST(BoundKeysPageCheck, PassesWithTheGamesOwnRewriting)
{
    EXPECT_TRUE(CheckBoundKeysPage());
}

// What the check relies on, byte for byte: the named bindings keep the text,
// one changed key changes only its own name, the defaults change the text.
TEST(BoundKeysPageCheck, MissionTextFollowsTheBindings)
{
    const std::string Mission(BoundKeysMissionText);
    // The length of the mission text is pinned here, so an edit to the text constant fails this
    // line before the comparisons below.
    ASSERT_EQ(Mission.size(), 190u);
    EXPECT_EQ(BindKeyNamesInText(Mission, TextBindings()), Mission);

    FBindingTable LeftCtrlFires = TextBindings();
    // Only the Fire action of set 0 changes; every other binding stays as in the baseline.
    LeftCtrlFires.Sets[0][static_cast<size_t>(EAction::Fire)] = {34, 0};
    std::string Expected = Mission;
    // "Space key" is 9 characters long, so only its first occurrence is swapped for the new key's
    // name; every other byte must stay identical.
    Expected.replace(Expected.find("Space key"), 9, KeyName(34));
    EXPECT_EQ(KeyName(34), "LEFT CTRL");
    EXPECT_EQ(BindKeyNamesInText(Mission, LeftCtrlFires), Expected);

    // The default bindings name different keys, so the text must differ; this shows the rewrite
    // actually reads the table it is given.
    EXPECT_NE(BindKeyNamesInText(Mission, DefaultBindingTable()), Mission);
}

TEST(InventoryAndHelpCheck, ReportsTheHelpRowsOfTheDefaultKeys)
{
    const FCheckReport Report = CheckInventoryAndHelp(OpenDemoArchive());
    ASSERT_TRUE(Report.has_value()) << Report.error();
    // The report is compared whole, including the count of 25 help rows.
    EXPECT_EQ(*Report, "inventory and help rows as the original's, 25 help rows with the default keys");
}

// The inventory screen's font: missing, or one glyph short of the game's 256,
// and the check fails with its message, as --verify-game then does.
TEST(InventoryAndHelpCheck, FailsWhenTheInventoryFontDoesNotLoad)
{
    const std::string FontMessage = "v-inventory.gaf's font did not load";
    const std::string Entry(DemoGame::InventoryGafEntry);
    // Three damages: the font entry removed, the entry rewritten as a well-formed font that is too
    // short, and the entry cut to 40 bytes.
    const std::vector<FEntryDamage> Damages{
        [&Entry](std::vector<FArchiveFile>& Entries)
        { std::erase_if(Entries, [&Entry](const FArchiveFile& File) { return File.Name == Entry; }); },
        [&Entry](std::vector<FArchiveFile>& Entries)
        {
            constexpr std::array<DemoGame::FFontStyle, 1> Short{{{1, 0xA0FFA0, 255}}};
            EntryNamed(Entries, Entry).Data = DemoGame::WriteFontGaf(Short);
        },
        [&Entry](std::vector<FArchiveFile>& Entries) { EntryNamed(Entries, Entry).Data.resize(40); },
    };
    // The loop runs by index so that SCOPED_TRACE names the failing damage by its position.
    for (size_t Index = 0; Index < Damages.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        // Each case gets its own copy of the game, so the damages never pile up.
        const FDamagedGame Game(Damages[Index]);
        const FCheckReport Report = CheckInventoryAndHelp(Game.Archive());
        ASSERT_FALSE(Report.has_value());
        EXPECT_EQ(Report.error(), FontMessage);
        // The whole command runs with standard output captured; it must exit with 1 and print the
        // check's message after its "Inventory and help: " label.
        const FCaptured Run = CaptureOutput([&Game] { return VerifyGameCommand(Game.Archive()); });
        EXPECT_EQ(Run.Status, 1);
        EXPECT_THAT(Run.Output, HasSubstr("Inventory and help: " + FontMessage + "\n"));
    }
}
} // namespace
