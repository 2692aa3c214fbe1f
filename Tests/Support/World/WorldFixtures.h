#pragma once

// Worlds for tests of firing, projectiles, FX and deaths: class blocks of
// weapons, ammunition and FX written straight into a level record, FX
// classes with synthetic animations, and player views over owned records.

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/FxRecords.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldRecords.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Text/TextHelpers.h"
#include "Services/PlayerView.h"
#include "Support/BlockTextBuilder.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Fixture
{
// A level with only an extent and classes, for class loading and flight.
inline FLevel WorldLevel(uint32_t Width = 4096, uint32_t Height = 4096)
{
    FLevel Level;
    Level.Width = Width;
    Level.Height = Height;
    return Level;
}

inline void AddLevelClass(FLevel& Level, std::string_view Name, FBlock Block)
{
    Block.Keyword = "CLASS";
    Block.Name = std::string(Name);
    Level.Classes[ToLowerAscii(Name)] = std::move(Block);
}

// A weapon class whose TYPE Weapon block has the given keys; Extra adds
// further children (more weapon blocks).
inline FBlock WeaponClassBlock(std::initializer_list<FBlockProperty> WeaponKeys,
                               std::initializer_list<FBlockProperty> ClassKeys = {}, std::vector<FBlock> Extra = {})
{
    FBlock Block = MakeBlock("CLASS", "", ClassKeys);
    Block.Children.push_back(MakeBlock("TYPE", "Weapon", WeaponKeys));
    for (FBlock& Child : Extra)
    {
        Block.Children.push_back(std::move(Child));
    }
    return Block;
}

// An ammunition class with a weight of 1 unless ClassChildren say otherwise.
inline FBlock AmmoClassBlock(std::initializer_list<FBlockProperty> AmmoKeys,
                             std::initializer_list<FBlockProperty> ClassKeys = {},
                             std::vector<FBlock> ClassChildren = {})
{
    FBlock Block = MakeBlock("CLASS", "", ClassKeys);
    Block.Children.push_back(MakeBlock("TYPE", "Ammo", AmmoKeys));
    for (FBlock& Child : ClassChildren)
    {
        Block.Children.push_back(std::move(Child));
    }
    return Block;
}

// An FX class of Frames frames lasting Duration ticks each.
inline FFxClass SyntheticFxClass(std::string Name, size_t Frames, uint32_t Duration = 1)
{
    FFxClass Class;
    Class.Name = std::move(Name);
    Class.Animation.Name = "fx";
    for (size_t Frame = 0; Frame < Frames; ++Frame)
    {
        FGafFrame Record;
        Record.Bitmap = 1;
        Record.Duration = Duration;
        Class.Animation.Frames.push_back(Record);
    }
    Class.StretchRatio = 1.0f;
    return Class;
}

// The level-pixel point Distance ground units from From in a direction.
inline FVector2 GroundAhead(FVector2 From, int32_t Direction, float Distance)
{
    const FVector2 World = ScreenToWorld(From);
    const FVector2 Unit = RotatedDirectionVector(Direction, 0);
    return WorldToScreen({World.X + Unit.X * 10.0f * Distance, World.Y + Unit.Y * 10.0f * Distance});
}

// A plain shell: thrust 100, weight 1, radius 4, no friction, 10 damage,
// no blast.
inline FAmmoClass ShellClass(std::string Name)
{
    FAmmoClass Shell;
    Shell.Name = std::move(Name);
    Shell.Props.ThrustInitial = 100.0f;
    Shell.Props.ThrustMax = 100.0f;
    Shell.Props.SpeedMax = 1000.0f;
    Shell.Props.Weight = 1.0f;
    Shell.Props.Radius = 4.0f;
    Shell.Props.FrictionFactor = {1.0f, 1.0f};
    Shell.Damage = 10.0f;
    return Shell;
}

// A projectile of the first ammunition class leaving From at full thrust,
// 5 pixels above the ground.
inline FAmmo ShellLeaving(FVector2 From, int32_t Direction, uint64_t Owner)
{
    FAmmo Ammo;
    Ammo.Motion.Position = From;
    Ammo.Motion.PrevPosition = From;
    Ammo.Motion.WorldPosition = ScreenToWorld(From);
    Ammo.Motion.Direction = Direction;
    Ammo.Motion.Thrust = 100.0f;
    const FVector2 Unit = RotatedDirectionVector(Direction, 0);
    Ammo.Motion.Inertia = {Unit.X * 100.0f, Unit.Y * 100.0f};
    Ammo.Altitude = 5;
    Ammo.Owner = Owner;
    return Ammo;
}

// One player craft with everything a player view points to.
struct FTestPlayer
{
    FMotionState Motion;
    FPlayerState State;
    uint64_t PlacedIndex = 0;
    float Radius = 20.0f;

    FTestPlayer(FVector2 Position, uint64_t Placed, float Energy = 100.0f) : PlacedIndex(Placed)
    {
        Motion.Position = Position;
        Motion.PrevPosition = Position;
        Motion.WorldPosition = ScreenToWorld(Position);
        State.Energy = Energy;
        State.EnergyMax = Energy;
    }

    FPlayerView View()
    {
        FPlayerView View;
        View.Motion = &Motion;
        View.Radius = Radius;
        View.State = &State;
        View.PlacedIndex = PlacedIndex;
        View.Name = "Ace";
        return View;
    }
};
} // namespace Fixture
