#pragma once

// Floating messages drawn with the HUD panel's fonts: a text message in its
// font set, an animation message as its current frame.

#include "Game/Messages/Messages.h"
#include "Render/DrawCommand.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Sources of message commands: the panel's bitmap lists.
inline constexpr uint8_t PanelSource = 0;
inline constexpr uint8_t BonusSource = 3;
inline constexpr uint8_t SurpriseSource = 5;

// One font list with the bitmaps its glyphs index.
struct FMessageFontSet
{
    std::span<const FGafFont> Fonts;
    std::span<const FBitmap> Bitmaps;
    std::span<const uint32_t> Widths;
};

// The panel's two font sets: Panel for messages of the first set, Bonus for
// the others.
struct FMessageFonts
{
    FMessageFontSet Panel;
    FMessageFontSet Bonus;
};

class FPanel;

// The panel's fonts; the panel must outlive them.
FMessageFonts PanelMessageFonts(const FPanel& Panel);

// Appends the commands of one visible message at (X, Y).
void DrawMessage(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts, const FMessage& Message, int32_t X,
                 int32_t Y, std::string_view Visible);

// A draw function for FMessageList::Update that collects into Commands.
FMessageDrawFunction CollectMessages(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts);
