/*
 * Turns panel draw commands into renderer calls, lays out messages with the panel's fonts, and
 * places map markers inside the map rectangle. MakeMapMarkerFrame converts a map fit into an
 * origin, a scale and an offset, which DrawMapMarker then applies to level positions.
 */
#include "Flow/Level/Drawing/HudCommands.h"

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSheets.h"
#include "FrontEnd/MessageDrawing/MessageDrawing.h"
#include "Render/Scene/LevelScene.h"

#include <cmath>
#include <memory>

void DrawCommandList(FRenderer& Renderer, const FPanelSheets& Sheets, std::span<const FDrawCommand> Commands)
{
    SubmitPanelCommands(Renderer, Sheets, Commands);
}

FMessageDrawFunction DrawMessageLine(const FPanel& Panel, std::vector<FDrawCommand>& Commands)
{
    // The fonts are held by a shared pointer so that every copy of the returned function keeps
    // them alive. Commands is captured by reference, so the vector must outlive the function.
    auto Fonts = std::make_shared<FMessageFonts>(PanelMessageFonts(Panel));
    return [Fonts, &Commands](const FMessage& Message, int32_t X, int32_t Y, std::string_view Visible)
    { DrawMessage(Commands, *Fonts, Message, X, Y, Visible); };
}

FMapMarkerFrame MakeMapMarkerFrame(const FMapFit& Fit)
{
    FMapMarkerFrame Map;
    Map.OriginX = float(Fit.SourceX);
    Map.OriginY = float(Fit.SourceY);
    // A zero source size gives a scale of 0, which puts every marker at Left and Top.
    Map.ScaleX = Fit.SourceWidth != 0.0f ? Fit.Width / Fit.SourceWidth : 0.0f;
    Map.ScaleY = Fit.SourceHeight != 0.0f ? Fit.Height / Fit.SourceHeight : 0.0f;
    Map.Left = Fit.X;
    Map.Top = Fit.Y;
    return Map;
}

void DrawMapMarker(const FPanel& Panel, const FMapMarkerFrame& Map, std::vector<FDrawCommand>& Commands, uint32_t Slot,
                   float X, float Y)
{
    // Slots are numbered from 1, so slot 1 reads Panel.Slots[0].
    if (Slot < 1 || Slot > PanelSlotCount)
    {
        return;
    }
    const FPanelSlot& Marker = Panel.Slots[Slot - 1];
    if (Marker.Animation.Frames.empty())
    {
        return;
    }
    // The scaled offset is truncated before the map's left edge is added. Example: X 300, OriginX
    // 100, ScaleX 0.25 and Left 40 give 50 + 40 = 90.
    const float MapX = std::trunc((X - Map.OriginX) * Map.ScaleX) + Map.Left;
    const float MapY = std::trunc((Y - Map.OriginY) * Map.ScaleY) + Map.Top;
    Panel.DrawSlot(Commands, Marker, MapX, MapY, 0);
}
