/*
 * Turns a player count into an enemy strength factor and rescales every enemy's energy and shields
 * from the stored factor to the new one, so a repeated call with an unchanged count does nothing.
 */
#include "Coop/Adapters/CoopStrength.h"

#include "Game/State/ObjectTypes.h"

float StrengthForPlayerCount(size_t ActivePlayers)
{
    const size_t Extra = ActivePlayers > 1 ? ActivePlayers - 1 : 0;
    return 1.0f + 0.6f * static_cast<float>(Extra);
}

void ScaleForPlayerCount(size_t ActivePlayers, float& StrengthFactor, std::span<FObject> Objects)
{
    const float Factor = StrengthForPlayerCount(ActivePlayers);
    if (Factor == StrengthFactor)
    {
        return;
    }
    // Dividing by the stored factor keeps the scaling relative: going from 2 players (1.6) to 3
    // (2.2) multiplies by 2.2 / 1.6 = 1.375.
    const float Ratio = Factor / StrengthFactor;
    for (FObject& Object : Objects)
    {
        if (Object.IsEnemy())
        {
            Object.Energy *= Ratio;
            Object.Shield *= Ratio;
            Object.ShieldMax *= Ratio;
        }
    }
    StrengthFactor = Factor;
}
