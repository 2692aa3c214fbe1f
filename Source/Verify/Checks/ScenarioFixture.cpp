/*
 * Builds and re-places the shared scenario fixture. BuildScenarioFixture loads one level and
 * builds its objects, the player's motion properties, terrain collision and world, then the player
 * state and motion. StandBehind later moves the player's craft for a scenario. View exposes the
 * fixture's player to the world step operations through pointers into the fixture.
 */
#include "Verify/Checks/ScenarioFixture.h"

#include "Core/Directions.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectBuild.h"
#include "Resources/Text/TextHelpers.h"
#include "Services/PlayerView.h"

std::optional<uint64_t> FindPlacedPlayer(const FLevel& Level)
{
    // A linear scan in placed order; the first exact match wins.
    for (size_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (Level.PlacedObjects[Index].Behaviour == "Player")
        {
            return Index;
        }
    }
    return std::nullopt;
}

FVector2 ScreenToWorldPrecise(FVector2 Screen)
{
    constexpr double HalfCell = 35.7770881652832;
    const double X = Screen.X;
    const double Y = Screen.Y;
    // Worked example: screen (64, 32) gives X/64 = 1 and Y/32 = 1, so the result is (2 * HalfCell,
    // 0).
    return {static_cast<float>((Y / 32.0 + X / 64.0) * HalfCell), static_cast<float>((Y / 32.0 - X / 64.0) * HalfCell)};
}

void FScenarioFixture::StandBehind(FVector2 Target, int Direction, float Distance)
{
    // MakeMotionState rebuilds the whole motion state, so this flag is saved beforehand and put
    // back afterwards to survive the reset.
    const uint8_t bTouchAndDestroy = Motion.bTouchAndDestroy;
    Motion = MakeMotionState(Level.PlacedObjects[PlayerIndex], Props);
    Motion.bTouchAndDestroy = bTouchAndDestroy;
    Motion.Direction = Direction;
    // Heading is kept at 2 * Direction + 1, e.g. Direction 5 gives 11, and TargetHeading is set to
    // the same value.
    Motion.Heading = 2 * Direction + 1;
    Motion.TargetHeading = Motion.Heading;
    // The start point is Target offset by the rotated direction vector scaled by -10 * Distance;
    // the screen positions are then derived from it.
    Motion.WorldPosition = Added(Target, Scaled(RotatedDirectionVector(Direction, 0), -10.0f * Distance));
    Motion.Position = WorldToScreen(Motion.WorldPosition);
    // PrevPosition is set equal to Position, so no trace of the position before the move remains.
    Motion.PrevPosition = Motion.Position;
}

FPlayerView FScenarioFixture::View()
{
    FPlayerView View;
    // Motion and State point at this fixture's members.
    View.Motion = &Motion;
    View.Radius = Props.Radius;
    View.State = &Player;
    View.PlacedIndex = PlayerIndex;
    View.Name = TestPlayerName;
    return View;
}

std::expected<FScenarioFixture, std::string> BuildScenarioFixture(const FResourceArchive& Archive,
                                                                  std::string_view LevelPath, EFixtureOrder Order,
                                                                  bool bFromPrototype)
{
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, LevelPath);
    if (!Level)
    {
        return std::unexpected(Level.error());
    }
    FScenarioFixture Fixture;
    Fixture.Level = std::move(*Level);
    // The player is found with FindPlayerStart, not FindPlacedPlayer.
    const std::optional<uint64_t> PlayerIndex = FindPlayerStart(Fixture.Level);
    if (!PlayerIndex)
    {
        return std::unexpected(std::string("no player"));
    }
    Fixture.PlayerIndex = *PlayerIndex;
    Fixture.Objects = BuildAllObjects(Fixture.Level);
    // A copy of the player's placed object. It serves the motion properties, world build and
    // motion, and is the default source of the player state.
    const FPlacedObject PlayerPlaced = Fixture.Level.PlacedObjects[*PlayerIndex];
    std::expected<FMotionProperties, std::string> Props = ParsePlacedMotionProperties(PlayerPlaced);
    std::expected<FTerrainCollision, std::string> Terrain = BuildTerrainCollision(Fixture.Level);
    // All three builds run before any result is checked, so Order only decides which failure is
    // reported. MotionTerrainWorld reports a motion properties failure first; TerrainWorldMotion
    // reports it only after terrain and world.
    std::expected<FWorld, std::string> World = BuildWorld(Fixture.Level, PlayerPlaced, Archive, Fixture.Objects, false);
    if (Order == EFixtureOrder::MotionTerrainWorld && !Props)
    {
        return std::unexpected(Props.error());
    }
    if (!Terrain)
    {
        return std::unexpected(Terrain.error());
    }
    if (!World)
    {
        return std::unexpected(World.error());
    }
    if (!Props)
    {
        return std::unexpected(Props.error());
    }
    Fixture.Props = *Props;
    Fixture.Terrain = std::move(*Terrain);
    Fixture.World = std::move(*World);
    const FPlacedObject* Source = &PlayerPlaced;
    if (bFromPrototype)
    {
        // Prototypes are looked up by the lowercased class name; with no match the placed object
        // stays the source.
        if (const auto Prototype = Fixture.Level.Prototypes.find(ToLowerAscii(PlayerPlaced.ClassName));
            Prototype != Fixture.Level.Prototypes.end())
        {
            Source = &Prototype->second;
        }
    }
    // The player state is built here, before the fixture is returned, while Source may still point
    // into this fixture's prototypes.
    Fixture.Player = BuildPlayerState(*Source);
    Fixture.Player.Weapons = Fixture.World.PlayerWeapons;
    // Motion always comes from the placed object, even when the player state came from a
    // prototype.
    Fixture.Motion = MakeMotionState(PlayerPlaced, Fixture.Props);
    return Fixture;
}
