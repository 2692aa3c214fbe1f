/*
 * Checks FBodyGrid, a spatial index of object bodies that StepMotion can take in place of the
 * whole object vector. A randomized test steps identical copies of crowded worlds both ways and
 * demands bit-identical bodies, hits and player contacts. The grid must learn of every body moved
 * outside its own motion step through Update. Two further tests check that Near returns every body
 * that can touch a query circle, and that its answers stay small for spread-out bodies. They also
 * check that Near returns no value when the query circle is too large or not finite.
 */
#include "Core/Directions.h"
#include "Game/Motion/BodyGrid.h"
#include "Game/Physics/Motion.h"
#include "Game/Physics/MotionContacts.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Support/World/MotionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Used for non-finite positions and radii.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Storing the bits makes NaN equal to itself and tells -0 apart from 0.
void AddBits(std::vector<uint32_t>& Bits, float Value)
{
    Bits.push_back(std::bit_cast<uint32_t>(Value));
}

void AddBits(std::vector<uint32_t>& Bits, FVector2 Value)
{
    AddBits(Bits, Value.X);
    AddBits(Bits, Value.Y);
}

// Everything a motion step may write to a body, floats by their bits so that
// a NaN equals itself.
std::vector<uint32_t> Fingerprint(const FObject& Object)
{
    const FMotionState& Motion = Object.Motion;
    std::vector<uint32_t> Bits;
    for (const FVector2 Vector : {Motion.Position, Motion.PrevPosition, Motion.WorldPosition, Motion.Inertia})
    {
        AddBits(Bits, Vector);
    }
    AddBits(Bits, Motion.Thrust);
    AddBits(Bits, Motion.InertiaSpeed);
    Bits.insert(Bits.end(), {static_cast<uint32_t>(Motion.Direction), static_cast<uint32_t>(Motion.Heading),
                             static_cast<uint32_t>(Motion.TargetHeading), static_cast<uint32_t>(Motion.TurnCountdown),
                             Motion.bInertiaActive, Motion.Contact.has_value(), Motion.ThrustTimer});
    AddBits(Bits, Motion.Contact.value_or(FVector2{}));
    AddBits(Bits, Object.Energy);
    AddBits(Bits, Object.Shield);
    Bits.insert(Bits.end(), {Object.bHit, Object.bInactive});
    // Mine state is counted only when present. Contact records whether it has a value separately
    // from its position.
    if (Object.Mine)
    {
        Bits.insert(Bits.end(), {Object.Mine->bTriggered, Object.Mine->EnemyTouches, Object.Mine->OtherTouches});
    }
    return Bits;
}

struct FRandomWorld
{
    FLevel Level;
    std::vector<FObject> Objects;
};

// Picks one listed value uniformly; a value listed twice, like 20.0f, comes up more often.
float Pick(std::mt19937& Random, std::initializer_list<float> Values)
{
    return *(Values.begin() + std::uniform_int_distribution<size_t>(0, Values.size() - 1)(Random));
}

// Crowded bodies of every kind of radius and position a level may hold:
// clusters and exact duplicates for ties, bodies outside the level, and
// radii and positions that are not finite.
FRandomWorld MakeRandomWorld(std::mt19937& Random)
{
    FRandomWorld World;
    std::uniform_int_distribution<uint32_t> Extent(0, 2048);
    // Each side is 0 to 2048, so empty levels occur too.
    World.Level = Fixture::OpenLevel(Extent(Random), Extent(Random));
    const size_t Count = std::uniform_int_distribution<size_t>(0, 150)(Random);
    World.Level.PlacedObjects.resize(Count);
    std::uniform_real_distribution<float> Unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> Speed(-30.0f, 30.0f);
    std::vector<FVector2> Clusters;
    for (int Cluster = 0; Cluster < 4; ++Cluster)
    {
        // Cluster centres reach 100 past every edge, so bodies can lie outside the level.
        const FVector2 Screen{Unit(Random) * (World.Level.Width + 200.0f) - 100.0f,
                              Unit(Random) * (World.Level.Height + 200.0f) - 100.0f};
        Clusters.push_back(ScreenToWorld(Screen));
    }
    for (size_t Index = 0; Index < Count; ++Index)
    {
        // Class names are single characters from a set of four, so many objects share a class.
        World.Level.PlacedObjects[Index].ClassName = std::string(1, "aAbc"[Random() % 4]);
        FObject Object;
        // One object in eight gets a placed index past the end of PlacedObjects.
        Object.PlacedIndex = Random() % 8 == 0 ? Count + 5 : Index;
        Object.Props = Fixture::CraftProperties();
        Object.Props.Radius = Pick(Random, {10.0f, 20.0f, 35.0f, 2.0f, 0.0f, -5.0f, NaN, 300.0f, Inf, 20.0f});
        Object.Props.Weight = Pick(Random, {15.0f, 4.0f, 0.0f, 60.0f});
        Object.Props.FrictionFactor[0] = Pick(Random, {0.972f, 0.9f, 0.0f, 1.0f});
        Object.Props.bHeavy = Random() % 5 == 0;
        const FVector2 Near = Clusters[Random() % Clusters.size()];
        FVector2 World2{Near.X + (Unit(Random) - 0.5f) * 300.0f, Near.Y + (Unit(Random) - 0.5f) * 300.0f};
        if (Index > 0 && Random() % 10 == 0)
        {
            // One in ten copies an earlier body's exact position, which creates ties.
            World2 = World.Objects[Random() % Index].Motion.WorldPosition;
        }
        if (Random() % 30 == 0)
        {
            // One in thirty gets an X that is NaN, infinite or huge.
            World2.X = Pick(Random, {NaN, Inf, -Inf, 1e30f});
        }
        Object.Motion = Fixture::StateAtWorld(World2, static_cast<int32_t>(Random() % 24));
        Object.Motion.Inertia = {Speed(Random), Speed(Random)};
        Object.Motion.Thrust = Speed(Random);
        Object.Motion.bTouchAndDestroy = Random() % 20 == 0;
        Object.bInactive = Random() % 10 == 0;
        Object.bIgnoreSameClass = Random() % 4 == 0;
        Object.bIndestructible = Random() % 3 == 0;
        Object.bPlayerDirectFireOnly = Random() % 6 == 0;
        Object.Energy = Pick(Random, {100.0f, 5.0f, 0.5f});
        Object.Shield = Pick(Random, {0.0f, 3.0f});
        if (Random() % 15 == 0)
        {
            Object.Mine.emplace();
        }
        World.Objects.push_back(std::move(Object));
    }
    return World;
}

FControlCommand RandomCommand(std::mt19937& Random)
{
    FControlCommand Command;
    // Turn and Thrust are 0 to 2; Strafe is usually 0.
    Command.Turn = static_cast<uint8_t>(Random() % 3);
    Command.Thrust = static_cast<uint8_t>(Random() % 3);
    Command.Strafe = Pick(Random, {0.0f, 0.0f, 2.0f, -2.0f});
    return Command;
}

// Gives the index within its own vector, or size() for no hit, so hits in the two copies can be
// compared.
size_t IndexOf(const FObject* Hit, const std::vector<FObject>& Objects)
{
    return Hit == nullptr ? Objects.size() : static_cast<size_t>(Hit - Objects.data());
}

// Every body is compared, not only the one stepped.
void ExpectSameBodies(const std::vector<FObject>& Scanned, const std::vector<FObject>& Gridded, int Seed)
{
    for (size_t Index = 0; Index < Scanned.size(); ++Index)
    {
        ASSERT_EQ(Fingerprint(Scanned[Index]), Fingerprint(Gridded[Index])) << "seed " << Seed << " body " << Index;
    }
}

// The same bodies stepped twice, once looking at every object and once
// through a grid kept up to date: every hit, every body and every player
// contact must come out the same, ties included.
TEST(BodyGrid, StepsThroughTheGridMatchTheFullScan)
{
    const FTerrainCollision Terrain;
    uint64_t ObjectHits = 0;
    uint64_t PlayerTouches = 0;
    for (int Seed = 0; Seed < 80; ++Seed)
    {
        std::mt19937 Random(static_cast<uint32_t>(Seed));
        FRandomWorld World = MakeRandomWorld(Random);
        // Scanned is a copy; Gridded is the same vector the grid is built over.
        std::vector<FObject> Scanned = World.Objects;
        std::vector<FObject>& Gridded = World.Objects;
        // Fine cells put many cell borders within reach of every search.
        FBodyGrid Bodies(Gridded, World.Level, Seed % 2 == 0 ? FBodyGrid::DefaultCellSize : 3.0);
        FMotionState ScannedCraft = Fixture::StateAt({World.Level.Width * 0.5f, World.Level.Height * 0.5f});
        FMotionState GriddedCraft = ScannedCraft;
        const FMotionProperties CraftProps = Fixture::CraftProperties();
        for (int Round = 0; Round < 8; ++Round)
        {
            for (size_t Index = 0; Index < Gridded.size(); ++Index)
            {
                const FControlCommand Command = RandomCommand(Random);
                const uint32_t ElapsedMs = 1 + Random() % 30;
                FPlayerContact Player;
                // The player sits 15 to the right of a random body, so touches are common.
                const FVector2 Near = Gridded[Random() % Gridded.size()].Motion.WorldPosition;
                Player.X = Near.X + 15.0f;
                Player.Y = Near.Y;
                Player.Radius = 20.0f;
                Player.bTouchAndDestroy = Random() % 10 == 0;
                const bool bWithPlayer = Random() % 3 == 0;
                // Separate copies, because StepMotion writes bTouched and Damage into the contact.
                FPlayerContact GriddedPlayer = Player;
                const FObject* ScannedHit =
                    StepMotion(Scanned[Index].Motion, Scanned[Index].Props, Command, ElapsedMs, Terrain, World.Level,
                               Scanned, &Scanned[Index], bWithPlayer ? &Player : nullptr);
                const FObject* GriddedHit =
                    StepMotion(Gridded[Index].Motion, Gridded[Index].Props, Command, ElapsedMs, Terrain, World.Level,
                               Bodies, &Gridded[Index], bWithPlayer ? &GriddedPlayer : nullptr);
                ASSERT_EQ(IndexOf(ScannedHit, Scanned), IndexOf(GriddedHit, Gridded)) << "seed " << Seed;
                ASSERT_EQ(Fingerprint(Scanned[Index]), Fingerprint(Gridded[Index])) << "seed " << Seed;
                ASSERT_EQ(Player.bTouched, GriddedPlayer.bTouched);
                // Damage is compared by bits, so the same NaN on both sides counts as equal.
                ASSERT_EQ(std::bit_cast<uint32_t>(Player.Damage), std::bit_cast<uint32_t>(GriddedPlayer.Damage));
                ObjectHits += ScannedHit != nullptr;
                PlayerTouches += Player.bTouched;
            }
            // A player craft that is none of the objects.
            const FControlCommand Command = RandomCommand(Random);
            const FObject* ScannedHit =
                StepMotion(ScannedCraft, CraftProps, Command, 14, Terrain, World.Level, Scanned, nullptr, nullptr);
            const FObject* GriddedHit =
                StepMotion(GriddedCraft, CraftProps, Command, 14, Terrain, World.Level, Bodies, nullptr, nullptr);
            ASSERT_EQ(IndexOf(ScannedHit, Scanned), IndexOf(GriddedHit, Gridded)) << "seed " << Seed;
            // A body put elsewhere by something other than its motion step.
            if (!Gridded.empty())
            {
                const size_t Moved = Random() % Gridded.size();
                const FVector2 To =
                    Random() % 4 == 0 ? FVector2{NaN, 0.0f} : Gridded[Random() % Gridded.size()].Motion.WorldPosition;
                Scanned[Moved].Motion.WorldPosition = To;
                Gridded[Moved].Motion.WorldPosition = To;
                Bodies.Update(Gridded[Moved]);
            }
            ExpectSameBodies(Scanned, Gridded, Seed);
        }
    }
    // The worlds must be crowded enough for the comparison to mean something.
    EXPECT_GT(ObjectHits, 3000u);
    EXPECT_GT(PlayerTouches, 150u);
}

// Circles placed right at the touching distance of a body, in every
// direction and across fine cells: whatever touches is among the candidates.
TEST(BodyGrid, EveryBodyAtTouchingDistanceIsACandidate)
{
    const FLevel Level = Fixture::OpenLevel(512, 512);
    std::mt19937 Random(11);
    std::uniform_real_distribution<float> Spot(0.0f, 512.0f);
    std::uniform_real_distribution<double> Angle(0.0, 6.283185307179586);
    std::vector<FObject> Objects(2000);
    for (FObject& Object : Objects)
    {
        Object.Props.Radius = Pick(Random, {1.0f, 20.0f, 35.0f});
        Object.Motion = Fixture::StateAt({Spot(Random), Spot(Random)});
    }
    // Cells of 3 put many cell borders between the circle and the bodies.
    FBodyGrid Bodies(Objects, Level, 3.0);
    uint64_t Touches = 0;
    for (int Query = 0; Query < 2000; ++Query)
    {
        const FObject& Target = Objects[Random() % Objects.size()];
        const float Radius = Pick(Random, {0.0f, 5.0f, 20.0f, -3.0f});
        // The distance sits at the sum of the radii plus 2, nudged by -0.01, 0 or +0.01. The test
        // counts a negative query radius as 0. BodyTouchPoint decides which bodies really touch.
        const double Distance =
            std::max(0.0f, Radius) + Target.Props.Radius + 2.0 + Pick(Random, {-0.01f, 0.0f, 0.01f});
        const double Towards = Angle(Random);
        const FVector2 Centre{static_cast<float>(Target.Motion.WorldPosition.X + Distance * std::cos(Towards)),
                              static_cast<float>(Target.Motion.WorldPosition.Y + Distance * std::sin(Towards))};
        // The answer is a sorted list of object indices, which binary_search relies on.
        const auto Near = Bodies.Near(Centre, Radius);
        ASSERT_TRUE(Near.has_value());
        for (uint32_t Index = 0; Index < Objects.size(); ++Index)
        {
            const FObject& Body = Objects[Index];
            if (BodyTouchPoint(Centre, Radius, Body.Motion.WorldPosition, Body.Props.Radius))
            {
                ++Touches;
                ASSERT_TRUE(std::ranges::binary_search(*Near, Index)) << "query " << Query << " body " << Index;
            }
        }
    }
    EXPECT_GT(Touches, 2000u);
}

// The grid must look only near the circle: a thousand spread bodies give a
// handful of candidates, and a body with no finite position is in every
// answer.
TEST(BodyGrid, SearchesOnlyNearTheCircle)
{
    const FLevel Level = Fixture::OpenLevel(4096, 4096);
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Spot(0.0f, 4096.0f);
    std::vector<FObject> Objects(1000);
    for (FObject& Object : Objects)
    {
        Object.Props.Radius = 20.0f;
        Object.Motion = Fixture::StateAt({Spot(Random), Spot(Random)});
    }
    // Body 500 has no finite position: it appears in every answer, and a query centred on it gets
    // no value.
    Objects[500].Motion.WorldPosition.Y = NaN;
    // A zero-radius body is never a candidate.
    Objects[600].Props.Radius = 0.0f;
    FBodyGrid Bodies(Objects, Level);
    size_t Largest = 0;
    for (const FObject& Object : Objects)
    {
        const auto Near = Bodies.Near(Object.Motion.WorldPosition, 20.0f);
        if (&Object == &Objects[500])
        {
            EXPECT_FALSE(Near.has_value());
            continue;
        }
        ASSERT_TRUE(Near.has_value());
        EXPECT_TRUE(std::is_sorted(Near->begin(), Near->end()));
        EXPECT_TRUE(std::ranges::find(*Near, 500u) != Near->end());
        EXPECT_TRUE(std::ranges::find(*Near, 600u) == Near->end());
        Largest = std::max(Largest, Near->size());
    }
    // Spread over 4096 by 4096, no answer reaches 40 candidates.
    EXPECT_LT(Largest, 40u);
    // A circle as large as the level is cheaper to answer with every object.
    EXPECT_FALSE(Bodies.Near(Objects[0].Motion.WorldPosition, 1e6f).has_value());
    // A NaN query radius also returns no value.
    EXPECT_FALSE(Bodies.Near(Objects[0].Motion.WorldPosition, NaN).has_value());
}
} // namespace
