// Worlds of enemies whose AI values come from arbitrary bytes: seekers,
// trackers, guardians, patrollers, random movers, spiders, two-pieces
// vehicles and turrets with any sensor ranges, vision sectors, scan delays,
// arrival distances, patrol paths, ranges, turn timeouts and weapon values
// a class file could hold, on a small terrain grid from the bytes, stepped
// for a few dozen ticks with two players. Nothing may crash or read out of
// bounds; the downed-craft drift runs beside them.

#include "Core/Directions.h"
#include "Game/Ai/EnemyAi.h"
#include "Game/Ai/EnemyDownedDrift.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/PlayerView.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace
{
// Reads the bytes front to back; past the end every value is 0.
struct FByteReader
{
    // The cursor only moves forward. Bytes must outlive the reader.
    std::span<const uint8_t> Bytes;
    size_t At = 0;

    // Past the end it returns 0 without advancing, so a short input still builds a complete world
    // from zeros.
    uint8_t U8() { return At < Bytes.size() ? Bytes[At++] : 0; }
    // Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
    uint32_t U32()
    {
        uint32_t Value = 0;
        for (int Index = 0; Index < 4; ++Index)
        {
            Value |= static_cast<uint32_t>(U8()) << (8 * Index);
        }
        return Value;
    }
    // Values of 2^31 and up wrap to negatives, for example FF FF FF FF gives -1.
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Any bit pattern: NaN and infinities included.
    float AnyFloat()
    {
        // memcpy copies the bits without breaking aliasing rules.
        const uint32_t Bits = U32();
        float Value;
        std::memcpy(&Value, &Bits, sizeof Value);
        return Value;
    }
    // A plain value in -Range..Range, or, one time in eight, any float.
    float Value(float Range)
    {
        // Consumes one mode byte, then four more either way. Only the low 16 bits count in the
        // plain case: 0x8000 gives -Range, and 0x7FFF gives 32767/32768 of Range.
        const uint8_t Mode = U8();
        if ((Mode & 7) == 7)
        {
            return AnyFloat();
        }
        return (static_cast<float>(static_cast<int16_t>(U32() & 0xFFFF)) / 32768.0f) * Range;
    }
    // One mode byte in four yields any signed 32-bit delay, negatives included. Otherwise a second
    // byte times 8 gives 0..2040.
    int32_t Delay() { return (U8() & 3) == 3 ? I32() : static_cast<int32_t>(U8()) * 8; }
};

FLevel MakeTerrain(FByteReader& Reader)
{
    // Small grids: every terrain case fits in a few screens, and building
    // the collision of a large one would cost more than the steps on it.
    const uint32_t Columns = 4 + Reader.U8() % 12;
    // Columns span 4..15 and rows 4..19. Four columns make a width of 3*64 = 192; four rows make a
    // height of 96.
    const uint32_t Rows = 4 + Reader.U8() % 16;
    FLevel Level;
    Level.Width = (Columns - 1) * 64;
    Level.Height = (Rows - 1) * 32;
    Level.MapColumns = Columns;
    Level.MapRows = Rows;
    Level.Cells.resize(static_cast<size_t>(Columns) * Rows);
    // Kinds are listed in order from 0 to Water, so a cell layer value cast back lands on that
    // same kind.
    for (uint8_t Kind = 0; Kind <= static_cast<uint8_t>(ETerrainKind::Water); ++Kind)
    {
        Level.ObjectKinds.push_back(static_cast<ETerrainKind>(Kind));
    }
    for (FTerrainCell& Cell : Level.Cells)
    {
        const uint8_t Byte = Reader.U8();
        // Cell byte bits work as follows. If either low bit is set, the cell is ground (three
        // bytes in four). If bits 2–4 are all set, it gets a wall (one in eight). If the top three
        // bits are set, the ground becomes water. 0xFF gives water with a wall.
        Cell.Layers[TerrainLayerGround] = (Byte & 3) != 0 ? static_cast<int16_t>(ETerrainKind::Ground) : 0;
        if ((Byte & 0x1C) == 0x1C)
        {
            Cell.Layers[TerrainLayerWall] = static_cast<int16_t>(ETerrainKind::Obstacle);
        }
        if ((Byte & 0xE0) == 0xE0)
        {
            Cell.Layers[TerrainLayerGround] = static_cast<int16_t>(ETerrainKind::Water);
        }
    }
    // This makes 0–2 paths with 0–4 points each. Coordinates fall in -4095..4095, so points may
    // lie outside the level, and a path may have fewer than two points.
    const uint8_t PathCount = Reader.U8() % 3;
    for (uint8_t Path = 0; Path < PathCount; ++Path)
    {
        FPatrolPath& Patrol = Level.PatrolPaths.emplace_back();
        Patrol.Id = Path;
        const uint8_t Points = Reader.U8() % 5;
        for (uint8_t Point = 0; Point < Points; ++Point)
        {
            Patrol.Points.push_back({Reader.I32() % 4096, Reader.I32() % 4096});
        }
    }
    return Level;
}

// Picks a point up to 100 pixels beyond each edge. For width 192, U32 % 392 minus 100 gives
// -100..291. Width is at least 192, so the modulus is never zero.
FVector2 Spot(FByteReader& Reader, const FLevel& Level)
{
    return {static_cast<float>(Reader.U32() % (Level.Width + 200)) - 100.0f,
            static_cast<float>(Reader.U32() % (Level.Height + 200)) - 100.0f};
}

FRouteFollower MakeFollower(FByteReader& Reader)
{
    FRouteFollower Follower;
    Follower.ScanDelay = Reader.Delay();
    // One byte in eight yields any signed 32-bit distance; otherwise a second byte gives 0..255.
    Follower.ArriveDistance = (Reader.U8() & 7) == 7 ? Reader.I32() : Reader.U8();
    return Follower;
}

// Physics are fixed, while speed, turn timeout, radius (4..43), position and kind come from the
// bytes. Kind % 5 == 4 makes a turret and returns early. Otherwise bits 0, 1 and 2 add a seeker, a
// patrol and a random mover independently, or none of them. Kind 9 is a turret despite bit 0; kind
// 3 gets a seeker and a patrol.
FObject MakeEnemy(FByteReader& Reader, const FLevel& Level, uint64_t Index)
{
    FObject Enemy;
    Enemy.PlacedIndex = Index;
    Enemy.Energy = 10.0f;
    Enemy.Props.ThrustMin = -10.0f;
    Enemy.Props.ThrustMax = 30.0f;
    Enemy.Props.Weight = 10.0f;
    Enemy.Props.AccelerationStep = 1.0f;
    Enemy.Props.DecelerationStep = 0.5f;
    // Half the time the speed is 40; otherwise it may be negative, NaN or infinite.
    Enemy.Props.SpeedMax = (Reader.U8() & 1) ? 40.0f : Reader.Value(100.0f);
    Enemy.Props.Elasticity = 0.5f;
    Enemy.Props.Grip = 1.0f;
    Enemy.Props.FrictionFactor = {0.9f, 0.9f};
    Enemy.Props.FrictionThreshold = {0.01f, 0.01f};
    Enemy.Props.TurnTimeout = Reader.Delay();
    Enemy.Props.bUseInertia = 1;
    Enemy.Props.Radius = 4.0f + Reader.U8() % 40;
    const FVector2 Position = Spot(Reader, Level);
    Enemy.Motion.Position = Enemy.Motion.PrevPosition = Position;
    Enemy.Motion.WorldPosition = ScreenToWorld(Position);
    Enemy.bVisibleWhenFiring = Reader.U8() & 1;
    const uint8_t Kind = Reader.U8();
    if (Kind % 5 == 4)
    {
        FTurret& Turret = Enemy.Turret.emplace();
        // The byte is reinterpreted as a signed sector, -128..127.
        Turret.VisionSector = static_cast<int8_t>(Reader.U8());
        Turret.SensorRange = Reader.Value(3000.0f);
        Turret.ScanDelay = Reader.Delay();
        Turret.MinDistance = Reader.Value(3000.0f);
        Turret.TurnTimeout = Reader.Delay();
        // The direction lies in 0..23.
        Turret.Direction = Turret.AimDirection = Turret.Facing = Reader.U8() % 24;
        // Index 0..1 matches the two weapon classes MakeWorld adds.
        Turret.Weapon.ClassIndex = Reader.U8() % 2;
        Turret.Ammo = FAmmoEntry{"shell", Reader.Value(50.0f), 50.0f};
        return Enemy;
    }
    FMobilePart& Mobile = Enemy.Mobile.emplace();
    // Any combination of the low six behaviour bits is allowed.
    Mobile.Behaviour = static_cast<EBehaviourFlags>(Reader.U8() & 0x3F);
    Mobile.bCanTurnOnPlace = Reader.U8() & 1;
    Mobile.TurnTimeout = Reader.Delay();
    Mobile.HeadingsPerDirection = 1 + (Reader.U8() & 1);
    Mobile.bTwoPieces = Reader.U8() & 1;
    Mobile.DriftDamping = Reader.Value(1.0f);
    Mobile.bSpider = Reader.U8() & 1;
    Mobile.TurretTurnTimeout = Reader.Delay();
    Enemy.Motion.Direction = Reader.U8() % 24;
    // Example: with 2 headings per direction and direction 5, the heading is 11. The top piece
    // starts at the same heading.
    Enemy.Motion.Heading = Enemy.Motion.TargetHeading = Mobile.HeadingsPerDirection * Enemy.Motion.Direction + 1;
    Mobile.TopHeading = Mobile.TopTargetHeading = Enemy.Motion.Heading;
    if (Kind & 1)
    {
        FSeekerPart& Seeker = Mobile.Seeker.emplace();
        Seeker.bTracker = Reader.U8() & 1;
        Seeker.VisionSector = static_cast<int8_t>(Reader.U8());
        Seeker.SensorRange = Reader.Value(3000.0f);
        Seeker.Follower = MakeFollower(Reader);
        Seeker.bGuardian = Reader.U8() & 1;
        Seeker.GuardianRange = Reader.Value(3000.0f);
        Seeker.GuardianLocation = Spot(Reader, Level);
        if (Reader.U8() & 1)
        {
            Seeker.WeaponClass = Reader.U8() % 3;
        }
        // Here the indices run 0..2, one past the two weapon classes MakeWorld adds.
        Seeker.Weapon.ClassIndex = Reader.U8() % 3;
        Seeker.Ammo = FAmmoEntry{"shell", Reader.Value(50.0f), 50.0f};
    }
    if (Kind & 2)
    {
        FPatrolState& Patrol = Mobile.Patrol.emplace();
        if (Reader.U8() & 1)
        {
            // MakeTerrain makes at most two paths, so indices 2 and 3 name no path. When this
            // byte's bit is clear, PathIndex keeps its default.
            Patrol.PathIndex = Reader.U8() % 4;
        }
        Patrol.bReverse = Reader.U8() & 1;
        Patrol.bClosed = Reader.U8() & 1;
        Patrol.Follower = MakeFollower(Reader);
    }
    if (Kind & 4)
    {
        FRandomMoveState& Move = Mobile.Random.emplace();
        Move.Range = Reader.Value(2000.0f);
        Move.Follower = MakeFollower(Reader);
    }
    return Enemy;
}

// Adds two weapon classes with fuzzed delay, range, start distance (0..255) and slopes. It also
// adds one ammo class "shell", the name every weapon and ammo entry here uses.
FWorld MakeWorld(FByteReader& Reader)
{
    FWorld World;
    for (int Index = 0; Index < 2; ++Index)
    {
        FWeaponClass Gun;
        Gun.Name = "gun";
        Gun.AmmoName = "shell";
        Gun.AmmoNames = {"shell"};
        Gun.Delay = Reader.Delay();
        Gun.FireRange = Reader.Value(2000.0f);
        Gun.StartDistance = Reader.U8();
        Gun.FireAltitude = 10;
        Gun.InitialSlope = Reader.Value(1.0f);
        Gun.SlopeStep = Reader.Value(0.5f);
        World.WeaponClasses.push_back(Gun);
    }
    FAmmoClass Shell;
    Shell.Name = "shell";
    Shell.Props.Radius = 4.0f;
    Shell.Props.ThrustMax = 30.0f;
    Shell.Props.SpeedMax = 300.0f;
    Shell.Props.AccelerationStep = 5.0f;
    Shell.Props.Weight = 1.0f;
    Shell.Props.FrictionFactor = {1.0f, 1.0f};
    Shell.DamageAfter = 1000;
    World.AmmoClasses.push_back(Shell);
    return World;
}

struct FFuzzPlayer
{
    FMotionState Motion;
    FPlayerState State;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Each value is read in a fixed order. Reordering the reads shifts every later value for the
    // same input.
    FByteReader Reader{std::span<const uint8_t>(Data, Size)};
    FLevel Level = MakeTerrain(Reader);
    // Inputs whose terrain yields no collision are skipped.
    auto Collision = BuildTerrainCollision(Level);
    if (!Collision)
    {
        return 0;
    }
    FWorld World = MakeWorld(Reader);
    const uint8_t EnemyCount = 1 + Reader.U8() % 8;
    // Enemies take placed indices 2..EnemyCount+1, so placed objects 0 and 1 have no enemy.
    Level.PlacedObjects.resize(EnemyCount + 2);
    std::vector<FObject> Objects;
    Objects.reserve(EnemyCount);
    for (uint8_t Index = 0; Index < EnemyCount; ++Index)
    {
        Objects.push_back(MakeEnemy(Reader, Level, Index + 2));
    }
    // The flag lands on any placed object, including the two without an enemy.
    Level.PlacedObjects[Reader.U8() % (EnemyCount + 2)].bOnlyBase = Reader.U8() & 1;

    // The views point at the Motion and State of these array entries, which live until the
    // function returns. PlayerCount stays at two or fewer, so Players[Index] stays in range.
    std::array<FFuzzPlayer, 2> Players;
    std::vector<FPlayerView> Views;
    const size_t PlayerCount = Reader.U8() % 3;
    for (size_t Index = 0; Index < PlayerCount; ++Index)
    {
        FFuzzPlayer& Player = Players[Index];
        const FVector2 Position = Spot(Reader, Level);
        Player.Motion.Position = Player.Motion.PrevPosition = Position;
        Player.Motion.WorldPosition = ScreenToWorld(Position);
        Player.Motion.bInvisible = (Reader.U8() & 7) == 7;
        Player.Motion.bDisabled = (Reader.U8() & 7) == 7;
        Player.State.Energy = 100.0f;
        Player.State.Shield = Reader.Value(50.0f);
        Views.push_back(FPlayerView{&Player.Motion, 20.0f, &Player.State, Index, "fuzz", nullptr, nullptr});
    }
    FDownedDrift Drift{{Reader.Value(4.0f), Reader.Value(4.0f)}, Reader.U32()};
    FMotionState Downed;
    Downed.Position = Spot(Reader, Level);

    // Steps span 1..40 time units, and a run lasts 1..32 ticks.
    const int32_t Step = 1 + Reader.U8() % 40;
    const int Ticks = 1 + Reader.U8() % 32;
    // Some ticks pass no world (the enemies then neither fire nor roam at
    // random); the bits of one byte say which.
    const uint8_t WorldlessTicks = Reader.U8();
    for (int Tick = 0; Tick < Ticks; ++Tick)
    {
        // The worldless ticks come from bit Tick % 8 of the byte, so the pattern repeats every 8
        // ticks. Byte 0x05 makes ticks 0, 2, 8, 10 … worldless.
        const bool bWorldless = ((WorldlessTicks >> (Tick % 8)) & 1) != 0;
        UpdateMobileEnemies(bWorldless ? nullptr : &World, Objects, Step, *Collision, Level, Views);
        // Time advances after the mobile enemies move, so the turrets see the later time.
        World.Time += Step;
        UpdateTurrets(World, Step, *Collision, Level, Objects, Views);
        StepDownedDrift(Drift, Downed, Level, static_cast<uint32_t>(Step));
        // Projectiles are not stepped here; keep their list small.
        if (World.Ammo.size() > 64)
        {
            World.Ammo.clear();
        }
        for (size_t Index = 0; Index < Views.size(); ++Index)
        {
            // The players wander a little so that checks fail and scans restart.
            FMotionState& Motion = Players[Index].Motion;
            // Each player moves 7 pixels right when Tick + Index is a multiple of 16. Player 0
            // moves at ticks 0 and 16; player 1 at 15 and 31. The world position is recomputed so
            // it matches.
            if (((Tick + static_cast<int>(Index)) % 16) == 0)
            {
                Motion.Position.X += 7.0f;
                Motion.WorldPosition = ScreenToWorld(Motion.Position);
            }
        }
    }
    return 0;
}
