#pragma once

// Bodies and levels for motion tests: the player craft and the crate of the
// built-in movement self-checks, an open level without terrain, and a level
// loaded from the level builder.

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Support/LevelBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace Fixture
{
// A level record that only has an extent: bodies move freely inside it.
inline FLevel OpenLevel(uint32_t Width = 4096, uint32_t Height = 4096)
{
    FLevel Level;
    Level.Width = Width;
    Level.Height = Height;
    return Level;
}

// The craft of the movement self-check: forward thrust up to 45, weight 15.
inline FMotionProperties CraftProperties()
{
    FMotionProperties Props;
    Props.ThrustInitial = 0.0f;
    Props.ThrustMin = -10.0f;
    Props.ThrustMax = 45.0f;
    Props.Weight = 15.0f;
    Props.AccelerationStep = 1.0f;
    Props.DecelerationStep = 0.5f;
    Props.SpeedMax = 45.0f;
    Props.Elasticity = 1.0f;
    Props.Grip = 1.0f;
    Props.FrictionFactor = {0.972f, 0.972f};
    Props.FrictionThreshold = {0.01f, 0.01f};
    Props.TurnTimeout = 18;
    Props.bUseInertia = 1;
    Props.Radius = 20.0f;
    return Props;
}

// A state at rest at a level-pixel position.
inline FMotionState StateAt(FVector2 Screen, int32_t Direction = 0)
{
    FMotionState State;
    State.Position = Screen;
    State.PrevPosition = Screen;
    State.WorldPosition = ScreenToWorld(Screen);
    State.Direction = Direction;
    return State;
}

// A state at rest at a ground-plane position.
inline FMotionState StateAtWorld(FVector2 World, int32_t Direction = 0)
{
    FMotionState State = StateAt(WorldToScreen(World), Direction);
    State.WorldPosition = World;
    return State;
}

// The crate of the object-collision self-check: weight 4, radius 10.
inline FObject Crate(FVector2 Screen, float Friction, uint64_t PlacedIndex = 0)
{
    FObject Crate;
    Crate.PlacedIndex = PlacedIndex;
    Crate.Props.Weight = 4.0f;
    Crate.Props.Elasticity = 1.0f;
    Crate.Props.Grip = 1.0f;
    Crate.Props.FrictionFactor = {Friction, Friction};
    Crate.Props.Radius = 10.0f;
    Crate.Motion = StateAt(Screen);
    return Crate;
}

inline FLevel LoadBuiltLevel(const FLevelBuilder& Builder)
{
    const FResourceArchive Archive = Builder.Open();
    auto Level = LoadLevel(Archive, Builder.LevelPath());
    EXPECT_TRUE(Level.has_value()) << (Level ? std::string() : Level.error());
    return Level ? std::move(*Level) : FLevel{};
}

inline FTerrainCollision BuildCollision(const FLevel& Level)
{
    auto Collision = BuildTerrainCollision(Level);
    EXPECT_TRUE(Collision.has_value()) << (Collision ? std::string() : Collision.error());
    return Collision ? std::move(*Collision) : FTerrainCollision{};
}
} // namespace Fixture
