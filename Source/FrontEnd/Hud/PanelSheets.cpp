/*
 * Creates one renderer sprite sheet for each panel sheet kind and routes panel draw commands to
 * them. The colour sheet is built here from four one-pixel bitmaps in ColourPixels order, and
 * every other sheet comes from the panel's bitmap lists.
 */
#include "FrontEnd/Hud/PanelSheets.h"

#include "FrontEnd/Hud/Panel.h"
#include "Render/Renderer.h"

namespace
{
constexpr std::array<uint16_t, 4> ColourPixels = {0x7C00, 0x03E0, 0x7FE0, 0x001F};
} // namespace

std::vector<FBitmap> MakeColourBitmaps()
{
    std::vector<FBitmap> Bitmaps;
    for (uint16_t Pixel : ColourPixels)
    {
        FBitmap Bitmap;
        Bitmap.Width = 1;
        Bitmap.Height = 1;
        // A key colour that no pixel has: every pixel is drawn.
        Bitmap.KeyColour = uint16_t(~Pixel & 0x7FFF);
        Bitmap.Pixels = {Pixel};
        Bitmaps.push_back(std::move(Bitmap));
    }
    return Bitmaps;
}

FPanelSheets MakePanelSheets(FRenderer& Renderer, const FPanel* Panel)
{
    FPanelSheets Sheets;
    for (EPanelSheet Kind :
         {EPanelSheet::Panel, EPanelSheet::Overlay, EPanelSheet::Bonus, EPanelSheet::Icons, EPanelSheet::Surprise})
    {
        // With no panel, only the colour sheet is created, and the other entries keep their
        // default value.
        if (Panel)
        {
            Sheets.Sheets[size_t(Kind)] = Renderer.CreateSpriteSheet(Panel->SpritesOfKind(uint8_t(Kind)));
        }
    }
    Sheets.Sheets[size_t(EPanelSheet::Colours)] = Renderer.CreateSpriteSheet(MakeColourBitmaps());
    return Sheets;
}

void SubmitPanelCommands(FRenderer& Renderer, const FPanelSheets& Sheets, std::span<const FDrawCommand> Commands)
{
    for (const FDrawCommand& Command : Commands)
    {
        // A Source past the sheet count falls back to the colour sheet.
        const size_t Sheet = Command.Source < PanelSheetCount ? Command.Source : size_t(EPanelSheet::Colours);
        SubmitDrawCommand(Renderer, Sheets.Sheets[Sheet], Command);
    }
}
