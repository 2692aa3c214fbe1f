/*
 * Runs the enemy AI of the levels that SweepLevels hands over for 2143 steps of 14 ms (30002 ms)
 * and judges whether patrols and random movers get anywhere. For each level the callback builds
 * terrain collision, the objects and an empty world, then steps the AI. After every step it
 * records, in one FPointWatch per object index, which patrol point each started patrol is at.
 * CountMovers then adds that level's results into a single FPatrolTallies shared across all
 * levels, and CheckPatrols applies the pass thresholds to the totals.
 */
#include "Verify/Checks/PatrolsCheck.h"

#include "Game/Ai/EnemyAi.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Verify/Checks/LevelSweep.h"

#include <fmt/format.h>
#include <vector>

namespace
{
constexpr int Rounds = 2143;
constexpr int32_t StepMs = 14;

// Totals over all levels; Stuck holds a description of every patrolling cop that was never seen
// away from its first point.
struct FPatrolTallies
{
    uint64_t Cops = 0;
    uint64_t MovedOn = 0;
    uint64_t RandomMovers = 0;
    uint64_t FoundGround = 0;
    uint64_t LeftCell = 0;
    std::vector<std::string> Stuck;
};

// FirstIndex is the patrol point an object was first seen at once its patrol had started, -1 until
// then. Changes counts the observations at which its point differed from FirstIndex, the first
// sighting included.
struct FPointWatch
{
    int32_t FirstIndex = -1;
    uint64_t Changes = 0;
};

// Watches needs one entry per object index; objects without a started patrol leave theirs
// untouched.
void WatchPatrolPoints(const std::vector<FObject>& Objects, std::vector<FPointWatch>& Watches)
{
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        const FObject& Object = Objects[Index];
        if (!Object.Mobile || !Object.Mobile->Patrol || !Object.Mobile->Patrol->bStarted)
        {
            continue;
        }
        FPointWatch& Watch = Watches[Index];
        // Worked example: points seen over four rounds as 2, 2, 3, 3 give FirstIndex 2 and Changes
        // 3: one for the first sighting and one for each round at point 3.
        if (Object.Mobile->Patrol->PointIndex != Watch.FirstIndex)
        {
            if (Watch.FirstIndex == -1)
            {
                Watch.FirstIndex = Object.Mobile->Patrol->PointIndex;
            }
            ++Watch.Changes;
        }
    }
}

void CountMovers(const std::string& Entry, const FLevel& Level, const std::vector<FObject>& Objects,
                 const std::vector<FPointWatch>& Watches, FPatrolTallies& Tallies)
{
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        const FObject& Object = Objects[Index];
        if (!Object.Mobile)
        {
            continue;
        }
        // Placed gives the spot the object started from and its class name for the stuck report.
        const FPlacedObject& Placed = Level.PlacedObjects[Object.PlacedIndex];
        if (const std::optional<FRandomMoveState>& Random = Object.Mobile->Random)
        {
            ++Tallies.RandomMovers;
            // A target X of exactly zero is read as no open ground found.
            if (Random->TargetPoint.X != 0.0f)
            {
                ++Tallies.FoundGround;
                const float Dx = Object.Motion.Position.X - Placed.X;
                const float Dy = Object.Motion.Position.Y - Placed.Y;
                // A squared distance of at least 4096 from the placed spot means the mover got 64
                // units or more away.
                Tallies.LeftCell += Dx * Dx + Dy * Dy >= 4096.0f ? 1 : 0;
            }
        }
        else if (const std::optional<FPatrolState>& Patrol = Object.Mobile->Patrol; Patrol && Patrol->PathIndex)
        {
            ++Tallies.Cops;
            // Changes of at most one means the cop was never seen at any point but its first, so
            // it counts as stuck.
            if (Watches[Index].Changes <= 1 && Watches[Index].FirstIndex == Patrol->PointIndex)
            {
                Tallies.Stuck.push_back(fmt::format("{} {} at {:.0f},{:.0f}", Entry, Placed.ClassName,
                                                    Object.Motion.Position.X, Object.Motion.Position.Y));
            }
            else
            {
                ++Tallies.MovedOn;
            }
        }
    }
}
} // namespace

FCheckReport CheckPatrols(const FResourceArchive& Archive)
{
    FPatrolTallies Tallies;
    const FCheckOutcome Swept =
        SweepLevels(Archive,
                    [&](const std::string& Entry, const std::string&, FLevel& Level) -> FCheckOutcome
                    {
                        // A collision build failure ends this level's callback with the entry name
                        // prefixed to the message.
                        const std::expected<FTerrainCollision, std::string> Collision = BuildTerrainCollision(Level);
                        if (!Collision)
                        {
                            return std::unexpected(fmt::format("{}: {}", Entry, Collision.error()));
                        }
                        std::vector<FObject> Objects = BuildAllObjects(Level);
                        FWorld World;
                        std::vector<FPointWatch> Watches(Objects.size());
                        for (int Round = 0; Round < Rounds; ++Round)
                        {
                            UpdateMobileEnemies(&World, Objects, StepMs, *Collision, Level, {});
                            // The update may change how many objects there are, so the watch list
                            // is resized to keep one watch per object index before it is read.
                            Watches.resize(Objects.size());
                            WatchPatrolPoints(Objects, Watches);
                        }
                        CountMovers(Entry, Level, Objects, Watches, Tallies);
                        return {};
                    });
    if (!Swept)
    {
        return std::unexpected(Swept.error());
    }
    std::string Report =
        fmt::format("{} of {} patrolling cops moved on to their next point, {} of {} random movers "
                    "found open ground and {} of those left their cell",
                    Tallies.MovedOn, Tallies.Cops, Tallies.FoundGround, Tallies.RandomMovers, Tallies.LeftCell);
    // Passing needs at least one cop, at least half of the cops moved on, at least one random
    // mover with ground, and at least half of those out of their cell. For example, 7 cops need 4
    // moved on, since 3 * 2 < 7.
    const bool bPassed = Tallies.Cops > 0 && Tallies.MovedOn * 2 >= Tallies.Cops && Tallies.FoundGround > 0 &&
                         Tallies.LeftCell * 2 >= Tallies.FoundGround;
    if (!bPassed)
    {
        return std::unexpected(
            fmt::format("{}; stuck: {}", Report, Tallies.Stuck.empty() ? std::string() : Tallies.Stuck.front()));
    }
    return Report;
}
