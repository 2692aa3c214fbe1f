// The inventory screen's art: it needs the scroll arrows of v-bonus.gaf.

#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoFonts.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
TEST(InventoryArt, TheSyntheticGameHasTheArrows)
{
    FResourceArchive Archive;
    // The synthetic game's data archive from the demo game folder.
    ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
    FRenderer Renderer;
    // A recording renderer, so textures can be made without a window.
    Renderer.StartRecording();
    const auto Art = LoadInventoryArt(Archive, Renderer);
    ASSERT_TRUE(Art.has_value());
    EXPECT_FALSE(Art->UpArrow.Frames.empty());
    EXPECT_FALSE(Art->DownArrow.Frames.empty());
}

TEST(InventoryArt, WithoutTheArrowAnimationsThereIsNoScreen)
{
    // The synthetic data with a v-bonus.gaf of fonts only.
    std::vector<FArchiveFile> Entries = DemoGame::DataEntries();
    // Every entry is kept except v-bonus.gaf, which becomes a gaf of fonts and no arrow
    // animations.
    for (FArchiveFile& File : Entries)
    {
        if (File.Name == DemoGame::BonusFontGafEntry)
        {
            // One font style is enough to write a font gaf that still lacks the arrows.
            constexpr std::array<DemoGame::FFontStyle, 1> Fonts{{{1, 0xFFFFFF}}};
            File.Data = DemoGame::WriteFontGaf(Fonts);
        }
    }
    const Fixture::FTempFolder Temp;
    ASSERT_TRUE(WriteResourceArchive(Temp / "qz-data.rsc", Entries));
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(Temp / "qz-data.rsc"));
    FRenderer Renderer;
    Renderer.StartRecording();
    // Without the arrows the load fails, and any textures made on the way must be released: the
    // renderer's live texture count is back at zero.
    EXPECT_FALSE(LoadInventoryArt(Archive, Renderer));
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u) << "nothing is made for a screen that cannot show";
}
} // namespace
