/*
 * Turns a trigger pull into projectiles or mines. FireWeapon checks the weapon's delay and picks
 * an ammo class from the player's entry or the weapon's default. For each active gun and each
 * spread offset it computes a muzzle point and pushes either an FMineDrop or a projectile from
 * MakeProjectile into the world, with smoke at the muzzle. Units are charged on the entry passed
 * in, and sloped projectiles copy the slope kept by UpdateFireSlope.
 */
#include "Game/Combat/Weapons.h"

#include "Core/Directions.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Text/TextHelpers.h"

#include <cmath>
#include <span>

namespace
{
// The muzzle offset of the left gun: a ground-plane half gap six direction
// steps on from the firing direction, in level pixels.
FVector2 GunOffset(int32_t Direction, float Gap)
{
    const double Half = static_cast<double>(Gap) * 0.5;
    const double Angle = Direction * -0.2617993950843811;
    const double S = std::sin(Angle) * Half;
    const double C = static_cast<float>(std::cos(Angle) * Half);
    return {static_cast<float>((C - S) * 0.8944271802902222), static_cast<float>((C + S) * 0.4472135901451111)};
}

FVector2 AddScaledDirection(FVector2 Point, int32_t Direction, float Length)
{
    const FVector2 Offset = DirectionVector(Direction, Length);
    return {AddF(Point.X, Offset.X), AddF(Point.Y, Offset.Y)};
}

// With one gun only side 0 runs and it is always on. Alternated fire lets side 0 fire when
// bAlternate is true and side 1 when it is false. FireWeapon flips the flag on each call that
// passes the delay and ammo checks, so a single alternated gun fires every second such call.
bool SideFires(const FWeaponClass& Weapon, const FWeaponState& State, bool bTwoGuns, int Side)
{
    const bool bGunOn = !bTwoGuns || (Side == 0 ? Weapon.bLeftSide : Weapon.bRightSide);
    const bool bTurn = !Weapon.bAlternatedFire || (Side == 0 ? State.bAlternate : !State.bAlternate);
    return bGunOn && bTurn;
}

// Without a fixed start distance the muzzle is pushed out by a random amount below the truncated
// Size*0.4*10. Size 5 gives a bound of 20 and distances 0 to 19. A bound of 0 gives 0, though a
// random value is still consumed.
uint32_t StartDistance(FWorld& WorldState, const FWeaponClass& Weapon, const FFireOrigin& Origin)
{
    if (Weapon.StartDistance != 0)
    {
        return static_cast<uint32_t>(Weapon.StartDistance);
    }
    const uint32_t Value = WorldState.Random.Next();
    const uint32_t Bound =
        static_cast<uint32_t>(TruncateToInt64(static_cast<double>(Origin.Size) * 0.4000000059604645 * 10.0));
    return Bound != 0 ? Value % Bound : 0;
}

FAmmo MakeProjectile(const FWorld& WorldState, uint64_t ClassIndex, const FWeaponClass& Weapon,
                     const FWeaponState& State, const FFireOrigin& Origin, FVector2 Muzzle)
{
    const FAmmoClass& Class = WorldState.AmmoClasses[ClassIndex];
    FAmmo Ammo;
    Ammo.ClassIndex = ClassIndex;
    Ammo.Motion.Position = Muzzle;
    Ammo.Motion.PrevPosition = Muzzle;
    Ammo.Motion.WorldPosition = ScreenToWorld(Muzzle);
    const FVector2 Unit = RotatedDirectionVector(Origin.Direction, 0);
    const float Thrust = Class.Props.ThrustInitial;
    // The shooter's velocity is added to the class's initial thrust along the firing direction.
    Ammo.Motion.Inertia = {AddF(MulF(Unit.X, Thrust), Origin.Velocity.X),
                           AddF(MulF(Unit.Y, Thrust), Origin.Velocity.Y)};
    Ammo.Motion.Thrust = Thrust;
    Ammo.Motion.Direction = Origin.Direction;
    Ammo.Motion.Heading = 1;
    Ammo.Motion.TargetHeading = 1;
    Ammo.Altitude = Weapon.FireAltitude != 0 ? Weapon.FireAltitude : Origin.Altitude;
    // Only a negative initial slope makes sloped ammo, which records its launch altitude and the
    // current slope; other ammo gets zeros.
    Ammo.bSloped = Weapon.InitialSlope < 0.0f;
    Ammo.LaunchAltitude = Ammo.bSloped ? static_cast<float>(Ammo.Altitude) : 0.0f;
    Ammo.Slope = Ammo.bSloped ? State.Slope : 0.0f;
    Ammo.DamageAfter = Class.DamageAfter;
    Ammo.Owner = Origin.Owner;
    Ammo.Energy = Class.Energy;
    Ammo.CreateTimers = MakeCreateTimers(Class.Creates);
    return Ammo;
}

// The entry's name is lowercased before lookup, with the weapon's own ammo name as the fallback.
std::optional<uint64_t> PickAmmoClass(const FWorld& WorldState, const FWeaponClass& Weapon, const FAmmoEntry* Entry)
{
    if (Entry != nullptr)
    {
        if (auto Index = FindAmmoClass(WorldState, ToLowerCopy(Entry->Name)))
        {
            return Index;
        }
    }
    return FindAmmoClass(WorldState, Weapon.AmmoName);
}

// Whether the delay since the last shot still runs; restarts it otherwise.
bool DelayRunning(const FWorld& WorldState, FWeaponState& State, const FWeaponClass& Weapon)
{
    // A LastShotTime of 0 means no shot yet, so the timer starts now. Unsigned subtraction keeps
    // Since right across a time wrap. With a delay of 300 and a last shot at 1000, time 1200 still
    // waits, while 1300 fires and restarts the timer. A second request in the same tick is not
    // held.
    if (State.LastShotTime == 0)
    {
        State.LastShotTime = WorldState.Time;
    }
    const uint32_t Delay = State.DelayOverride ? *State.DelayOverride : static_cast<uint32_t>(Weapon.Delay);
    const uint32_t Since = static_cast<uint32_t>(WorldState.Time) - static_cast<uint32_t>(State.LastShotTime);
    if (State.LastShotTime != WorldState.Time && Since < Delay)
    {
        return true;
    }
    State.LastShotTime = WorldState.Time;
    return false;
}
} // namespace

FVector2 DirectionVector(int32_t Direction, float Length)
{
    const FVector2 Unit = ScreenDirectionTable[static_cast<size_t>(WrapDirection(Direction))];
    return {MulF(Unit.X, Length), MulF(Unit.Y, Length)};
}

void UpdateFireSlope(FWeaponState& State, const FWeaponClass& WeaponClass, bool bFire)
{
    if (WeaponClass.InitialSlope == 0.0f)
    {
        return;
    }
    // While the trigger stays held the slope steps by SlopeStep towards 0 and is clamped there; a
    // press or release resets it. An initial slope of -1 with step 0.25 gives -1, -0.75, -0.5,
    // -0.25, 0.
    if (bFire && State.bFiring)
    {
        if (State.Slope != 0.0f)
        {
            State.Slope = AddF(WeaponClass.SlopeStep, State.Slope);
            if (State.Slope > 0.0f)
            {
                State.Slope = 0.0f;
            }
        }
        return;
    }
    State.bFiring = bFire;
    State.Slope = WeaponClass.InitialSlope;
}

EFireResult FireWeapon(FWorld& WorldState, FWeaponState& State, const FFireOrigin& Origin, FAmmoEntry* Entry)
{
    if (State.ClassIndex >= WorldState.WeaponClasses.size())
    {
        return FireImpossible;
    }
    const FWeaponClass& Weapon = WorldState.WeaponClasses[State.ClassIndex];
    // The delay is checked and restarted before ammunition is looked at, so a shot refused for
    // lack of ammo still resets the timer.
    if (DelayRunning(WorldState, State, Weapon))
    {
        return FireDelayRunning;
    }
    const auto ClassIndex = PickAmmoClass(WorldState, Weapon, Entry);
    // A NaN count passes, as the comparison always let it.
    if (Entry == nullptr || Entry->Count < 1.0f || !ClassIndex || Origin.Direction == NoDirection)
    {
        return FireImpossible;
    }
    const FAmmoClass& Class = WorldState.AmmoClasses[*ClassIndex];
    const bool bTwoGuns = Weapon.WeaponsGap != 0.0f;
    const FVector2 Gun = bTwoGuns ? GunOffset(Origin.Direction, Weapon.WeaponsGap) : FVector2{};
    if (Weapon.bAlternatedFire)
    {
        State.bAlternate = !State.bAlternate;
    }
    // With a triple spread, shots go six direction steps to either side and straight ahead, and
    // each side shot is pushed out by TripleSpread pixels. Otherwise only the straight shot fires.
    static constexpr int32_t SpreadOffsets[] = {6, -6, 0};
    const std::span<const int32_t> Shots = Origin.TripleSpread != 0 ? std::span<const int32_t>(SpreadOffsets)
                                                                    : std::span<const int32_t>(SpreadOffsets + 2, 1);
    bool bUnitTaken = false;
    for (int Side = 0; Side < (bTwoGuns ? 2 : 1); ++Side)
    {
        if (!SideFires(Weapon, State, bTwoGuns, Side))
        {
            continue;
        }
        const float Distance = static_cast<float>(StartDistance(WorldState, Weapon, Origin));
        for (const int32_t Offset : Shots)
        {
            FVector2 Muzzle = Origin.Position;
            if (Offset != 0)
            {
                Muzzle = AddScaledDirection(Muzzle, Origin.Direction + Offset, static_cast<float>(Origin.TripleSpread));
            }
            Muzzle = AddScaledDirection(Muzzle, Origin.Direction, Distance);
            // Side 0 takes the gun offset and side 1 takes its mirror.
            if (bTwoGuns)
            {
                const float Sign = Side == 0 ? 1.0f : -1.0f;
                Muzzle = {AddF(Muzzle.X, Sign * Gun.X), AddF(Muzzle.Y, Sign * Gun.Y)};
            }
            if (Class.bMine)
            {
                WorldState.MineDrops.push_back(
                    FMineDrop{*ClassIndex, Muzzle.X, Muzzle.Y, Origin.Direction, Origin.Owner});
            }
            else
            {
                WorldState.Ammo.push_back(MakeProjectile(WorldState, *ClassIndex, Weapon, State, Origin, Muzzle));
            }
            WorldState.SpawnFx(Weapon.SmokeFx, Muzzle.X, Muzzle.Y,
                               static_cast<float>(int64_t{Origin.Altitude} + 2 + Weapon.SmokeAltitude), 0.0f, 0.0f);
            // With multi fire only the first shot of the call is charged; otherwise every shot
            // costs one unit.
            if (!(WorldState.bMultiFire && bUnitTaken))
            {
                Entry->Count = AddF(Entry->Count, -1.0f);
                bUnitTaken = true;
            }
            // Firing stops once fewer than one unit is left. With two units, three spread shots
            // and no multi fire, the third shot does not fire. With multi fire, a single remaining
            // unit gives one shot.
            if (Entry->Count < 1.0f)
            {
                return FireFired;
            }
        }
    }
    return FireFired;
}
