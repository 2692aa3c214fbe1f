// Loading the panel from the game archive: what it takes from each file, and
// how a missing or broken file is reported.

#include "FrontEnd/Hud/Panel.h"
#include "PanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace PanelFixture;

// Lists the bitmap number of each frame of the slot's animation in order, so a test can compare
// which pictures a slot was given.
std::vector<uint32_t> FrameBitmaps(const FPanelSlot& Slot)
{
    std::vector<uint32_t> Bitmaps;
    for (const FGafFrame& Frame : Slot.Animation.Frames)
    {
        Bitmaps.push_back(Frame.Bitmap);
    }
    return Bitmaps;
}

TEST(PanelLoad, TakesEveryListFontAndSlot)
{
    const FResourceArchive Archive = PanelArchive().Open();
    auto Loaded = LoadPanel(Archive);
    ASSERT_TRUE(Loaded) << Loaded.error();
    const FPanel& Panel = *Loaded;
    // The panel list holds the glyphs first and then the pictures, so its size is the sum of the
    // two.
    EXPECT_EQ(Panel.PanelBitmaps.size(), GlyphCount + PanelPictures().size());
    EXPECT_EQ(Panel.OverlayBitmaps.size(), 7u);
    EXPECT_EQ(Panel.BonusBitmaps.size(), GlyphCount);
    EXPECT_EQ(Panel.PanelFonts.size(), 3u);
    EXPECT_EQ(Panel.BonusFonts.size(), 6u);
    // Asserted rather than expected because the next line indexes the widths by bitmap number;
    // bitmap numbers start at 1, hence ShieldBar - 1.
    ASSERT_EQ(Panel.PanelGlyphWidths.size(), Panel.PanelBitmaps.size());
    EXPECT_EQ(Panel.PanelGlyphWidths[ShieldBar - 1], ShieldBarWidth);
    EXPECT_EQ(Panel.BonusGlyphWidths.size(), GlyphCount);
    EXPECT_EQ(Panel.SurpriseBitmaps.size(), 2u);
    EXPECT_EQ(Panel.Level, 5);
    EXPECT_EQ(Panel.LevelStep, -1);
    EXPECT_THAT(Panel.DisplayFlags, ::testing::ElementsAre(true, true, true, true, true, false, true));

    // Slots 2, 6-9 and 21 come from v-panel.gaf, the rest from panel.gaf;
    // every slot starts at its first frame.
    for (size_t Slot = 0; Slot < PanelSlotCount; ++Slot)
    {
        const bool bOverlay = Slot == 2 || (Slot >= 6 && Slot <= 9) || Slot == 21;
        EXPECT_EQ(Panel.Slots[Slot].Sheet, bOverlay ? EPanelSheet::Overlay : EPanelSheet::Panel) << Slot;
        // Frame 1 is the first frame; an empty slot keeps frame 0, as the icon loop below checks.
        EXPECT_EQ(Panel.Slots[Slot].State.Frame, 1u) << Slot;
    }
    EXPECT_THAT(FrameBitmaps(Panel.Slots[0]), ::testing::ElementsAre(GaugeFrame, GaugeAlarm));
    EXPECT_THAT(FrameBitmaps(Panel.Slots[2]), ::testing::ElementsAre(LowerPanel));
    EXPECT_THAT(FrameBitmaps(Panel.Slots[21]), ::testing::ElementsAre(BriefingTile));

    // Icons share one list: the rocket's frames follow the gatling's two
    // pictures; missing icon files leave their slots empty.
    EXPECT_EQ(Panel.IconBitmaps.size(), 3u);
    // Icon bitmap numbers run on through one list, so the rocket's single frame is number 3, after
    // the gatling's 1 and 2.
    EXPECT_THAT(FrameBitmaps(Panel.IconSlots[0]), ::testing::ElementsAre(1u, 2u));
    EXPECT_THAT(FrameBitmaps(Panel.IconSlots[2]), ::testing::ElementsAre(3u));
    EXPECT_EQ(Panel.IconSlots[2].Sheet, EPanelSheet::Icons);
    for (size_t Icon : {1u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        EXPECT_TRUE(Panel.IconSlots[Icon].Animation.Frames.empty()) << Icon;
        EXPECT_EQ(Panel.IconSlots[Icon].State.Frame, 0u) << Icon;
    }
    // Kind 4 yields a list the size of the icon list and kind 5 one the size of the surprise list;
    // kind 2 and the unknown kind 200 both yield the very storage of the panel list, as the data
    // pointers show.
    EXPECT_EQ(Panel.SpritesOfKind(4).size(), 3u);
    EXPECT_EQ(Panel.SpritesOfKind(5).size(), 2u);
    EXPECT_EQ(Panel.SpritesOfKind(2).data(), Panel.PanelBitmaps.data());
    EXPECT_EQ(Panel.SpritesOfKind(200).data(), Panel.PanelBitmaps.data());
}

TEST(PanelLoad, ReportsTheFirstMissingOrBrokenFile)
{
    // The same text is reported for every font-count failure and names both files, whichever of
    // them is short.
    const std::string Fonts = "common\\data\\panel\\panel.gaf or common\\data\\extra\\v-bonus.gaf lacks its fonts";
    struct FCase
    {
        const char* Name;
        const char* Path;
        std::vector<uint8_t> Bytes;
        std::string Message;
    };
    // An empty byte list leaves the file out of the archive; any other list takes the place of the
    // real file's contents.
    const std::vector<FCase> Cases = {
        {"no panel.gaf", PanelPath, {}, "Cannot load common\\data\\panel\\panel.gaf"},
        {"broken panel.gaf", PanelPath, {'G', 'A', 'F', 1, 2, 3}, "Cannot load common\\data\\panel\\panel.gaf"},
        {"no v-panel.gaf", OverlayPath, {}, "Cannot load common\\data\\panel\\v-panel.gaf"},
        {"no v-bonus.gaf", BonusPath, {}, "Cannot load common\\data\\extra\\v-bonus.gaf"},
        {"two panel fonts", PanelPath, BuildPanelGaf(26, 2), Fonts},
        {"no panel fonts", PanelPath, BuildPanelGaf(26, 0), Fonts},
        {"five bonus fonts", BonusPath, BuildBonusGaf(5), Fonts},
    };
    // The full archive is built once; each case copies it file by file, changing only the file at
    // its own path.
    const Fixture::FArchiveBuilder Whole = PanelArchive();
    for (const FCase& Case : Cases)
    {
        Fixture::FArchiveBuilder Builder;
        for (const FArchiveFile& File : Whole.Files())
        {
            if (File.Name != Case.Path)
            {
                Builder.Add(File.Name, File.Data);
            }
            else if (!Case.Bytes.empty())
            {
                Builder.Add(File.Name, Case.Bytes);
            }
        }
        const FResourceArchive Archive = Builder.Open();
        const auto Loaded = LoadPanel(Archive);
        // A case that loads after all ends the whole test here, so the cases after it are not run.
        ASSERT_FALSE(Loaded) << Case.Name;
        EXPECT_EQ(Loaded.error(), Case.Message) << Case.Name;
    }
}

TEST(PanelLoad, ShortFilesLeaveSlotsEmptyAndDrawNothingForThem)
{
    // panel.gaf with 12 animations and v-panel.gaf with 3: slots 12 and up of
    // panel.gaf, the borders and the briefing tile stay empty; no surprise
    // file and no icons at all is no error.
    Fixture::FArchiveBuilder Builder;
    Builder.Add(PanelPath, BuildPanelGaf(12));
    Builder.Add(OverlayPath, BuildOverlayGaf(3));
    Builder.Add(BonusPath, BuildBonusGaf());
    const FResourceArchive Archive = Builder.Open();
    auto Loaded = LoadPanel(Archive);
    ASSERT_TRUE(Loaded) << Loaded.error();
    FPanel& Panel = *Loaded;
    EXPECT_TRUE(Panel.SurpriseBitmaps.empty());
    EXPECT_TRUE(Panel.IconBitmaps.empty());
    // Slots 12 and up lie past panel.gaf's 12 animations, and the overlay slots 6, 9 and 21 lie
    // past what v-panel.gaf's 3 animations fill.
    for (size_t Slot : {6u, 9u, 12u, 13u, 14u, 18u, 21u, 25u})
    {
        EXPECT_TRUE(Panel.Slots[Slot].Animation.Frames.empty()) << Slot;
    }
    EXPECT_FALSE(Panel.Slots[2].Animation.Frames.empty());
    EXPECT_FALSE(Panel.Slots[11].Animation.Frames.empty());

    FPanelStatus Status;
    // Locked and a weapon slot ask for the lock lamp and an icon, so the loop below shows that
    // empty slots are passed over rather than drawn.
    Status.Locked = true;
    Status.WeaponSlot = 1;
    FRandom Random;
    Panel.Update(Status, 1000, Random);
    const std::vector<FDrawCommand> Commands = Panel.Draw(Status, {}, 640, Random);
    for (const FDrawCommand& Command : Commands)
    {
        // Nothing of an empty slot: no borders (overlay 2-5), no lock lamp
        // or corner, no upper left picture, no radar, no icon.
        EXPECT_NE(Command.Source, uint8_t(EPanelSheet::Icons));
        if (Command.Source == uint8_t(EPanelSheet::Overlay))
        {
            // The lower panel is the only overlay picture still loaded.
            EXPECT_EQ(Command.Frame.Bitmap, uint32_t(LowerPanel));
        }
        if (Command.Source == uint8_t(EPanelSheet::Panel))
        {
            // Panel commands may only be glyphs or pictures numbered below the lock lamp.
            EXPECT_TRUE(Command.Frame.Bitmap <= GlyphCount || Command.Frame.Bitmap < LockOff) << Command.Frame.Bitmap;
        }
    }
    // The tiled pattern comes from the briefing tile, whose slot is empty here, so nothing is
    // drawn.
    EXPECT_TRUE(Panel.BuildTiledPattern(640).empty());
}
} // namespace
