#pragma once

// The art of every menu page: the pictures of menu.gaf and the fonts and
// glyph bitmaps of v-menu.gaf, loaded once at start-up and read-only after.

#include "Game/Messages/TextColour.h"
#include "Render/DrawCommand.h"
#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FRenderer;
class FResourceArchive;
struct FMenu;
struct FMenuState;
struct FMenuInput;
struct FRandom;
struct FMenuCursor;

inline constexpr std::string_view MenuGafPath = "common\\data\\menu\\menu.gaf";
inline constexpr std::string_view MenuFontGafPath = "common\\data\\menu\\v-menu.gaf";

// The source byte of draw commands drawn from the glyph sheet; every other
// menu command is drawn from the menu sheet.
inline constexpr uint8_t GlyphSource = 7;
inline constexpr uint8_t MenuPictureSource = 6;

class FMenuArt
{
public:
    std::vector<FBitmap> Sprites;
    std::vector<FBitmap> GlyphBitmaps;
    std::vector<uint32_t> GlyphWidths;
    // Numbered from 1; always at least five.
    std::vector<FGafFont> Fonts;
    std::vector<FGafAnimation> Pictures;
    std::optional<FGafAnimation> Background;
    // Its frames index GlyphBitmaps.
    std::optional<FGafAnimation> Flash;
    std::optional<FGafAnimation> Pointer;

    // The first font has a bitmap for the first Cyrillic capital (code 0xC0).
    bool HasExtendedGlyphs() const;

    // Text in a 1-based font of Fonts, from the glyph sheet; the pen x after
    // it. A font number out of range draws nothing and gives X back.
    int32_t DrawText(std::vector<FDrawCommand>& Commands, uint64_t Font, int32_t X, int32_t Y, std::string_view Text,
                     std::optional<int32_t> WrapX = std::nullopt, const FTextColour& Colour = {}) const;
    std::vector<FDrawCommand> DrawCreditsLine(std::string_view Text) const;
    // The slider's bar pieces: the text at (X, 220) in a font of the caller.
    int32_t DrawBarText(std::vector<FDrawCommand>& Commands, const FGafFont& Font, int32_t X,
                        std::string_view Text) const;

    // Menu pages (defined with the pages).
    FMenuState StartCursor(const FMenu& Menu) const;
    std::optional<FMenuCursor> UpdateMenu(const FMenu& Menu, FMenuState& State, const FMenuInput& Input,
                                          FRandom& Random, uint32_t ElapsedMs) const;
    std::vector<FDrawCommand> DrawMenu(const FMenu& Menu, FMenuState& State) const;
    void DrawSlider(std::vector<FDrawCommand>& Commands, const FMenu& Menu, FMenuState& State) const;
};

// The two sheets menu drawing uses. Movable, not copied; the textures live on
// in the renderer.
struct FMenuSheets
{
    FSpriteSheet MenuSheet;
    FSpriteSheet GlyphSheet;

    FMenuSheets() = default;
    FMenuSheets(FMenuSheets&&) = default;
    FMenuSheets& operator=(FMenuSheets&&) = default;
    FMenuSheets(const FMenuSheets&) = delete;
    FMenuSheets& operator=(const FMenuSheets&) = delete;

    const FSpriteSheet& For(const FDrawCommand& Command) const
    {
        return Command.Source == GlyphSource ? GlyphSheet : MenuSheet;
    }
};

std::expected<FMenuArt, std::string> LoadMenuArt(const FResourceArchive& Archive);
FMenuSheets MakeMenuSheets(FRenderer& Renderer, const FMenuArt& Art);

// "Cannot load {}" with the path when the entry is missing or does not decode.
std::expected<FGafSprites, std::string> LoadGaf(const FResourceArchive& Archive, std::string_view Path);
std::optional<std::vector<FGafFont>> LoadGafFonts(const FResourceArchive& Archive, std::string_view Path);

// Every command of a list through the renderer, each with its sheet.
void SubmitMenuCommands(FRenderer& Renderer, const FMenuSheets& Sheets, std::span<const FDrawCommand> Commands);
