/*
 * Loads the menu art from two sprite files in the archive: the menu pictures, and the glyph file
 * that also holds the fonts. Any failure becomes an error message. After loading, text is laid out
 * into commands tagged with the glyph source byte. SubmitMenuCommands then draws each command from
 * the sheet its source selects.
 */
#include "FrontEnd/Text/MenuArt.h"

#include "FrontEnd/Text/TextLayout.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSprites.h"

#include <fmt/format.h>

namespace
{
constexpr size_t MinimumMenuFonts = 5;
constexpr size_t FirstCyrillicGlyph = 191;

// The animation of that 1-based number when it exists and has a frame.
std::optional<FGafAnimation> OptionalAnimation(const std::vector<FGafAnimation>& Animations, size_t Number)
{
    // Numbers count from 1; an animation that is listed but has no frames counts as missing.
    if (Animations.size() < Number || Animations[Number - 1].Frames.empty())
    {
        return std::nullopt;
    }
    return Animations[Number - 1];
}
} // namespace

std::expected<FGafSprites, std::string> LoadGaf(const FResourceArchive& Archive, std::string_view Path)
{
    if (auto Sprites = LoadGafSprites(Archive, Path))
    {
        // The decoded sprites are moved into the result rather than copied.
        return std::move(*Sprites);
    }
    return std::unexpected(fmt::format("Cannot load {}", Path));
}

std::optional<std::vector<FGafFont>> LoadGafFonts(const FResourceArchive& Archive, std::string_view Path)
{
    const auto File = Archive.Read(Path);
    if (!File)
    {
        return std::nullopt;
    }
    return DecodeGafFonts(*File);
}

std::expected<FMenuArt, std::string> LoadMenuArt(const FResourceArchive& Archive)
{
    auto Menu = LoadGaf(Archive, MenuGafPath);
    if (!Menu)
    {
        return std::unexpected(Menu.error());
    }
    auto Glyphs = LoadGaf(Archive, MenuFontGafPath);
    if (!Glyphs)
    {
        return std::unexpected(Glyphs.error());
    }
    // The glyph file is read a second time, this time for its font table.
    auto Fonts = LoadGafFonts(Archive, MenuFontGafPath);
    // A file with fewer than five fonts is refused just like one whose fonts do not decode.
    if (!Fonts || Fonts->size() < MinimumMenuFonts)
    {
        return std::unexpected(fmt::format("{} lacks its fonts", MenuFontGafPath));
    }

    FMenuArt Art;
    // The single animations must be copied out before the animations move into Pictures, because
    // afterwards Menu->Animations is a moved-from list.
    Art.Background = OptionalAnimation(Menu->Animations, 4);
    Art.Flash = OptionalAnimation(Glyphs->Animations, 6);
    Art.Pointer = OptionalAnimation(Menu->Animations, 8);
    Art.Pictures = std::move(Menu->Animations);
    Art.Sprites = std::move(Menu->Bitmaps);
    Art.GlyphBitmaps = std::move(Glyphs->Bitmaps);
    // Widths are taken from the art's own bitmaps, after the move.
    Art.GlyphWidths = CollectBitmapWidths(Art.GlyphBitmaps);
    Art.Fonts = std::move(*Fonts);
    return Art;
}

FMenuSheets MakeMenuSheets(FRenderer& Renderer, const FMenuArt& Art)
{
    // A failing sheet ends the process inside the renderer; the menu sheet's
    // frame list then goes with the stack.
    FMenuSheets Sheets;
    Sheets.MenuSheet = Renderer.CreateSpriteSheet(Art.Sprites);
    Sheets.GlyphSheet = Renderer.CreateSpriteSheet(Art.GlyphBitmaps);
    return Sheets;
}

bool FMenuArt::HasExtendedGlyphs() const
{
    // The size test runs first, so the glyph index stays in range.
    return !Fonts.empty() && Fonts[0].Glyphs.size() > FirstCyrillicGlyph &&
           Fonts[0].Glyphs[FirstCyrillicGlyph].Bitmap != 0;
}

int32_t FMenuArt::DrawText(std::vector<FDrawCommand>& Commands, uint64_t Font, int32_t X, int32_t Y,
                           std::string_view Text, std::optional<int32_t> WrapX, const FTextColour& Colour) const
{
    if (Font == 0 || Font > Fonts.size())
    {
        return X;
    }
    // One layout gives both the commands and the end x, so they always agree.
    int32_t EndX = X;
    // All fonts share the same bitmaps and widths; only the font's glyph table differs.
    AppendTextCommands(Commands, GlyphSource, Fonts[Font - 1], GlyphBitmaps, GlyphWidths, X, Y, Text, Colour, WrapX,
                       &EndX);
    return EndX;
}

std::vector<FDrawCommand> FMenuArt::DrawCreditsLine(std::string_view Text) const
{
    std::vector<FDrawCommand> Commands;
    // Each credits line is laid out at y 0 in font four, from x 380, wrapping at x 639.
    DrawText(Commands, 4, 380, 0, Text, 639);
    return Commands;
}

int32_t FMenuArt::DrawBarText(std::vector<FDrawCommand>& Commands, const FGafFont& Font, int32_t X,
                              std::string_view Text) const
{
    int32_t EndX = X;
    // Bar text uses the default colour and never wraps.
    AppendTextCommands(Commands, GlyphSource, Font, GlyphBitmaps, GlyphWidths, X, 220, Text, FTextColour{},
                       std::nullopt, &EndX);
    return EndX;
}

void SubmitMenuCommands(FRenderer& Renderer, const FMenuSheets& Sheets, std::span<const FDrawCommand> Commands)
{
    for (const FDrawCommand& Command : Commands)
    {
        SubmitDrawCommand(Renderer, Sheets.For(Command), Command);
    }
}
