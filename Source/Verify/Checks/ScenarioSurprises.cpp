/*
 * Checks four surprise effects on one underground level: Triple Fire, Circular Fire,
 * Touch-and-destroy against a destructible object, and the stars Touch-and-destroy attaches to the
 * player. Each check clears the flag the previous one set, so they must run on the shared fixture
 * in the order CheckSurprises calls them. Firing goes through FireWeaponStep, which advances world
 * time by hand. The last two checks drive player motion and the world pass instead. The result
 * text reports the triple shot count, the volley count, the emptied class and the star count.
 */
#include "Verify/Checks/LevelScenarioChecks.h"

#include "Core/Directions.h"
#include "Game/Combat/Weapons.h"
#include "Game/Physics/Motion.h"
#include "Game/Pickups/Surprise.h"
#include "Game/Step/WorldPass.h"
#include "Services/PlayerView.h"
#include "Verify/Checks/ScenarioFixture.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
// Effect id passed to ApplySurpriseEffect and EndEffect for Touch-and-destroy; ExpectedStars is
// how many attached effects it must add for the player.
constexpr uint32_t BonusTouchAndDestroy = 12;
constexpr uint64_t ExpectedStars = 15;
constexpr FControlCommand Forward{0, 1, 0.0f, {}};

// One fire step of the player: 14 ms more world time and the fire key held;
// the live ammunition it added.
uint64_t FireWeaponStep(FScenarioFixture& Fixture)
{
    const size_t Before = Fixture.World.Ammo.size();
    Fixture.World.Time += 14;
    UseWeapon(Fixture.World, true, Fixture.Motion, Fixture.Level.PlacedObjects[Fixture.PlayerIndex],
              Fixture.PlayerIndex, 64.0f, Fixture.Player, Fixture.Messages, true);
    // The difference is clamped to 0, so a shrinking ammo list reports no shots instead of
    // wrapping the unsigned count.
    return Fixture.World.Ammo.size() > Before ? Fixture.World.Ammo.size() - Before : 0;
}

// Fires once plainly and once with Triple Fire on. It passes when the triple step adds exactly
// three times the plain shots, takes exactly one round off the slot's entry, and leaves
// TripleSpread nonzero. For example, 1 plain shot, then 3 shots while the count goes from 40 to
// 39.
std::expected<uint64_t, std::string> CheckTripleFire(FScenarioFixture& Fixture)
{
    FAmmoEntry* Entry = Fixture.World.FindSlotAmmo(Fixture.Player.Weapons.Slot, Fixture.Player);
    const uint64_t Ordinary = FireWeaponStep(Fixture);
    const FWeaponClass& Weapon = Fixture.World.WeaponClasses[Fixture.Player.Weapons.Current.ClassIndex];
    // Time moves on by the weapon's Delay, so the delay since the plain shot has passed before the
    // triple step.
    Fixture.World.Time += Weapon.Delay;
    Fixture.Player.Surprise.bTripleFire = 1;
    // Without an ammo entry there is no count to compare, so the message reports the shots of one
    // more step against 0 rounds.
    if (Entry == nullptr)
    {
        return std::unexpected(fmt::format("Triple Fire made {} shots for {} rounds", FireWeaponStep(Fixture), 0));
    }
    const float Count = Entry->Count;
    const uint64_t Triple = FireWeaponStep(Fixture);
    const float Fall = Count - Entry->Count;
    if (Ordinary == 0 || Triple != 3 * Ordinary || Fall != 1.0f || Fixture.Player.Surprise.TripleSpread == 0)
    {
        return std::unexpected(fmt::format("Triple Fire made {} shots for {} rounds", Triple, ShortNumber(Fall)));
    }
    return Triple;
}

// Fires for 215 steps (3010 ms), counting each step that added ammo as one volley. The player's
// direction must have advanced one step per volley, modulo 24. For example, from direction 22
// after 30 volleys the expected direction is WrapDirection(28).
std::expected<uint64_t, std::string> CheckCircularFire(FScenarioFixture& Fixture)
{
    Fixture.Player.Surprise.bTripleFire = 0;
    Fixture.Player.Surprise.bCircularFire = 1;
    Fixture.Player.Surprise.TripleSpread = 0;
    const int First = Fixture.Motion.Direction;
    uint64_t Volleys = 0;
    for (int Step = 0; Step < 215; ++Step)
    {
        const size_t Before = Fixture.World.Ammo.size();
        FireWeaponStep(Fixture);
        Volleys += Fixture.World.Ammo.size() != Before ? 1 : 0;
    }
    if (Volleys == 0 || Fixture.Motion.Direction != WrapDirection(First + static_cast<int>(Volleys % 24)))
    {
        return std::unexpected(fmt::format("Circular Fire turned the player from {} to {} in {} volleys", First,
                                           Fixture.Motion.Direction, Volleys));
    }
    return Volleys;
}

bool IsPlainTarget(const FObject& Object)
{
    // A target that a single touch can empty: destructible, not mobile, not a mine or generator,
    // and with energy left.
    return !Object.bIndestructible && !Object.Mobile && !Object.Mine && !Object.Generator && Object.Energy > 0.0f;
}

// Drives the player at the first plain target with bTouchAndDestroy set, trying up to 24
// directions of 300 steps each, until the target is marked hit. The target's energy must then be
// exactly 0.
std::expected<std::string, std::string> CheckTouchAndDestroy(FScenarioFixture& Fixture)
{
    Fixture.Player.Surprise.bCircularFire = 0;
    const auto Target = std::find_if(Fixture.Objects.begin(), Fixture.Objects.end(), IsPlainTarget);
    if (Target == Fixture.Objects.end())
    {
        return std::unexpected(std::string("no destructible object"));
    }
    // The target is kept by index, and each loop test reads it afresh from Objects.
    const size_t Index = static_cast<size_t>(Target - Fixture.Objects.begin());
    const FVector2 At = Target->Motion.WorldPosition;
    Fixture.Motion.bTouchAndDestroy = 1;
    for (int Direction = 0; Direction < 24 && !Fixture.Objects[Index].bHit; ++Direction)
    {
        Fixture.StandBehind(At, Direction);
        for (int Step = 0; Step < 300 && !Fixture.Objects[Index].bHit; ++Step)
        {
            StepMotion(Fixture.Motion, Fixture.Props, Forward, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects,
                       nullptr, nullptr);
        }
    }
    const FObject& Hit = Fixture.Objects[Index];
    const std::string ClassName = Fixture.Level.PlacedObjects[Hit.PlacedIndex].ClassName;
    if (!Hit.bHit || Hit.Energy != 0.0f)
    {
        return std::unexpected(
            fmt::format("Touch-and-destroy left {} with {} energy", ClassName, ShortNumber(Hit.Energy)));
    }
    return ClassName;
}

// Applies the Touch-and-destroy bonus and counts the attached effects it adds. After one world
// step, all ExpectedStars must still belong to the player; after EndEffect and another step, none
// may remain.
FCheckOutcome CheckStars(FScenarioFixture& Fixture)
{
    Fixture.Motion.bTouchAndDestroy = 0;
    // A local copy of the properties, so the fixture's Props are untouched by applying and ending
    // the effect.
    FMotionProperties Props = Fixture.Props;
    const size_t Before = Fixture.World.AttachedFx.size();
    ApplySurpriseEffect(Fixture.World, Fixture.Level, Fixture.Objects, Fixture.Motion, Fixture.PlayerIndex, Props,
                        Fixture.Player, BonusTouchAndDestroy);
    const uint64_t Added = Fixture.World.AttachedFx.size() > Before ? Fixture.World.AttachedFx.size() - Before : 0;
    const FPlayerView View = Fixture.View();
    const auto Step = [&]
    {
        UpdateAmmoFxAndDeaths(Fixture.World, 14, Fixture.Terrain, Fixture.Level, Fixture.Objects, std::span(&View, 1),
                              Fixture.Messages);
    };
    Step();
    const uint64_t Kept = CountAttachedFxOfOwner(Fixture.World.AttachedFx, Fixture.PlayerIndex);
    EndEffect(BonusTouchAndDestroy, Fixture.Motion, Props, Fixture.Player);
    Step();
    const uint64_t Left = CountAttachedFxOfOwner(Fixture.World.AttachedFx, Fixture.PlayerIndex);
    if (Added != ExpectedStars || Kept != ExpectedStars || Left != 0)
    {
        return std::unexpected(
            fmt::format("Touch-and-destroy put {} stars round the player, kept {} and left {}", Added, Kept, Left));
    }
    return {};
}
} // namespace

uint64_t CountAttachedFxOfOwner(std::span<const FAttachedFx> Attached, uint64_t Owner)
{
    // Counts every attached effect whose Owner matches, wherever it is in the list.
    return static_cast<uint64_t>(
        std::count_if(Attached.begin(), Attached.end(), [&](const FAttachedFx& Fx) { return Fx.Owner == Owner; }));
}

FCheckReport CheckSurprises(const FResourceArchive& Archive)
{
    auto Fixture = BuildScenarioFixture(Archive, "underground\\t1u1", EFixtureOrder::MotionTerrainWorld, true);
    if (!Fixture)
    {
        return std::unexpected(Fixture.error());
    }
    // Each step returns its first failure at once; the later steps rely on the fixture state the
    // earlier ones leave.
    const std::expected<uint64_t, std::string> Triple = CheckTripleFire(*Fixture);
    if (!Triple)
    {
        return std::unexpected(Triple.error());
    }
    const std::expected<uint64_t, std::string> Volleys = CheckCircularFire(*Fixture);
    if (!Volleys)
    {
        return std::unexpected(Volleys.error());
    }
    const std::expected<std::string, std::string> Target = CheckTouchAndDestroy(*Fixture);
    if (!Target)
    {
        return std::unexpected(Target.error());
    }
    if (FCheckOutcome Stars = CheckStars(*Fixture); !Stars)
    {
        return std::unexpected(Stars.error());
    }
    return fmt::format("Triple Fire put out {} shots for a round, Circular Fire turned the player through {} volleys, "
                       "Touch-and-destroy emptied a {} and circled the player with {} stars",
                       *Triple, *Volleys, *Target, ExpectedStars);
}
