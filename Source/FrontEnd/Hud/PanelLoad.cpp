/*
 * Loads the panel's art from the resource archive. The panel, overlay and bonus sprite files and
 * their fonts are required, and any failure returns an error with no panel. The surprise file and
 * each weapon icon are optional; a missing one leaves its list or slot empty. Bitmaps are moved
 * into the panel first, and then the panel and overlay animations, still held by the loaded files,
 * start the panel slots.
 */
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSlots.h"
#include "FrontEnd/Text/MenuArt.h"
#include "FrontEnd/Text/TextLayout.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace
{
constexpr std::string_view PanelPath = "common\\data\\panel\\panel.gaf";
constexpr std::string_view OverlayPath = "common\\data\\panel\\v-panel.gaf";
constexpr std::string_view BonusPath = "common\\data\\extra\\v-bonus.gaf";
constexpr std::string_view SurprisePath = "common\\data\\object\\item\\surprise.gaf";
constexpr std::string_view ItemFolder = "common\\data\\object\\item\\";
// In weapon slot order: icon i belongs to weapon slot i + 1.
constexpr std::array<std::string_view, WeaponIconCount> IconFiles = {
    "icon-gatling.gaf", "icon-grenade.gaf", "icon-rocket.gaf", "icon-fire.gaf", "icon-saw.gaf",
    "icon-missile.gaf", "icon-laser.gaf",   "icon-pulsar.gaf", "icon-mine.gaf",
};
// The fewest fonts accepted from the panel and bonus files; the draw code asks for panel fonts up
// to number 3.
constexpr size_t PanelFontsNeeded = 3;
constexpr size_t BonusFontsNeeded = 6;

FPanelSlot StartSlot(EPanelSheet Sheet, FGafAnimation Animation)
{
    FPanelSlot Slot;
    Slot.Sheet = Sheet;
    Slot.Animation = std::move(Animation);
    // Built from the animation already moved into the slot, not from the emptied parameter.
    Slot.State = FAnimationState(Slot.Animation);
    return Slot;
}

// Appends every icon file's bitmaps to one list; each icon's frames are moved
// up to where its bitmaps landed.
void LoadIcons(const FResourceArchive& Archive, FPanel& Panel)
{
    for (size_t Icon = 0; Icon < WeaponIconCount; ++Icon)
    {
        const std::string Path = fmt::format("{}{}", ItemFolder, IconFiles[Icon]);
        std::expected<FGafSprites, std::string> Sprites = LoadGaf(Archive, Path);
        // A missing file, or one without animations, is skipped, so that weapon's icon slot stays
        // empty and draws nothing.
        if (!Sprites || Sprites->Animations.empty())
        {
            continue;
        }
        // With 3 bitmaps already in the list, a frame naming bitmap 2 becomes 5, while bitmap 0 is
        // left as it is.
        const uint32_t Base = uint32_t(Panel.IconBitmaps.size());
        Panel.IconBitmaps.insert(Panel.IconBitmaps.end(), std::make_move_iterator(Sprites->Bitmaps.begin()),
                                 std::make_move_iterator(Sprites->Bitmaps.end()));
        // Only the file's first animation is kept.
        FGafAnimation Animation = std::move(Sprites->Animations.front());
        for (FGafFrame& Frame : Animation.Frames)
        {
            if (Frame.Bitmap != 0)
            {
                Frame.Bitmap += Base;
            }
        }
        Panel.IconSlots[Icon] = StartSlot(EPanelSheet::Icons, std::move(Animation));
    }
}

void FillSlots(FPanel& Panel, const std::vector<FGafAnimation>& PanelAnimations,
               const std::vector<FGafAnimation>& OverlayAnimations)
{
    for (size_t Slot = 0; Slot < PanelSlotCount; ++Slot)
    {
        const bool bOverlay = PanelSlot::IsOverlaySlot(Slot);
        const std::vector<FGafAnimation>& Animations = bOverlay ? OverlayAnimations : PanelAnimations;
        // Slot j copies animation j of the file that IsOverlaySlot picks; a slot past that file's
        // animation count stays empty.
        if (Slot < Animations.size())
        {
            Panel.Slots[Slot] = StartSlot(bOverlay ? EPanelSheet::Overlay : EPanelSheet::Panel, Animations[Slot]);
        }
    }
}
} // namespace

std::expected<FPanel, std::string> LoadPanel(const FResourceArchive& Archive)
{
    std::expected<FGafSprites, std::string> PanelGaf = LoadGaf(Archive, PanelPath);
    if (!PanelGaf)
    {
        return std::unexpected(PanelGaf.error());
    }
    std::expected<FGafSprites, std::string> OverlayGaf = LoadGaf(Archive, OverlayPath);
    if (!OverlayGaf)
    {
        return std::unexpected(OverlayGaf.error());
    }
    std::expected<FGafSprites, std::string> BonusGaf = LoadGaf(Archive, BonusPath);
    if (!BonusGaf)
    {
        return std::unexpected(BonusGaf.error());
    }
    // Fonts are read from the same panel and bonus files through a separate loader.
    std::optional<std::vector<FGafFont>> PanelFonts = LoadGafFonts(Archive, PanelPath);
    std::optional<std::vector<FGafFont>> BonusFonts = LoadGafFonts(Archive, BonusPath);
    if (!PanelFonts || !BonusFonts || PanelFonts->size() < PanelFontsNeeded || BonusFonts->size() < BonusFontsNeeded)
    {
        return std::unexpected(fmt::format("{} or {} lacks its fonts", PanelPath, BonusPath));
    }

    FPanel Panel;
    Panel.PanelBitmaps = std::move(PanelGaf->Bitmaps);
    Panel.OverlayBitmaps = std::move(OverlayGaf->Bitmaps);
    Panel.BonusBitmaps = std::move(BonusGaf->Bitmaps);
    Panel.PanelFonts = std::move(*PanelFonts);
    Panel.BonusFonts = std::move(*BonusFonts);
    // Glyph widths are taken from the bitmaps after they have moved into the panel.
    Panel.PanelGlyphWidths = CollectBitmapWidths(Panel.PanelBitmaps);
    Panel.BonusGlyphWidths = CollectBitmapWidths(Panel.BonusBitmaps);
    // A missing surprise file is not an error; SurpriseBitmaps then stays empty.
    if (std::expected<FGafSprites, std::string> Surprise = LoadGaf(Archive, SurprisePath))
    {
        Panel.SurpriseBitmaps = std::move(Surprise->Bitmaps);
    }
    LoadIcons(Archive, Panel);
    // Only the bitmaps were moved out of the loaded files, so their animations are still there to
    // copy.
    FillSlots(Panel, PanelGaf->Animations, OverlayGaf->Animations);
    return Panel;
}
