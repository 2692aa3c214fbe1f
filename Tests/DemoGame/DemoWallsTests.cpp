// The demo levels' walls, pillars and gates stop what flies or drives at
// them: the wall between the two halls, the shut gate in its gap, and
// nothing placed in a level stands inside terrain.

#include "Core/Directions.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace
{
constexpr FControlCommand Forward{0, 1, 0.0f, {}};
constexpr uint32_t StepMs = 14;
// Long enough to cross either hall at full speed.
constexpr int32_t Steps = 400;
// Screen directions: straight down, down the diamond edges, and up.
constexpr int32_t Down = 3;
constexpr int32_t DownLeft = 1;
constexpr int32_t DownRight = 5;
constexpr int32_t Up = 15;
// How far from the wall's middle a flight starts, in level pixels.
constexpr float RunUp = 150.0f;

const FResourceArchive& DemoArchive()
{
    static const FResourceArchive Archive = []
    {
        FResourceArchive Opened;
        Opened.Open(DemoGameFolder() / DemoGame::DataArchiveFile);
        return Opened;
    }();
    return Archive;
}

struct FBody
{
    FMotionState Motion;
    FMotionProperties Props;
};

struct FDemoLevel
{
    FLevel Level;
    FTerrainCollision Terrain;
    std::vector<FObject> Objects;
    // The gate in the middle of the wall between the halls.
    FVector2 Gate;

    explicit FDemoLevel(std::string_view Path)
    {
        auto Loaded = LoadLevel(DemoArchive(), Path);
        if (!Loaded)
        {
            ADD_FAILURE() << Loaded.error();
            return;
        }
        Level = std::move(*Loaded);
        auto Built = BuildTerrainCollision(Level);
        if (!Built)
        {
            ADD_FAILURE() << Built.error();
            return;
        }
        Terrain = std::move(*Built);
        Objects = BuildAllObjects(Level);
        const auto Found = std::ranges::find_if(Level.PlacedObjects,
                                                [](const FPlacedObject& Placed) { return Placed.SubType == "gate"; });
        if (Found == Level.PlacedObjects.end())
        {
            ADD_FAILURE() << Path << " has no gate";
            return;
        }
        Gate = {Found->X, Found->Y};
    }

    FBody Craft() const
    {
        const FPlacedObject& Player = Level.PlacedObjects[FindPlayerStart(Level).value_or(0)];
        const auto Props = ParsePlacedMotionProperties(Player);
        EXPECT_TRUE(Props.has_value());
        return {MakeMotionState(Player, Props.value_or(FMotionProperties{})), Props.value_or(FMotionProperties{})};
    }

    FObject& Enemy(std::string_view SubType)
    {
        const auto Found = std::ranges::find_if(Objects, [&](const FObject& Object)
                                                { return Level.PlacedObjects[Object.PlacedIndex].SubType == SubType; });
        EXPECT_NE(Found, Objects.end()) << SubType;
        return *Found;
    }

    // The highest and lowest level-pixel y of a body flown from rest at
    // Start in Direction with Forward held; Mover is the body when it is
    // one of the level's objects, put back where it stood afterwards.
    std::pair<float, float> Fly(FBody Body, FVector2 Start, int32_t Direction, std::span<FObject> Others,
                                FObject* Mover = nullptr) const
    {
        const FMotionState Before = Mover ? Mover->Motion : Body.Motion;
        FMotionState& Motion = Mover ? Mover->Motion : Body.Motion;
        Motion.Position = Start;
        Motion.PrevPosition = Start;
        Motion.WorldPosition = ScreenToWorld(Start);
        Motion.Inertia = {};
        Motion.Direction = Direction;
        Motion.Heading = 2 * Direction + 1;
        Motion.TargetHeading = Motion.Heading;
        float Highest = Start.Y;
        float Lowest = Start.Y;
        for (int32_t Step = 0; Step < Steps; ++Step)
        {
            StepMotion(Motion, Body.Props, Forward, StepMs, Terrain, Level, Others, Mover, nullptr);
            Highest = std::min(Highest, Motion.Position.Y);
            Lowest = std::max(Lowest, Motion.Position.Y);
        }
        Motion = Before;
        return {Highest, Lowest};
    }
};

// The clearance of a ground-plane point from a shape: every shape is a
// segment or a square along the axes.
float Clearance(const FTerrainShape& Shape, FVector2 Point)
{
    const FTerrainBounds Box = ShapeBounds(Shape);
    const float X = std::max({Box.MinX - Point.X, 0.0f, Point.X - Box.MaxX});
    const float Y = std::max({Box.MinY - Point.Y, 0.0f, Point.Y - Box.MaxY});
    return std::hypot(X, Y);
}

// Across the whole level, nothing sees or passes through the wall between
// the halls but through its gap: the line-of-sight probe (a radius-1 circle
// swept across, water skipped) meets terrain everywhere else.
TEST(DemoWalls, TheWallBetweenTheHallsIsTerrainExceptForItsGap)
{
    for (const DemoGame::FCampaignLevel& Campaign : DemoGame::CampaignLevels)
    {
        SCOPED_TRACE(DemoGame::LevelPath(Campaign));
        const FDemoLevel Demo(DemoGame::LevelPath(Campaign));
        const auto Across = [&](float X)
        {
            const FVector2 Above = ScreenToWorld({X, Demo.Gate.Y - RunUp});
            const FVector2 Below = ScreenToWorld({X, Demo.Gate.Y + RunUp});
            return FindTerrainContact(Demo.Terrain, {Above.X, Above.Y, 1.0f}, {Below.X, Below.Y, 1.0f}, 1);
        };
        EXPECT_FALSE(Across(Demo.Gate.X).has_value()) << "the gap is open";
        std::vector<float> Open;
        for (float X = 32.0f; X < static_cast<float>(Demo.Level.Width) - 32.0f; X += 16.0f)
        {
            if (std::abs(X - Demo.Gate.X) > 96.0f && !Across(X).has_value())
            {
                Open.push_back(X);
            }
        }
        EXPECT_TRUE(Open.empty()) << "open at x " << testing::PrintToString(Open);
    }
}

// The craft, held at full speed at the wall from above, stays above its
// middle wherever it meets it; so does a jeep driven at it from below.
TEST(DemoWalls, ACraftOrAJeepDrivenAtTheWallIsStopped)
{
    FDemoLevel Demo(DemoGame::LevelPath(DemoGame::CampaignLevels[0]));
    const FBody Craft = Demo.Craft();
    for (const float X : {200.0f, 420.0f, 900.0f, 1100.0f})
    {
        for (const int32_t Direction : {DownLeft, Down, DownRight})
        {
            const auto [Highest, Lowest] = Demo.Fly(Craft, {X, Demo.Gate.Y - RunUp}, Direction, Demo.Objects);
            EXPECT_LT(Lowest, Demo.Gate.Y) << "craft at x " << X << " heading " << Direction;
        }
    }
    // Where no other enemy and no pillar stands in its way.
    FObject& Jeep = Demo.Enemy("jeep");
    for (const float X : {450.0f, 1150.0f})
    {
        const auto [Highest, Lowest] =
            Demo.Fly({Jeep.Motion, Jeep.Props}, {X, Demo.Gate.Y + RunUp}, Up, Demo.Objects, &Jeep);
        EXPECT_GT(Highest, Demo.Gate.Y) << "jeep at x " << X;
    }
}

// The shut gate closes the gap for the craft from above and for a jeep from
// below; without it the craft flies through.
TEST(DemoWalls, TheShutGateClosesTheGap)
{
    FDemoLevel Demo(DemoGame::LevelPath(DemoGame::CampaignLevels[0]));
    const FBody Craft = Demo.Craft();
    for (const int32_t Direction : {DownLeft, Down, DownRight})
    {
        const auto [Highest, Lowest] = Demo.Fly(Craft, {Demo.Gate.X, Demo.Gate.Y - RunUp}, Direction, Demo.Objects);
        EXPECT_LT(Lowest, Demo.Gate.Y) << "heading " << Direction;
    }
    FObject& Jeep = Demo.Enemy("jeep");
    const auto [Highest, Lowest] =
        Demo.Fly({Jeep.Motion, Jeep.Props}, {Demo.Gate.X, Demo.Gate.Y + RunUp}, Up, Demo.Objects, &Jeep);
    EXPECT_GT(Highest, Demo.Gate.Y);

    std::vector<FObject> WithoutGate;
    std::ranges::copy_if(Demo.Objects, std::back_inserter(WithoutGate),
                         [&](const FObject& Object)
                         { return Demo.Level.PlacedObjects[Object.PlacedIndex].SubType != "gate"; });
    const auto [OpenHighest, OpenLowest] = Demo.Fly(Craft, {Demo.Gate.X, Demo.Gate.Y - RunUp}, Down, WithoutGate);
    EXPECT_GT(OpenLowest, Demo.Gate.Y + 64.0f) << "the open gap lets the craft through";
}

// Every placed object with a box stands clear of the terrain by its box, so
// nothing starts stuck in a wall, a pillar or the pool.
TEST(DemoWalls, EveryObjectStandsClearOfTheTerrain)
{
    std::vector<std::string> Paths;
    for (const DemoGame::FCampaignLevel& Campaign : DemoGame::CampaignLevels)
    {
        Paths.push_back(DemoGame::LevelPath(Campaign));
    }
    Paths.push_back(DemoGame::LevelPath(DemoGame::DemoLevelZone, DemoGame::DemoLevelFile));
    Paths.push_back(DemoGame::LevelPath(DemoGame::TourLevelZone, DemoGame::TourLevelFile));
    for (const std::string& Path : Paths)
    {
        const FDemoLevel Demo(Path);
        for (const FPlacedObject& Placed : Demo.Level.PlacedObjects)
        {
            const FVector2 Point = ScreenToWorld({Placed.X, Placed.Y});
            for (const FTerrainShape& Shape : Demo.Terrain.Shapes)
            {
                ASSERT_GE(Clearance(Shape, Point), static_cast<float>(Placed.BoundingBoxSize))
                    << Path << ": " << Placed.ClassName << " at " << Placed.X << ", " << Placed.Y;
            }
        }
    }
}
} // namespace
