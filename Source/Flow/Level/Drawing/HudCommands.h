#pragma once

// Panel draw commands of the level's screen layer: drawn from the sheet their
// source names, messages laid out with the panel's fonts, and the map's
// markers.

#include "Game/Messages/Messages.h"
#include "Render/DrawCommand.h"

#include <span>
#include <vector>

class FPanel;
class FRenderer;
struct FMapFit;
struct FPanelSheets;

void DrawCommandList(FRenderer& Renderer, const FPanelSheets& Sheets, std::span<const FDrawCommand> Commands);
// The message list's draw function: collects the commands of every visible
// message.
FMessageDrawFunction DrawMessageLine(const FPanel& Panel, std::vector<FDrawCommand>& Commands);

// The map rectangle's view of the level.
struct FMapMarkerFrame
{
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
    float Left = 0.0f;
    float Top = 0.0f;
};

FMapMarkerFrame MakeMapMarkerFrame(const FMapFit& Fit);
// The current frame of a panel animation slot (1..26) at a level position.
void DrawMapMarker(const FPanel& Panel, const FMapMarkerFrame& Map, std::vector<FDrawCommand>& Commands, uint32_t Slot,
                   float X, float Y);
