/*
 * Loads the inventory screen's art: the inventory GAF is read twice, once as sprites and once as
 * raw bytes for its fonts, and the bonus GAF supplies the scroll arrows.
 */
#include "Flow/Level/Inventory/InventoryScreen.h"

#include "FrontEnd/Text/MenuArt.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafFonts.h"

std::optional<FInventoryArt> LoadInventoryArt(const FResourceArchive& Archive, FRenderer& Renderer)
{
    auto Sprites = LoadGaf(Archive, InventoryGafPath);
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(InventoryGafPath);
    const std::optional<std::vector<FGafFont>> Fonts = Bytes ? DecodeGafFonts(*Bytes) : std::nullopt;
    const auto Bonus = LoadGaf(Archive, BonusGafPath);
    // Any missing piece fails the whole load; the bonus GAF needs at least three animations
    // because indexes 1 and 2 become the arrows.
    if (!Sprites || Sprites->Animations.empty() || Sprites->Animations.front().Frames.empty() || !Fonts ||
        Fonts->empty() || !Bonus || Bonus->Animations.size() <= 2)
    {
        return std::nullopt;
    }
    FInventoryArt Art;
    Art.Bitmaps = std::move(Sprites->Bitmaps);
    Art.BitmapWidths = CollectBitmapWidths(Art.Bitmaps);
    Art.TileFrame = Sprites->Animations.front().Frames.front();
    Art.Font = Fonts->front();
    Art.Font.DrawMode = 7;
    // The sheet is made from the bitmaps after they have moved into Art.
    Art.Sheet = Renderer.CreateSpriteSheet(Art.Bitmaps);
    Art.UpArrow = Bonus->Animations[1];
    Art.DownArrow = Bonus->Animations[2];
    return Art;
}
