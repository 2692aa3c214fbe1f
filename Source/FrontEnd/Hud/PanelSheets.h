#pragma once

// The renderer sheets that panel draw commands are drawn from: one per panel
// bitmap list, and the four one-pixel colours of the radar and the help
// overlay.

#include "FrontEnd/Hud/PanelTypes.h"
#include "Render/DrawCommand.h"
#include "Render/RenderTypes.h"

#include <array>
#include <span>
#include <vector>

class FPanel;
class FRenderer;

struct FPanelSheets
{
    // Indexed by EPanelSheet.
    std::array<FSpriteSheet, PanelSheetCount> Sheets;
};

// Red, green, yellow and blue, one opaque pixel each.
std::vector<FBitmap> MakeColourBitmaps();

// Without a panel every panel sheet is empty (no texture); the colour sheet
// is always made.
FPanelSheets MakePanelSheets(FRenderer& Renderer, const FPanel* Panel);

// Each command from the sheet of its Source; a Source that names no panel
// list draws from the colour sheet.
void SubmitPanelCommands(FRenderer& Renderer, const FPanelSheets& Sheets, std::span<const FDrawCommand> Commands);
