/*
 * Self-checks the terrain collision builder and its sweep on hand-made cases. The first case
 * sweeps a circle into a bare wall segment. The rest use a 4-by-5 marker level whose single marked
 * cell is built into shapes, then rebuilt after its layers change. CheckTerrainCollision runs the
 * steps in order and returns the message of the first one that fails. The same Level value is
 * changed between builds, so each step keeps the changes made by the steps before it.
 */
#include "Verify/Checks/CoreChecks.h"

#include "Game/Level/Level.h"
#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>

namespace
{
// The values match the positions of Ground, Obstacle and Water in the ObjectKinds list that
// MakeMarkerLevel sets.
constexpr int16_t Ground = 1;
constexpr int16_t Obstacle = 2;
constexpr int16_t Water = 3;
// An index into the 20 cells of the marker level; every later step edits this one cell.
constexpr size_t MarkedCell = 6;

// The wall runs along x = 100 and the radius-20 circle starts at (50, 100). Ending at x = 80 puts
// its edge exactly on the wall, while ending at 150 passes through it; both must report the
// contact at (100, 100).
bool CheckCircleContact()
{
    FTerrainShape Wall;
    Wall.Points[0] = {100.0f, 0.0f};
    Wall.Points[1] = {100.0f, 200.0f};
    Wall.PointCount = 2;
    const FCircle Start{50.0f, 100.0f, 20.0f};
    for (const float EndX : {80.0f, 150.0f})
    {
        const std::optional<FVector2> Contact = CircleContact(Start, FCircle{EndX, 100.0f, 20.0f}, Wall);
        if (!Contact || Contact->X != 100.0f || Contact->Y != 100.0f)
        {
            return false;
        }
    }
    return true;
}

FLevel MakeMarkerLevel()
{
    FLevel Level;
    Level.MapColumns = 4;
    Level.MapRows = 5;
    Level.Cells.assign(20, FTerrainCell{});
    Level.ObjectKinds = {ETerrainKind::None, ETerrainKind::Ground, ETerrainKind::Obstacle, ETerrainKind::Water};
    Level.Cells[MarkedCell].Layers[TerrainLayerGround] = Ground;
    return Level;
}

// A small circle moving a unit towards each side of every shape, from just
// outside its bound, must meet it.
bool CheckOverlappingBounds(const FTerrainCollision& Collision)
{
    for (const FTerrainShape& Shape : Collision.Shapes)
    {
        const FVector2 Middle{(Shape.Points[0].X + Shape.Points[1].X) / 2.0f,
                              (Shape.Points[0].Y + Shape.Points[1].Y) / 2.0f};
        // A shape whose first two points share X is approached along X, any other along Y. The
        // circle of radius 5 goes from 4.75 to 3.75 off the middle, one unit towards the shape,
        // from each side in turn.
        const bool bVertical = Shape.Points[0].X == Shape.Points[1].X;
        for (const float Side : {-1.0f, 1.0f})
        {
            FCircle From{Middle.X, Middle.Y, 5.0f};
            FCircle To = From;
            (bVertical ? From.X : From.Y) += 4.75f * Side;
            (bVertical ? To.X : To.Y) += 3.75f * Side;
            if (!FindTerrainContact(Collision, From, To, 0))
            {
                return false;
            }
        }
    }
    return true;
}

// False for a collision with no shapes.
bool HasShape(const FTerrainCollision& Collision, auto Predicate)
{
    return std::any_of(Collision.Shapes.begin(), Collision.Shapes.end(), Predicate);
}
} // namespace

FCheckOutcome CheckTerrainCollision()
{
    if (!CheckCircleContact())
    {
        return std::unexpected(std::string("Terrain circle contact self-check failed"));
    }
    FLevel Level = MakeMarkerLevel();
    std::expected<FTerrainCollision, std::string> Collision = BuildTerrainCollision(Level);
    // The single ground cell must give exactly four shapes.
    if (!Collision || Collision->Shapes.size() != 4)
    {
        return std::unexpected(std::string("Terrain marker self-check failed"));
    }
    if (!CheckOverlappingBounds(*Collision))
    {
        return std::unexpected(std::string("Terrain overlapping-bound movement self-check failed"));
    }
    // An obstacle in the wall layer of the same cell must merge into a four-point shape.
    Level.Cells[MarkedCell].Layers[TerrainLayerWall] = Obstacle;
    Collision = BuildTerrainCollision(Level);
    if (!Collision || !HasShape(*Collision, [](const FTerrainShape& Shape) { return Shape.PointCount == 4; }))
    {
        return std::unexpected(std::string("Terrain rectangle merge self-check failed"));
    }
    // The ground becomes water while the obstacle stays; some shape must then carry a water flag.
    Level.Cells[MarkedCell].Layers[TerrainLayerGround] = Water;
    Collision = BuildTerrainCollision(Level);
    if (!Collision || !HasShape(*Collision, [](const FTerrainShape& Shape) { return Shape.Water != 0; }))
    {
        return std::unexpected(std::string("Terrain water self-check failed"));
    }
    // A second ground cell at the last index, 19, must still build, and an empty default level
    // must be refused.
    Level.Cells[19].Layers[TerrainLayerGround] = Ground;
    if (!BuildTerrainCollision(Level) || BuildTerrainCollision(FLevel{}))
    {
        return std::unexpected(std::string("Terrain bounds self-check failed"));
    }
    return {};
}
