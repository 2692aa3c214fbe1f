/*
 * Damage handling and enemy classification for runtime objects: shield before energy, and whether
 * an object counts as a live target.
 */
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Services/ProcessGlobals.h"

void FObject::ApplyDamage(float Damage)
{
    // A blocked or indestructible object does not even get bHit set.
    if (bIndestructible || bDamageBlocked)
    {
        return;
    }
    bHit = 1;
    // The host's snapshots carry the real values.
    if (bCoopClient)
    {
        return;
    }
    if (Shield > 0.0f)
    {
        // Overflow past the shield carries into energy. For example, Shield 10 and Damage 25 give
        // Left -15, so Shield becomes ShieldMin and Energy drops by 15.
        const float Left = static_cast<float>(static_cast<double>(Shield) - Damage);
        if (Left < 0.0f)
        {
            Shield = ShieldMin;
            Energy = static_cast<float>(static_cast<double>(Energy) + Left);
        }
        else
        {
            Shield = Left;
        }
        return;
    }
    Energy = static_cast<float>(static_cast<double>(Energy) - Damage);
}

bool FObject::IsEnemy() const
{
    return Turret.has_value() || (Mobile && Mobile->Seeker) || (Generator && Generator->bProductIsEnemy);
}

bool FObject::IsTargetableEnemy(const FLevel& Level) const
{
    // An out-of-range PlacedIndex counts as not targetable.
    if (!IsEnemy() || !(Energy > 0.0f) || bInvisible || PlacedIndex >= Level.PlacedObjects.size())
    {
        return false;
    }
    const FPlacedObject& Placed = Level.PlacedObjects[PlacedIndex];
    return !Placed.bRemoved && !Placed.bOnlyBase;
}
