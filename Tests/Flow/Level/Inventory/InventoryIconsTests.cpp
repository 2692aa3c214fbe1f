// The icons of the inventory page's rows on a small hand-made panel and
// scene: which picture each kind of row shows, and how the screen's time
// runs their animations on.

#include "Flow/Level/Inventory/InventoryIcons.h"
#include "FrontEnd/Hud/Panel.h"
#include "Render/Renderer.h"
#include "Render/Scene/LevelScene.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
std::vector<FBitmap> Squares(uint32_t Count)
{
    std::vector<FBitmap> Bitmaps(Count);
    for (FBitmap& Bitmap : Bitmaps)
    {
        Bitmap.Width = 8;
        Bitmap.Height = 8;
        Bitmap.Pixels.assign(64, 0x7FFF);
    }
    return Bitmaps;
}

FSceneSprite ItemSprite(uint64_t PlacedIndex, uint32_t Bitmap, bool bShadow)
{
    FSceneSprite Sprite;
    Sprite.PlacedIndex = PlacedIndex;
    Sprite.Frame.Bitmap = Bitmap;
    Sprite.Frame.OffsetX = -4;
    Sprite.Frame.OffsetY = -2;
    Sprite.bShadow = bShadow;
    return Sprite;
}

// Weapon slot 3 and items 5 and 7 show pictures; item 5 has only its
// sprites (shadow first), item 7 an animation of its own.
struct FIconScene
{
    FRenderer Renderer;
    FPanel Panel;
    FSpriteSheet IconSheet;
    FLevelScene Scene;
    std::vector<FSceneAnimator> Animators;
    FInventoryIcons Icons;

    FIconScene()
    {
        Renderer.StartRecording();
        FPanelSlot& Slot = Panel.IconSlots[2];
        Slot.Sheet = EPanelSheet::Icons;
        Slot.Animation = Fixture::SimpleAnimation("icon", {1, 2});
        Slot.State = FAnimationState(Slot.Animation);
        IconSheet = Renderer.CreateSpriteSheet(Squares(2));
        Scene.Sheets.push_back(Renderer.CreateSpriteSheet(Squares(4)));
        Scene.Animations.push_back({Fixture::SimpleAnimation("spin", {3, 4})});
        Scene.Sprites = {ItemSprite(5, 2, true), ItemSprite(5, 1, false), ItemSprite(7, 2, false)};
        FSceneAnimator& Animator = Animators.emplace_back();
        Animator.PlacedIndex = 7;
        Animator.State = FAnimationState(Scene.Animations[0][0]);
        Icons = {&Panel, &IconSheet, &Scene, &Animators};
    }

    static FPage Page()
    {
        FPage Page;
        const std::tuple<EPageRowKind, uint64_t> Rows[] = {
            {EPageRowKind::Text, 3}, {EPageRowKind::Weapon, 3}, {EPageRowKind::Item, 5},   {EPageRowKind::Item, 7},
            {EPageRowKind::Item, 9}, {EPageRowKind::Weapon, 0}, {EPageRowKind::Weapon, 10}};
        int32_t Y = 0;
        for (const auto& [Kind, Index] : Rows)
        {
            Page.Rows.push_back({Kind, Index, "", Y += 40, true});
        }
        return Page;
    }

    // Each row's icon at x 100 and the row's y; (texture, frame, x, y) of
    // every draw.
    std::vector<std::tuple<uint32_t, uint64_t, float, float>> Draw()
    {
        Renderer.BeginFrame(640);
        for (const FPageRow& Row : Page().Rows)
        {
            DrawInventoryIcon(Renderer, Icons, Row, 100, float(Row.Y));
        }
        Renderer.EndFrame();
        std::vector<std::tuple<uint32_t, uint64_t, float, float>> Draws;
        for (const FRecordedDraw& Draw : Renderer.GetRecordedFrames().back().Draws)
        {
            Draws.emplace_back(Draw.Texture, Draw.Frame, Draw.X, Draw.Y);
        }
        return Draws;
    }
};

TEST(InventoryIcons, EachRowShowsItsWeaponIconItsItemsAnimationOrItsItemsBody)
{
    FIconScene Icons;
    const uint32_t IconTexture = Icons.IconSheet.Texture;
    const uint32_t ItemTexture = Icons.Scene.Sheets[0].Texture;
    using FDraw = std::tuple<uint32_t, uint64_t, float, float>;
    // Weapon 3 at frame 1, item 5's body (not its shadow), item 7's
    // animation at frame 1 (bitmap 3) rather than its sprite; nothing for a
    // text row, an item without pictures or slots outside 1..9.
    EXPECT_EQ(Icons.Draw(),
              (std::vector<FDraw>{{IconTexture, 0, 100, 80}, {ItemTexture, 0, 96, 118}, {ItemTexture, 2, 100, 160}}));

    // A slice of 14 ms moves both animations to their second frames; a page
    // without their rows leaves them alone.
    AdvanceInventoryIcons(Icons.Icons, FPage{}, 14);
    EXPECT_EQ(Icons.Panel.IconSlots[2].State.Frame, 1u);
    EXPECT_EQ(Icons.Animators[0].State.Frame, 1u);
    AdvanceInventoryIcons(Icons.Icons, FIconScene::Page(), 14);
    EXPECT_EQ(Icons.Draw(),
              (std::vector<FDraw>{{IconTexture, 1, 100, 80}, {ItemTexture, 0, 96, 118}, {ItemTexture, 3, 100, 160}}));
}

TEST(InventoryIcons, AFinishedAnimationShowsNothingAndNoPanelNoWeaponIcon)
{
    FIconScene Icons;
    Icons.Animators[0].State.bFinished = true;
    Icons.Panel.IconSlots[2].State.Frame = 3;
    const uint32_t ItemTexture = Icons.Scene.Sheets[0].Texture;
    using FDraw = std::tuple<uint32_t, uint64_t, float, float>;
    EXPECT_EQ(Icons.Draw(), (std::vector<FDraw>{{ItemTexture, 0, 96, 118}})) << "weapon frame past the animation";

    Icons.Panel.IconSlots[2].State.Frame = 1;
    Icons.Icons.Panel = nullptr;
    AdvanceInventoryIcons(Icons.Icons, FIconScene::Page(), 14);
    EXPECT_EQ(Icons.Draw(), (std::vector<FDraw>{{ItemTexture, 0, 96, 118}}));
    EXPECT_EQ(Icons.Panel.IconSlots[2].State.Frame, 1u) << "without a panel nothing is advanced";
}
} // namespace
