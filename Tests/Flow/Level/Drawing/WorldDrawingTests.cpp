// The world drawing's exact draw list on a small hand-made level: terrain
// first, in-ground items next, then rows of terrain and sprites in isometric
// order, the silhouette pass last.

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/WorldDrawing.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Game/Combat/Weapons.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"

#include <gtest/gtest.h>

namespace
{
FBitmap Square(uint32_t Width, uint32_t Height, uint16_t Colour)
{
    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.Pixels.assign(size_t(Width) * Height, Colour);
    return Bitmap;
}

struct FSmallLevel
{
    FRenderer Renderer;
    FResourceArchive Archive;
    FLevelState State;
    FLevelFrame Frame;
    uint32_t SpriteTexture = 0;

    FSmallLevel()
    {
        Renderer.StartRecording();
        FLevel& Level = State.Level;
        Level.Blocks = {Square(64, 32, 0x001F), Square(64, 32, 0x03E0)};
        Level.BlockDepths = {0, 1};
        Level.MapLayers = 3;
        Level.MapColumns = 4;
        Level.MapRows = 4;
        Level.MapCells.assign(3 * 16, 0);
        std::fill(Level.MapCells.begin(), Level.MapCells.begin() + 16, 1);
        // An upper-layer tile of depth 1 in row 1, column 1.
        Level.MapCells[2 * 16 + 1 * 4 + 1] = 2;
        Level.PlacedObjects.resize(5);
        Frame.Sheets.Terrain = Renderer.CreateSpriteSheet(Level.Blocks);
        const FBitmap Sprite = Square(8, 8, 0x7FFF);
        State.Scene.Sheets.push_back(Renderer.CreateSpriteSheet(std::span<const FBitmap>(&Sprite, 1)));
        State.Scene.Animations.emplace_back();
        SpriteTexture = State.Scene.Sheets[0].Texture;
        // Object 0 is the local craft, 1 a shadow, 2 in the ground, 3 and 4
        // plain bodies.
        AddSprite(0, 100, 40, false, false);
        AddSprite(1, 110, 40, true, false);
        AddSprite(2, 120, 100, false, true);
        AddSprite(3, 130, 10, false, false);
        AddSprite(4, 140, 40, false, false);
        FLevelPlayer& Local = State.Players.emplace_back();
        Local.PlacedList = &Level.PlacedObjects;
        Local.PlacedIndex = 0;
        Local.Motion = FMotionState{};
        Local.Motion->Position = {100, 40};
        State.FadeValues.assign(5, 50);
    }

    void AddSprite(uint64_t Placed, float X, float Y, bool bShadow, bool bInGround)
    {
        FSceneSprite Sprite;
        Sprite.PlacedIndex = Placed;
        Sprite.Frame.Bitmap = 1;
        Sprite.X = X;
        Sprite.Y = Y;
        Sprite.bShadow = bShadow;
        Sprite.DepthKey = MakeDepthKey(int64_t(Y), bShadow, bInGround, false);
        State.Scene.Sprites.push_back(Sprite);
    }

    const std::vector<FRecordedDraw>& Draw()
    {
        EXPECT_TRUE(Renderer.BeginFrame(640));
        FDrawContext Context = MakeDrawContext(State, Frame, Renderer, Archive);
        DrawWorld(Context);
        Renderer.EndFrame();
        return Renderer.GetRecordedFrames().back().Draws;
    }
};

// "T" for a terrain tile with its frame, "S" for a sprite with its x.
std::vector<std::string> Describe(const std::vector<FRecordedDraw>& Draws, uint32_t SpriteTexture)
{
    std::vector<std::string> Names;
    for (const FRecordedDraw& Draw : Draws)
    {
        const bool bSprite = Draw.Texture == SpriteTexture;
        std::string Name = bSprite ? "S" + std::to_string(int(Draw.X)) : "T" + std::to_string(Draw.Frame);
        if (Draw.Stencil == EStencilMode::Unmark)
        {
            Name += "u";
        }
        if (Draw.Stencil == EStencilMode::Silhouette)
        {
            Name += "s";
        }
        Names.push_back(Name);
    }
    return Names;
}
} // namespace

TEST(WorldDrawing, TerrainAndSpritesInIsometricOrderWithSilhouettesLast)
{
    FSmallLevel Level;
    const std::vector<FRecordedDraw>& Draws = Level.Draw();
    const std::vector<std::string> Names = Describe(Draws, Level.SpriteTexture);
    // 16 ground tiles and the upper tile, all marking the stencil.
    ASSERT_GE(Names.size(), 17u);
    for (size_t I = 0; I < 17; ++I)
    {
        EXPECT_EQ(Names[I][0], 'T');
        EXPECT_EQ(Draws[I].Stencil, EStencilMode::Mark);
    }
    const std::vector<std::string> Rest(Names.begin() + 17, Names.end());
    // In the ground first; row 0: the body at y 10; row 1: the shadow (layer
    // 1) before the bodies (layer 0), equal keys in list order, the craft
    // clearing the stencil; the depth-1 tile of row 1 is drawn with row 2,
    // over everything above it; then the craft's silhouette.
    EXPECT_EQ(Rest, (std::vector<std::string>{"S120", "S130", "S110", "S100u", "S140", "T1", "S100s"}));
    const FRecordedDraw& Silhouette = Draws.back();
    EXPECT_EQ(Silhouette.Mode, EDrawMode::AlphaBlend);
    EXPECT_EQ(Silhouette.Diffuse, 0x5AD2FFu);
}

TEST(WorldDrawing, HiddenItemsAreNotDrawn)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FSmallLevel&)> Change;
        std::string Missing;
    };
    const std::vector<FCase> Cases = {
        {"removed object", [](FSmallLevel& L) { L.State.Level.PlacedObjects[3].bRemoved = true; }, "S130"},
        {"shadows off", [](FSmallLevel& L) { L.State.Settings.bShadow = false; }, "S110"},
        {"detail under low details",
         [](FSmallLevel& L)
         {
             L.State.Level.PlacedObjects[4].bDetail = true;
             L.State.Settings.bLowDetails = true;
         },
         "S140"},
        {"faded out", [](FSmallLevel& L) { L.State.FadeValues[2] = 0; }, "S120"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FSmallLevel Level;
        Case.Change(Level);
        const std::vector<std::string> Names = Describe(Level.Draw(), Level.SpriteTexture);
        EXPECT_EQ(std::ranges::count(Names, Case.Missing), 0);
        EXPECT_EQ(std::ranges::count(Names, "S100u"), 1);
    }
}

TEST(WorldDrawing, AnInvisibleObjectFadesOutOneStepAFrame)
{
    FSmallLevel Level;
    FObject Object;
    Object.PlacedIndex = 3;
    Object.bInvisible = 1;
    Level.State.Objects.push_back(Object);
    std::vector<float> Alphas;
    for (int Frame = 0; Frame < 50; ++Frame)
    {
        const std::vector<FRecordedDraw>& Draws = Level.Draw();
        const auto Body = std::ranges::find_if(Draws, [&](const FRecordedDraw& D)
                                               { return D.Texture == Level.SpriteTexture && D.X == 130; });
        Alphas.push_back(Body == Draws.end() ? 0.0f : Body->Alpha);
    }
    // 49 still counts as fully shown; 48 on is translucent.
    EXPECT_FLOAT_EQ(Alphas[0], 1.0f);
    EXPECT_FLOAT_EQ(Alphas[1], 48 * 0.02f);
    EXPECT_FLOAT_EQ(Alphas[48], 1 * 0.02f);
    EXPECT_EQ(Alphas[49], 0.0f);
}

// An object the fade list meets for the first time (born during play) while
// invisible is not drawn at all, not shown for one frame first.
TEST(WorldDrawing, AnObjectBornInvisibleStartsFadedOut)
{
    FSmallLevel Level;
    Level.State.FadeValues.resize(3);
    FObject Object;
    Object.PlacedIndex = 3;
    Object.bInvisible = 1;
    Level.State.Objects.push_back(Object);
    const std::vector<std::string> Names = Describe(Level.Draw(), Level.SpriteTexture);
    EXPECT_EQ(std::ranges::count(Names, "S130"), 0);
    EXPECT_EQ(std::ranges::count(Names, "S140"), 1) << "a visible newcomer shows at once";
    EXPECT_EQ(Level.State.FadeValues[3], 0);
}

// With a split distance the local craft is drawn three times: in its place
// and beside it on both sides, the copies of its own sprites half see-through.
TEST(WorldDrawing, ASplitCraftIsDrawnThreeTimes)
{
    FSmallLevel Level;
    Level.State.Level.PlacedObjects[0].GafPath = "craft.gaf";
    Level.State.Scene.GafIndexByPath["craft.gaf"] = 0;
    FLevelPlayer& Local = Level.State.Local();
    Local.Motion->Direction = 3;
    Local.State.SplitDistance = 30.0f;
    Local.State.SplitChange = 10.0f;
    const std::vector<FRecordedDraw>& Draws = Level.Draw();
    std::vector<std::pair<float, float>> Craft;
    for (const FRecordedDraw& Draw : Draws)
    {
        // Only the craft's body clears the stencil around its draw.
        if (Draw.Texture == Level.SpriteTexture && Draw.Stencil == EStencilMode::Unmark)
        {
            EXPECT_EQ(Draw.Alpha, Draw.X == 100 ? 1.0f : 0.5f) << Draw.X;
            Craft.emplace_back(Draw.X, Draw.Y);
        }
    }
    EXPECT_EQ(Local.State.SplitDistance, 40.0f) << "the distance changed by its step";
    const FVector2 Right = DirectionVector(3 + 6, 40.0f);
    const FVector2 Left = DirectionVector(3 - 6, 40.0f);
    ASSERT_EQ(Craft.size(), 3u);
    EXPECT_EQ(Craft[0], std::make_pair(100.0f, 40.0f));
    EXPECT_FLOAT_EQ(Craft[1].first, 100.0f + Right.X);
    EXPECT_FLOAT_EQ(Craft[1].second, 40.0f + Right.Y);
    EXPECT_FLOAT_EQ(Craft[2].first, 100.0f + Left.X);
    EXPECT_FLOAT_EQ(Craft[2].second, 40.0f + Left.Y);
}

// A frame may carry its own size for each axis and a colour of its own:
// the sprite is drawn scaled by them, its offsets too, and tinted.
TEST(WorldDrawing, AFramesOwnScaleAndColourAreDrawn)
{
    FSmallLevel Level;
    std::vector<FSceneSprite>& Sprites = Level.State.Scene.Sprites;
    FGafFrame& Wide = Sprites[3].Frame;
    Wide.OffsetX = -3;
    Wide.OffsetY = -3;
    Wide.EventFlags = 0x140;
    Wide.EventValue = 250;
    Sprites[3].Scale = 2.0f;
    FGafFrame& Tinted = Sprites[4].Frame;
    Tinted.EventFlags = 0x4;
    Tinted.EventValue = 0x804020;
    Sprites[4].Diffuse = 0x808080;
    const std::vector<FRecordedDraw>& Draws = Level.Draw();
    const auto Find = [&](float X, float Y)
    {
        return std::ranges::find_if(Draws, [&](const FRecordedDraw& Draw)
                                    { return Draw.Texture == Level.SpriteTexture && Draw.X == X && Draw.Y == Y; });
    };
    // 2 * 250 % = 5 across, the sprite's own 2 down; offsets -15 and -6.
    const auto WideDraw = Find(130 - 15, 10 - 6);
    ASSERT_NE(WideDraw, Draws.end());
    EXPECT_FLOAT_EQ(WideDraw->ScaleX, 5.0f);
    EXPECT_FLOAT_EQ(WideDraw->ScaleY, 2.0f);
    EXPECT_EQ(WideDraw->Diffuse, 0xFFFFFFu);
    const auto TintedDraw = Find(140, 40);
    ASSERT_NE(TintedDraw, Draws.end());
    EXPECT_EQ(TintedDraw->Diffuse, 0x402010u);
    EXPECT_FLOAT_EQ(TintedDraw->ScaleX, 1.0f);
}

TEST(WorldDrawing, DepthKeysAndGrey)
{
    EXPECT_EQ(MakeDepthKey(40, false, false, true), 1u);
    EXPECT_EQ(MakeDepthKey(100, false, false, true), 36u * 4 + 1);
    EXPECT_EQ(MakeDepthKey(40, true, false, false), 161u);
    EXPECT_EQ(MakeDepthKey(40, false, true, false), 163u);
    EXPECT_EQ(RoundHalfUp(2.5f), 3);
    EXPECT_EQ(GreyColour(0.5f), 0x7F7F7Fu);
    EXPECT_EQ(GreyColour(2.0f), 0xFFFFFFu);
    EXPECT_EQ(GreyColour(-1.0f), 0u);
}
