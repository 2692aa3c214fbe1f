/*
 * Applies a difficulty row to the player and the enemies. The call with bFirst set captures base
 * values: the player's maxima, and for each enemy the scan delays and ranges of its seeker or
 * turret part. Every later call scales from these bases, so levels do not compound. Shield-up
 * steps keep their last ratio instead of a base. Objects that were never captured are not touched.
 */
#include "Game/Build/Difficulty.h"

#include "Core/Truncation.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"

#include <algorithm>

namespace
{
// A ratio of exactly 1 restores the base value untouched, so that returning
// to the normal level never leaves rounding behind.
int32_t ScaleScanDelay(int32_t Base, float Ratio)
{
    if (Ratio == 1.0f)
    {
        return Base;
    }
    // For example, a base of 1000 with ratio 0.5 gives 500.
    return static_cast<int32_t>(TruncateToInt64(static_cast<float>(Base) * Ratio));
}

float ScaleScanRange(float Base, float Ratio)
{
    if (Ratio == 1.0f)
    {
        return Base;
    }
    // The scaled range is truncated to a whole number. For example, a base of 300 with ratio 2
    // gives 600.
    return static_cast<float>(TruncateToInt64(Base * Ratio));
}

// Shield-up steps keep the ratio they were last scaled by and are scaled
// back through it, so no base value is needed for them.
void RescaleShieldUpStep(float& Step, float& AppliedRatio, float NewRatio)
{
    // A step of 10 at ratio 1 rescaled to 3 becomes 30, and going back to 1 gives 30 / 3 * 1 = 10.
    // An applied ratio of 0 is never divided by.
    if (NewRatio != AppliedRatio && AppliedRatio != 0.0f)
    {
        Step = Step / AppliedRatio * NewRatio;
        AppliedRatio = NewRatio;
    }
}

void ApplyToPlayer(const FDifficultyRow& Row, FPlayerState& Player, bool bFirst)
{
    if (bFirst)
    {
        // Only the first application captures maxima, so later calls scale from the values the
        // class gave.
        Player.BaseShieldMax = Player.ShieldMax;
        Player.BaseEnergyMax = Player.EnergyMax;
        Player.ShieldUpRatio = 1.0f;
    }
    Player.ShieldMax = Row.PlayerShieldMax > 0.0f ? Row.PlayerShieldMax : Player.BaseShieldMax;
    // The current values are clamped to the new maxima, so lowering a maximum also lowers what the
    // player holds.
    Player.Shield = std::min(Player.Shield, Player.ShieldMax);
    // Only exactly 1 restores the base; any other value, 0 included, becomes the maximum itself.
    Player.EnergyMax = Row.PlayerEnergyMax == 1.0f ? Player.BaseEnergyMax : Row.PlayerEnergyMax;
    Player.Energy = std::min(Player.Energy, Player.EnergyMax);
    RescaleShieldUpStep(Player.ShieldUpStep, Player.ShieldUpRatio, Row.PlayerShieldUpStepRatio);
}

FSeekerPart* FindSeeker(FObject& Object)
{
    // A seeker is found only on a mobile object that has a seeker part.
    return Object.Mobile && Object.Mobile->Seeker ? &*Object.Mobile->Seeker : nullptr;
}

void CaptureEnemyBase(FObject& Object)
{
    const FSeekerPart* Seeker = FindSeeker(Object);
    // A missing part is captured as 0.
    Object.BaseSeekerScanDelay = Seeker ? Seeker->Follower.ScanDelay : 0;
    Object.BaseSeekerScanRange = Seeker ? Seeker->SensorRange : 0.0f;
    Object.BaseTurretScanDelay = Object.Turret ? Object.Turret->ScanDelay : 0;
    Object.BaseTurretSensorRange = Object.Turret ? Object.Turret->SensorRange : 0.0f;
    Object.ShieldUpRatio = 1.0f;
    Object.bDifficultyBase = 1;
}

// Scales the scanning of the seeker or turret part and returns its weapon,
// or null when the part has none.
FWeaponState* ScaleScanning(const FDifficultyRow& Row, FObject& Object)
{
    // A seeker takes precedence; the turret is scaled only on objects without one. A seeker
    // without a weapon class returns null, so its fire delay is left alone.
    if (FSeekerPart* Seeker = FindSeeker(Object))
    {
        Seeker->Follower.ScanDelay = ScaleScanDelay(Object.BaseSeekerScanDelay, Row.EnemyScanDelayRatio);
        Seeker->SensorRange = ScaleScanRange(Object.BaseSeekerScanRange, Row.EnemyScanRangeRatio);
        return Seeker->WeaponClass ? &Seeker->Weapon : nullptr;
    }
    if (Object.Turret)
    {
        Object.Turret->ScanDelay = ScaleScanDelay(Object.BaseTurretScanDelay, Row.EnemyScanDelayRatio);
        Object.Turret->SensorRange = ScaleScanRange(Object.BaseTurretSensorRange, Row.EnemyScanRangeRatio);
        return &Object.Turret->Weapon;
    }
    return nullptr;
}

void ScaleFireDelay(const FDifficultyRow& Row, const FWorld& World, FWeaponState& Weapon)
{
    // A weapon with an out-of-range class index keeps its delay.
    if (Weapon.ClassIndex >= World.WeaponClasses.size())
    {
        return;
    }
    if (Row.EnemyFireDelayRatio == 1.0f)
    {
        // Clearing the override makes the class delay apply again.
        Weapon.DelayOverride.reset();
        return;
    }
    // For example, a class delay of 400 with ratio 0.5 gives an override of 200.
    const float Delay = static_cast<float>(World.WeaponClasses[Weapon.ClassIndex].Delay) * Row.EnemyFireDelayRatio;
    Weapon.DelayOverride = static_cast<uint32_t>(TruncateToInt64(Delay));
}
} // namespace

void ApplyDifficulty(const FDifficultyRow& Row, const FWorld& World, std::span<FObject> Objects, FPlayerState& Player,
                     bool bFirst)
{
    ApplyToPlayer(Row, Player, bFirst);
    for (FObject& Object : Objects)
    {
        // Only enemies are captured, and only on the first application.
        if (bFirst && Object.IsEnemy())
        {
            CaptureEnemyBase(Object);
        }
        if (!Object.bDifficultyBase)
        {
            continue;
        }
        FWeaponState* Weapon = ScaleScanning(Row, Object);
        RescaleShieldUpStep(Object.ShieldUpStep, Object.ShieldUpRatio, Row.EnemyShieldUpStepRatio);
        if (Weapon)
        {
            ScaleFireDelay(Row, World, *Weapon);
        }
    }
}
