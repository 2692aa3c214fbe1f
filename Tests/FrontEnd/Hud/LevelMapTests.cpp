/*
 * Drives the level map through FMapRun, which bundles a recording renderer, a panel, a message
 * list, the map state, the cash and a small level into the FLevelMapContext that ToggleMap and
 * ChargeMap take. The tests cover the cash needed to open the map and to pay each charge, the
 * panel's level while the map is shown and after it closes, the layered picture BuildMapPicture
 * makes, and the texture each opening makes being released again.
 */
#include "FrontEnd/Hud/LevelMap.h"

#include "FrontEnd/Hud/Panel.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

namespace
{
// Key defaults to 0xFFFF, a colour none of these blocks are filled with, so a plain block hides
// nothing.
FBitmap Block(uint16_t Colour, uint16_t Key = 0xFFFF)
{
    FBitmap Bitmap;
    Bitmap.Width = 64;
    Bitmap.Height = 32;
    Bitmap.KeyColour = Key;
    Bitmap.Pixels.assign(64 * 32, Colour);
    return Bitmap;
}

// Two columns in one row: a red block in column 0 with a blue block over its
// left half on the second layer; column 1 empty.
FLevel TwoCellLevel()
{
    FLevel Level;
    FBitmap Half = Block(0x001F);
    for (uint32_t Y = 0; Y < 32; ++Y)
    {
        for (uint32_t X = 32; X < 64; ++X)
        {
            Half.Pixels[Y * 64 + X] = 0x0001;
        }
    }
    // The right half gets 0x0001 and that value becomes the key colour, so only the blue left half
    // covers the block beneath.
    Half.KeyColour = 0x0001;
    Level.Blocks = {Block(0x7C00), Half};
    Level.MapLayers = 2;
    Level.MapColumns = 3;
    Level.MapRows = 1;
    // Layer 0's three columns come first, then layer 1's; in the picture test 1 shows the red
    // block, 2 the half block and 0 nothing.
    Level.MapCells = {1, 0, 1, 2, 0, 0};
    return Level;
}

struct FMapRun
{
    FRenderer Renderer;
    FPanel Panel;
    FMessageList Messages;
    FLevelMap Map;
    float Money = 0.0f;
    FLevel Level = TwoCellLevel();

    FMapRun() { Renderer.StartRecording(); }

    FLevelMapContext Context(FPanel* WithPanel)
    {
        return {Map, Money, Level, 640.0f, Renderer, WithPanel, Messages, "Ann"};
    }
    void Toggle(bool bPanel = true)
    {
        FLevelMapContext C = Context(bPanel ? &Panel : nullptr);
        ToggleMap(C);
    }
    void Charge()
    {
        FLevelMapContext C = Context(&Panel);
        ChargeMap(C);
    }
};
} // namespace

TEST(LevelMap, OpensOnlyWithEnoughCash)
{
    FMapRun Run;
    Run.Money = 20999.0f;
    Run.Toggle();
    EXPECT_FALSE(Run.Map.bShown);
    // 20999 is one short: the map stays closed, no cash is taken, one message is posted and the
    // panel keeps level 5.
    EXPECT_EQ(Run.Money, 20999.0f);
    EXPECT_EQ(Run.Messages.Count(), 1u);
    EXPECT_EQ(Run.Panel.GetLevel(), 5);

    Run.Money = 21000.0f;
    Run.Toggle();
    EXPECT_TRUE(Run.Map.bShown);
    ASSERT_TRUE(Run.Map.Picture);
    EXPECT_EQ(Run.Panel.GetLevel(), 1);
    Run.Toggle();
    EXPECT_FALSE(Run.Map.bShown);
    EXPECT_EQ(Run.Panel.GetLevel(), 5);
    EXPECT_FALSE(Run.Map.Picture);
}

TEST(LevelMap, EachChargeTakesThirtyUntilTheCashRunsShort)
{
    FMapRun Run;
    Run.Money = 21000.0f;
    Run.Toggle();
    Run.Money = 5020.0f;
    Run.Charge();
    EXPECT_EQ(Run.Money, 4990.0f);
    Run.Money = 29.5f;
    // 29.5 is below the 30 a charge costs: the map closes and the cash stays, but the panel is
    // left at level 1.
    Run.Charge();
    EXPECT_FALSE(Run.Map.bShown);
    EXPECT_EQ(Run.Money, 29.5f);
    EXPECT_EQ(Run.Panel.GetLevel(), 1);
    EXPECT_EQ(Run.Messages.Count(), 1u);
    // The picture goes between frames.
    ReleaseClosedMap(Run.Map, Run.Renderer);
    EXPECT_FALSE(Run.Map.Picture);
    // A closed map costs nothing.
    Run.Money = 100.0f;
    Run.Charge();
    EXPECT_EQ(Run.Money, 100.0f);
}

TEST(LevelMap, WithoutAPanelOnlyTheFlagFlips)
{
    FMapRun Run;
    Run.Money = 30000.0f;
    Run.Toggle(false);
    EXPECT_TRUE(Run.Map.bShown);
    Run.Toggle(false);
    EXPECT_FALSE(Run.Map.bShown);
    EXPECT_EQ(Run.Money, 30000.0f);
}

TEST(LevelMap, PictureOfTheUsedCellsWithLaterLayersOnTop)
{
    const FLevel Level = TwoCellLevel();
    const FBitmap Picture = BuildMapPicture(Level, 640.0f);
    // Columns 0..2 hold blocks: 192 x 32 pixels scaled by min(560 / 192, 400 / 32).
    ASSERT_EQ(Picture.Width, 560u);
    // 560 / 192 is about 2.92 against 400 / 32 = 12.5; 32 x 2.92 is 93.3, kept as 93.
    ASSERT_EQ(Picture.Height, 93u);
    EXPECT_EQ(Picture.KeyColour, 0x0800);
    const auto At = [&](uint32_t X, uint32_t Y) { return Picture.Pixels[Y * Picture.Width + X]; };
    // Column 0 spans x 0..186: x 10 hits the blue half and x 140 the red beneath; x 280 is the
    // empty column 1, filled with the key colour; x 500 is column 2.
    EXPECT_EQ(At(10, 40), 0x001F);
    EXPECT_EQ(At(140, 40), 0x7C00);
    EXPECT_EQ(At(280, 40), 0x0800);
    EXPECT_EQ(At(500, 40), 0x7C00);

    const FBitmap Empty = BuildMapPicture(FLevel{}, 640.0f);
    EXPECT_EQ(Empty.Width, 0u);
    EXPECT_EQ(Empty.Height, 0u);
}

TEST(LevelMap, OpeningItAgainAndAgainNeverFillsTheTextureTable)
{
    FMapRun Run;
    Run.Money = 1e9f;
    const uint32_t Before = Run.Renderer.LiveTextureCount();
    // Each pass opens and then closes the map; the count coming back to Before shows that closing
    // releases the texture that opening made.
    for (int Opening = 0; Opening < 1500; ++Opening)
    {
        Run.Toggle();
        ASSERT_TRUE(Run.Map.bShown);
        Run.Toggle();
    }
    EXPECT_EQ(Run.Renderer.LiveTextureCount(), Before);
}
