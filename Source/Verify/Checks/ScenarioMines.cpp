/*
 * Runs the mine scenario on one underground level. The player drives into a placed mine until it
 * triggers. A second placed mine is shoved across the ground and then at the player. Finally a
 * mine dropped from Mine-Ammo is timed through arming, hiding and removal. All steps share one
 * fixture, so each step works on the objects, world and player motion the previous step left
 * behind. CheckMines runs them in that order and stops at the first failure message.
 */
#include "Verify/Checks/LevelScenarioChecks.h"

#include "Core/Directions.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Physics/Motion.h"
#include "Game/Step/WorldPass.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
// The control the player is stepped with while driving at the placed mine, one 14 ms step at a
// time.
constexpr FControlCommand Forward{0, 1, 0.0f, {}};

// True once the mine is no longer a live mine: its object is gone, it carries no mine data, or it
// is flagged triggered.
bool HasGoneOff(std::vector<FObject>& Objects, uint64_t PlacedIndex)
{
    const FObject* Mine = FindObjectOf(Objects, PlacedIndex);
    return Mine == nullptr || !Mine->Mine || Mine->Mine->bTriggered;
}

// Tries up to 24 directions, standing behind the mine in each and stepping up to 300 steps of 14
// ms, and stops as soon as the mine goes off. One world frame afterwards must have removed the
// mine's placed object and added at least one effect.
FCheckOutcome SetOffPlacedMine(FScenarioFixture& Fixture)
{
    const auto Mine = FindPlacedMine(Fixture.Objects);
    if (Mine == Fixture.Objects.end())
    {
        return std::unexpected(std::string("no placed mine"));
    }
    // Index and position are kept by value, and the loops look the mine up again by index every
    // step instead of going through the iterator.
    const uint64_t PlacedIndex = Mine->PlacedIndex;
    const FVector2 At = Mine->Motion.WorldPosition;
    for (int Direction = 0; Direction < 24 && !HasGoneOff(Fixture.Objects, PlacedIndex); ++Direction)
    {
        Fixture.StandBehind(At, Direction);
        for (int Step = 0; Step < 300 && !HasGoneOff(Fixture.Objects, PlacedIndex); ++Step)
        {
            StepMotion(Fixture.Motion, Fixture.Props, Forward, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects,
                       nullptr, nullptr);
        }
    }
    // Effects are counted before the frame, so an explosion shows up as growth of World.Fx.
    const size_t Effects = Fixture.World.Fx.size();
    UpdateAmmoFxDeathsFrame(Fixture.World, Fixture.Terrain, Fixture.Level, Fixture.Objects, Fixture.View(),
                            Fixture.Messages);
    if (!Fixture.Level.PlacedObjects[PlacedIndex].bRemoved || Fixture.World.Fx.size() == Effects)
    {
        return std::unexpected(std::string("the player did not set off the placed mine"));
    }
    return {};
}

// Any nonzero inertia component counts as moving, so the shove loops end only when both components
// are exactly 0.
bool IsMoving(const FObject& Object)
{
    return Object.Motion.Inertia.X != 0.0f || Object.Motion.Inertia.Y != 0.0f;
}

// Puts the saved copy back, overwriting the object with the same placed index or appending it if
// that object is gone. This way every attempt starts from the same mine.
FObject& ResetMine(std::vector<FObject>& Objects, const FObject& Copy)
{
    FObject* Mine = FindObjectOf(Objects, Copy.PlacedIndex);
    if (Mine == nullptr)
    {
        Objects.push_back(Copy);
        return Objects.back();
    }
    *Mine = Copy;
    return *Mine;
}

// Shoves the mine in each of 24 directions with inertia 20 times the direction vector, then moves
// the world up to 500 steps of 14 ms until the mine stops. The first direction whose run ends with
// the mine gone off, or with less energy or shield than the copy, decides the returned text. If
// all 24 runs change nothing, the check fails.
std::expected<std::string, std::string> ShoveMine(FScenarioFixture& Fixture, const FObject& Copy)
{
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        ResetMine(Fixture.Objects, Copy).Motion.Inertia = Scaled(RotatedDirectionVector(Direction, 0), 20.0f);
        for (int Step = 0; Step < 500; ++Step)
        {
            FObject* Mine = FindObjectOf(Fixture.Objects, Copy.PlacedIndex);
            if (Mine == nullptr || !IsMoving(*Mine))
            {
                break;
            }
            // No player views are passed, so only terrain and other objects can stop or wear the
            // mine here.
            MoveObjects(Fixture.Objects, 14, Fixture.Terrain, Fixture.Level, {});
        }
        const FObject* Mine = FindObjectOf(Fixture.Objects, Copy.PlacedIndex);
        // HasGoneOff also covers a missing object, so Mine is non-null by the energy test below.
        if (HasGoneOff(Fixture.Objects, Copy.PlacedIndex))
        {
            return std::string("went off on the terrain");
        }
        if (Mine->Energy < Copy.Energy || Mine->Shield < Copy.Shield)
        {
            return std::string("was worn by an object");
        }
    }
    return std::unexpected(std::string("a shoved mine met nothing"));
}

// Places the player ahead of the mine on its line of travel and passes the player to MoveObjects
// as the only view. It passes when, in some step, the mine goes off and the player is pushed along
// the mine's heading.
FCheckOutcome ShoveMineAtPlayer(FScenarioFixture& Fixture, const FObject& Copy)
{
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        FObject& Mine = ResetMine(Fixture.Objects, Copy);
        Mine.Motion.Direction = Direction;
        // Heading is the direction vector times 10 and the inertia is 20 times Heading, i.e. 200
        // times the vector. Gap is both radii plus 30; for example, radii 20 and 12 give 62.
        const FVector2 Heading = Scaled(RotatedDirectionVector(Direction, 0), 10.0f);
        Mine.Motion.Inertia = Scaled(Heading, 20.0f);
        const float Gap = Fixture.Props.Radius + Mine.Props.Radius + 30.0f;
        const FVector2 MineAt = Mine.Motion.WorldPosition;
        // The player's motion is rebuilt from its placed object on every attempt, so motion from
        // an earlier direction does not carry over.
        Fixture.Motion = MakeMotionState(Fixture.Level.PlacedObjects[Fixture.PlayerIndex], Fixture.Props);
        // The player stands Gap times Heading from the mine; with a gap of 62 that is 620 times
        // the direction vector.
        Fixture.Motion.WorldPosition = Added(MineAt, Scaled(Heading, Gap));
        Fixture.Motion.Position = WorldToScreen(Fixture.Motion.WorldPosition);
        Fixture.Motion.PrevPosition = Fixture.Motion.Position;
        // The view is taken after the player is placed, so MoveObjects sees the new position.
        const FPlayerView View = Fixture.View();
        for (int Step = 0; Step < 500; ++Step)
        {
            const FObject* Moving = FindObjectOf(Fixture.Objects, Copy.PlacedIndex);
            if (Moving == nullptr || !IsMoving(*Moving) || HasGoneOff(Fixture.Objects, Copy.PlacedIndex))
            {
                break;
            }
            const std::vector<FVector2> Pushes =
                MoveObjects(Fixture.Objects, 14, Fixture.Terrain, Fixture.Level, std::span(&View, 1));
            // Pushes[0] is the push for the single view. A positive dot product with Heading means
            // the player was pushed the way the mine was travelling.
            if (HasGoneOff(Fixture.Objects, Copy.PlacedIndex) && !Pushes.empty() &&
                Pushes[0].X * Heading.X + Pushes[0].Y * Heading.Y > 0.0f)
            {
                return {};
            }
        }
    }
    return std::unexpected(std::string("a mine shoved at the player did not go off against it"));
}

// Clock values in ms from DropMine; 0 means the event was never seen. bBoxOnWhenHidden records
// whether the mine was still active when it first turned invisible.
struct FDropTimes
{
    int32_t Armed = 0;
    int32_t Hid = 0;
    int32_t Went = 0;
    bool bBoxOnWhenHidden = false;
};

// Queues a Mine-Ammo drop at the player's placed position and runs one frame to lay it. It then
// runs a frame every 14 ms, up to 300000 ms, recording when the mine first becomes visible and
// active, when it first becomes invisible, and when its object disappears.
std::expected<FDropTimes, std::string> DropMine(FScenarioFixture& Fixture)
{
    const std::optional<uint64_t> Class = FindAmmoClass(Fixture.World, "mine-ammo");
    if (!Class || !Fixture.World.AmmoClasses[*Class].bMine)
    {
        return std::unexpected(std::string("Mine-Ammo is not a dropped ammo"));
    }
    const FPlacedObject& PlayerPlaced = Fixture.Level.PlacedObjects[Fixture.PlayerIndex];
    Fixture.World.MineDrops.push_back({*Class, PlayerPlaced.X, PlayerPlaced.Y, 0, Fixture.PlayerIndex});
    // The player's motion is moved far from the drop point before the frames run.
    Fixture.Motion.WorldPosition = {-10000.0f, -10000.0f};
    UpdateAmmoFxDeathsFrame(Fixture.World, Fixture.Terrain, Fixture.Level, Fixture.Objects, Fixture.View(),
                            Fixture.Messages);
    // The laid mine is taken to be the last placed object after the laying frame.
    const uint64_t Laid = Fixture.Level.PlacedObjects.size() - 1;
    FDropTimes Times;
    for (int32_t Clock = 14; Clock < 300000; Clock += 14)
    {
        UpdateAmmoFxDeathsFrame(Fixture.World, Fixture.Terrain, Fixture.Level, Fixture.Objects, Fixture.View(),
                                Fixture.Messages);
        const FObject* Mine = FindObjectOf(Fixture.Objects, Laid);
        if (Mine == nullptr)
        {
            Times.Went = Clock;
            break;
        }
        if (Times.Armed == 0 && !Mine->bInvisible && !Mine->bInactive)
        {
            Times.Armed = Clock;
        }
        if (Times.Hid == 0 && Mine->bInvisible)
        {
            Times.Hid = Clock;
            Times.bBoxOnWhenHidden = !Mine->bInactive;
        }
    }
    // Passes when arming comes no earlier than the class's ActiveAfter, hiding comes strictly
    // later while the mine is still active, and removal happens inside the loop. For example,
    // armed 1008, hid 2016 and went 30016 with ActiveAfter 1000 passes.
    const bool bInOrder = Times.Armed >= Fixture.World.AmmoClasses[*Class].ActiveAfter && Times.Hid > Times.Armed &&
                          Times.bBoxOnWhenHidden && Times.Went != 0;
    if (!bInOrder)
    {
        return std::unexpected(fmt::format("the dropped mine armed at {} ms, hid at {} ms and went at {} ms",
                                           Times.Armed, Times.Hid, Times.Went));
    }
    return Times;
}
} // namespace

std::vector<FObject>::iterator FindPlacedMine(std::vector<FObject>& Objects)
{
    // Returns the first object with mine data, whether triggered or not.
    return std::find_if(Objects.begin(), Objects.end(), [](const FObject& Object) { return Object.Mine.has_value(); });
}

std::vector<FObject>::iterator FindLiveMine(std::vector<FObject>& Objects)
{
    // Skips triggered mines, so after SetOffPlacedMine this finds a different mine from the one
    // just set off.
    return std::find_if(Objects.begin(), Objects.end(),
                        [](const FObject& Object) { return Object.Mine && !Object.Mine->bTriggered; });
}

FObject* FindObjectOf(std::vector<FObject>& Objects, uint64_t PlacedIndex)
{
    // Linear search by placed index; the result is nullptr when no object has that index, as after
    // a removal.
    const auto Found = std::find_if(Objects.begin(), Objects.end(),
                                    [&](const FObject& Object) { return Object.PlacedIndex == PlacedIndex; });
    return Found == Objects.end() ? nullptr : &*Found;
}

FCheckReport CheckMines(const FResourceArchive& Archive)
{
    auto Fixture = BuildScenarioFixture(Archive, "underground\\t2u1", EFixtureOrder::MotionTerrainWorld, false);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    // Player motion starts from a default state. SetOffPlacedMine then places the player itself
    // through StandBehind.
    Fixture->Motion = FMotionState{};
    if (FCheckOutcome Placed = SetOffPlacedMine(*Fixture); !Placed)
    {
        return std::unexpected(Placed.error());
    }
    const auto Live = FindLiveMine(Fixture->Objects);
    if (Live == Fixture->Objects.end())
    {
        return std::unexpected(std::string("no second placed mine"));
    }
    // The copy is taken once, and both shove checks reset the mine to it before every direction.
    const FObject Copy = *Live;
    const std::expected<std::string, std::string> Shoved = ShoveMine(*Fixture, Copy);
    if (!Shoved)
    {
        return std::unexpected(Shoved.error());
    }
    if (FCheckOutcome AtPlayer = ShoveMineAtPlayer(*Fixture, Copy); !AtPlayer)
    {
        return std::unexpected(AtPlayer.error());
    }
    // DropMine runs last, on the world the earlier steps left.
    const std::expected<FDropTimes, std::string> Dropped = DropMine(*Fixture);
    if (!Dropped)
    {
        return std::unexpected(Dropped.error());
    }
    return fmt::format("a placed mine set off by the player, a shoved one {} and another went off against the "
                       "player, a dropped one armed at {} ms, hidden at {} ms, gone at {} ms",
                       *Shoved, Dropped->Armed, Dropped->Hid, Dropped->Went);
}
