// A craft that the network moves is shown where the glide between its last
// two received positions stands, not where the last message put it.

#include "LevelLoopFixture.h"

#include "Flow/Level/Coop/CoopCraftExchange.h"

#include <cmath>

using LevelTest::FLoopRun;

TEST(SmoothedCraft, ItsSpritesAndRingsStandOnTheGlide)
{
    FLoopRun Run(0, [](FRunLevelInput& Input) { Input.SetUp.Cheats.bCoopDummy = true; });
    ASSERT_TRUE(Run.Loop);
    // The first frame gives the second craft its sprites.
    EXPECT_FALSE(Run.Frame());
    FLevelState& State = Run.State();
    const FLevelPlayer& Partner = State.Players.at(1);
    const uint64_t Index = *Partner.PlacedIndex;
    const FVector2 Last = Partner.Motion->Position;
    // Its last message moved it 80 pixels right; the glide has just begun.
    State.Coop.Smoothing[Index] = {{Last.X - 80.0f, Last.Y}, Last, CoopClockMs(), 250};
    EXPECT_FALSE(Run.Frame());

    const FPlacedObject& Placed = State.Level.PlacedObjects[Index];
    const FVector2 Shown = GetSmoothedPosition(State.Coop.Smoothing.at(Index), CoopClockMs());
    ASSERT_GT(Placed.X - Shown.X, 60.0f);
    size_t Sprites = 0;
    for (const FSceneSprite& Sprite : Run.View().DrawList)
    {
        if (Sprite.PlacedIndex == Index)
        {
            EXPECT_NEAR(Sprite.X, std::round(Placed.X) + Shown.X - Placed.X, 0.01f);
            ++Sprites;
        }
    }
    EXPECT_GT(Sprites, 0u);

    const uint32_t Ring = Run.View().Sheets.Ring->Texture;
    std::vector<float> RingX;
    for (const FRecordedDraw& Draw : Run.LastFrame().Draws)
    {
        if (Draw.Texture == Ring)
        {
            RingX.push_back(Draw.X);
        }
    }
    ASSERT_EQ(RingX.size(), 4u);
    const float CameraX = float(std::floor(State.CameraX));
    EXPECT_NEAR(RingX[2], Shown.X - CameraX - 36.0f, 0.01f);
    EXPECT_NEAR(RingX[3], Shown.X - CameraX - 36.0f, 0.01f);
}
