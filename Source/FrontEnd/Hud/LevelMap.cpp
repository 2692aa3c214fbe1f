/*
 * Builds and shows the paid level map. ToggleMap opens it only when money reaches MapOpeningCash.
 * OpenMap makes the picture texture if none exists and sets the panel to level 1, keeping the old
 * level. ChargeMap takes MapCharge per call while the map shows, and shuts the map when cash runs
 * short, leaving the texture for ReleaseClosedMap. Closing through ToggleMap restores the kept
 * panel level; closing through ChargeMap does not.
 */
#include "FrontEnd/Hud/LevelMap.h"

#include "FrontEnd/Hud/Panel.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Render/Renderer.h"
#include "Render/Scene/LevelScene.h"
#include "Resources/Text/TextFormat.h"
#include "Sound/System/SoundSystem.h"

#include <cmath>

namespace
{
constexpr uint16_t MapKeyColour = 0x0800;
constexpr uint8_t NeedCashVoice = 15;

// Source points are level pixels on a grid of 64×32 cells. For example, (130, 40) is column 2, row
// 1, at offset (2, 8) inside the cell, less the block bitmap's X and Y. Each layer paints over the
// lower ones wherever its pixel is not the key colour, so the topmost opaque layer wins.
void PaintPixel(const FLevel& Level, uint64_t SourceX, uint64_t SourceY, uint16_t& Pixel)
{
    const uint64_t Width = Level.MapColumns;
    const uint64_t Height = Level.MapRows;
    const uint64_t Column = SourceX / 64;
    const uint64_t Row = SourceY / 32;
    for (uint64_t Layer = 0; Layer < Level.MapLayers; ++Layer)
    {
        // Layers are stacked planes of Width×Height cells in row-major order. Cells past the array
        // are skipped.
        const uint64_t Cell = Column + Row * Width + Width * Height * Layer;
        if (Cell >= Level.MapCells.size())
        {
            continue;
        }
        const uint32_t Block = Level.MapCells[Cell];
        // Block numbers are 1-based, and 0 means an empty cell.
        if (Block == 0 || Block > Level.Blocks.size())
        {
            continue;
        }
        const FBitmap& Bitmap = Level.Blocks[Block - 1];
        const int64_t U = static_cast<int64_t>(SourceX % 64) - Bitmap.X;
        const int64_t V = static_cast<int64_t>(SourceY % 32) - Bitmap.Y;
        if (U < 0 || V < 0 || U >= Bitmap.Width || V >= Bitmap.Height)
        {
            continue;
        }
        const size_t Index = static_cast<size_t>(U + V * Bitmap.Width);
        if (Index < Bitmap.Pixels.size() && Bitmap.Pixels[Index] != Bitmap.KeyColour)
        {
            Pixel = Bitmap.Pixels[Index];
        }
    }
}

void OpenMap(FLevelMapContext& Context)
{
    FLevelMap& Map = Context.Map;
    if (!Map.Picture)
    {
        const FBitmap Picture = BuildMapPicture(Context.Level, Context.ViewWidth);
        // Made only when there is none, so reopening before a release reuses the texture.
        Map.Picture = Context.Renderer.CreateSpriteSheet(std::span<const FBitmap>(&Picture, 1));
    }
    if (Context.Panel)
    {
        Map.KeptPanelLevel = Context.Panel->Level;
        Context.Panel->Level = 1;
    }
}
} // namespace

void ShowNeedMoreCash(FMessageList& Messages, float ViewWidth, std::string_view PlayerName)
{
    FMessage Message;
    Message.Text = FormatText("%s,\n   you need MORE Cash\n     to see the Map !", {PlayerName});
    // Centred on the view: for width 640, X is 320 - 200 = 120.
    Message.X = static_cast<float>((static_cast<int32_t>(ViewWidth) >> 1) - 200);
    Message.Y = 240.0f;
    Message.LifeMs = 2000;
    Message.bFirstFontSet = false;
    Message.Font = 6;
    Message.Colour = {255, 0xFFFFFF, 0};
    Messages.Add(std::move(Message), MessageAddReplace);
    FSoundSystem::PlayVoice(NeedCashVoice, 0, 1000, 5000);
}

void ToggleMap(FLevelMapContext& Context)
{
    FLevelMap& Map = Context.Map;
    // Only opening needs the threshold; closing is always allowed.
    if (!Map.bShown && Context.Money < MapOpeningCash)
    {
        ShowNeedMoreCash(Context.Messages, Context.ViewWidth, Context.PlayerName);
        return;
    }
    Map.bShown = !Map.bShown;
    if (Map.bShown)
    {
        OpenMap(Context);
        return;
    }
    if (Context.Panel)
    {
        Context.Panel->Level = Map.KeptPanelLevel;
    }
    ReleaseMapPicture(Map, Context.Renderer);
}

void ChargeMap(FLevelMapContext& Context)
{
    FLevelMap& Map = Context.Map;
    // Nothing is charged without a panel, or at panel level 0.
    if (!Map.bShown || !Context.Panel || Context.Panel->GetLevel() == 0)
    {
        return;
    }
    // The cash is truncated to a whole number for the test and for the sound below.
    const int32_t Cash = static_cast<int32_t>(Context.Money);
    if (Cash < MapCharge)
    {
        // The panel stays at the map's level until the player cycles it; the
        // picture goes between frames (ReleaseClosedMap).
        Map.bShown = false;
        ShowNeedMoreCash(Context.Messages, Context.ViewWidth, Context.PlayerName);
        return;
    }
    Context.Money -= static_cast<float>(MapCharge);
    // The money sound plays when a charge crosses a multiple of 5000. For example, 25010 to 24980
    // gives 5 then 4.
    if (ActiveSoundSystem && Cash / 5000 != (Cash - MapCharge) / 5000)
    {
        ActiveSoundSystem->PlayMoney();
    }
}

FBitmap BuildMapPicture(const FLevel& Level, float ViewWidth)
{
    // Each picture pixel samples the source with integer division, rounding down. A 3200-high
    // source in a 320-high picture takes every 10th row.
    const FMapFit Fit = FitLevelMap(Level, ViewWidth);
    FBitmap Picture;
    Picture.Width = static_cast<uint32_t>(Fit.Width);
    Picture.Height = static_cast<uint32_t>(Fit.Height);
    Picture.KeyColour = MapKeyColour;
    // Starts as all key colour, which blocks then paint over.
    Picture.Pixels.assign(static_cast<size_t>(Picture.Width) * Picture.Height, MapKeyColour);
    const uint64_t SourceWidth = static_cast<uint64_t>(Fit.SourceWidth);
    const uint64_t SourceHeight = static_cast<uint64_t>(Fit.SourceHeight);
    for (uint64_t Row = 0; Row < Picture.Height; ++Row)
    {
        const uint64_t SourceY = Fit.SourceY + SourceHeight * Row / Picture.Height;
        for (uint64_t Column = 0; Column < Picture.Width; ++Column)
        {
            const uint64_t SourceX = Fit.SourceX + SourceWidth * Column / Picture.Width;
            PaintPixel(Level, SourceX, SourceY, Picture.Pixels[Row * Picture.Width + Column]);
        }
    }
    return Picture;
}

void ReleaseMapPicture(FLevelMap& Map, FRenderer& Renderer)
{
    Map.bShown = false;
    if (Map.Picture)
    {
        Renderer.ReleaseSheet(*Map.Picture);
        Map.Picture.reset();
    }
}

void ReleaseClosedMap(FLevelMap& Map, FRenderer& Renderer)
{
    // Only a closed map's texture goes, so a map still showing keeps its picture.
    if (!Map.bShown)
    {
        ReleaseMapPicture(Map, Renderer);
    }
}
