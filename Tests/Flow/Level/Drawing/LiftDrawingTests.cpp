// The lift and the gate of the first synthetic level stay in the level, and
// on screen, while the enemies chase a craft that flies past them: the
// heli that follows it bumps into the lift.

#include "../Frame/LevelLoopFixture.h"

#include "Game/Mechanisms/LiftGate.h"

#include <algorithm>

namespace
{
struct FDoorTextures
{
    uint32_t Lift = NoTexture;
    uint32_t Gate = NoTexture;
};

FDoorTextures DoorTextures(const FLevelState& State)
{
    FDoorTextures Textures;
    for (const FLiftGate& Door : State.Lifts)
    {
        const FPlacedObject& Placed = State.Level.PlacedObjects[Door.PlacedIndex];
        const uint32_t Texture = State.Scene.Sheets[State.Scene.FindGaf(Placed.GafPath).value()].Texture;
        (Door.bLift ? Textures.Lift : Textures.Gate) = Texture;
    }
    return Textures;
}

size_t CountDraws(const FRecordedFrame& Frame, uint32_t Texture)
{
    return static_cast<size_t>(std::count_if(Frame.Draws.begin(), Frame.Draws.end(),
                                             [Texture](const FRecordedDraw& Draw) { return Draw.Texture == Texture; }));
}

bool IsRemoved(const FLevelState& State, const FLiftGate& Door)
{
    return State.Level.PlacedObjects[Door.PlacedIndex].bRemoved;
}

TEST(LiftDrawing, FlyingPastTheLiftUnderFireLeavesItDrawnEveryFrame)
{
    LevelTest::FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    const FDoorTextures Textures = DoorTextures(State);
    ASSERT_NE(Textures.Lift, NoTexture);
    // Down beside the lift (at 640, 860) to the level's bottom and back up,
    // with the jeep, the heli and the tank after the craft.
    FMotionState& Motion = *State.Local().Motion;
    for (int32_t Step = 0; Step < 400; ++Step)
    {
        const float Y = Step < 200 ? 600.0f + float(Step) * 2.0f : 1000.0f - float(Step - 200) * 2.0f;
        Motion.Position = Motion.PrevPosition = {740.0f, Y};
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        Motion.Inertia = {};
        ASSERT_EQ(Run.Frame(), std::nullopt) << "step " << Step;
        ASSERT_EQ(CountDraws(Run.LastFrame(), Textures.Lift), 1u) << "step " << Step;
    }
    for (const FLiftGate& Door : State.Lifts)
    {
        EXPECT_FALSE(IsRemoved(State, Door)) << (Door.bLift ? "lift" : "gate");
    }
}

TEST(LiftDrawing, AHitLeavesTheLiftAndTheGateStanding)
{
    LevelTest::FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    const FDoorTextures Textures = DoorTextures(State);
    ASSERT_EQ(State.Lifts.size(), 2u);
    for (FObject& Object : State.Objects)
    {
        if (std::any_of(State.Lifts.begin(), State.Lifts.end(),
                        [&](const FLiftGate& Door) { return Door.PlacedIndex == Object.PlacedIndex; }))
        {
            Object.ApplyDamage(1000.0f);
        }
    }
    ASSERT_EQ(Run.Frame(), std::nullopt);
    for (const FLiftGate& Door : State.Lifts)
    {
        EXPECT_FALSE(IsRemoved(State, Door)) << (Door.bLift ? "lift" : "gate");
    }
    EXPECT_EQ(CountDraws(Run.LastFrame(), Textures.Lift), 1u);
    EXPECT_EQ(CountDraws(Run.LastFrame(), Textures.Gate), 1u);
}
} // namespace
