/*
 * Runs the combat self-check as a chain of stages and stops at the first that fails, passing its
 * message on. The turret timer check runs first; the level sweep then fills one FCombatTallies,
 * which every later tally rule reads. The data-free rules, the duel and generator thresholds and
 * the six scenario checks follow. On success the report is the tally sentence from Describe
 * followed by each scenario report, each after "; ".
 */
#include "Verify/Checks/CombatCheck.h"

#include "Verify/Checks/LevelScenarioChecks.h"

#include <fmt/format.h>

namespace
{
// Pairs a scenario check with the label that prefixes its failure message.
struct FScenario
{
    const char* Prefix;
    FCheckReport (*Run)(const FResourceArchive&);
};

std::string Describe(const FCombatTallies& Tallies)
{
    return fmt::format("{} levels, {} player shots, {} turret shots while spinning, {} grenades bounced (sparking in "
                       "{} levels), {} objects destroyed, {} turrets wrecked, {} objects dropped, at least {} effects; "
                       "{} turret duels: {} shots, {:.0f} damage taken; {} cop duels ({} classes): {} shots; {} of {} "
                       "generators gave birth",
                       Tallies.Levels, Tallies.PlayerShots, Tallies.SpinTurretShots, Tallies.GrenadesBounced,
                       Tallies.SparkingLevels, Tallies.Destroyed, Tallies.Wrecked, Tallies.Dropped, Tallies.Effects,
                       Tallies.TurretDuels, Tallies.TurretDuelShots, Tallies.DamageTaken, Tallies.CopDuels,
                       Tallies.CopClasses.size(), Tallies.CopDuelShots, Tallies.Births, Tallies.Generators);
}

// Applies the tally thresholds in order and returns the first that fails. The birth rule needs at
// least 90% of generators to breed, in integers: 18 births of 20 gives 180, not below 180, and
// passes, while 17 gives 170 and fails; zero generators passes. A sweep with no turret duel passes
// the turret rule, but at least one cop duel with a shot is required.
FCheckOutcome CheckDuelsAndGenerators(const FCombatTallies& Tallies)
{
    if (10 * Tallies.Births < 9 * Tallies.Generators)
    {
        return std::unexpected(fmt::format("{} of {} generators gave birth", Tallies.Births, Tallies.Generators));
    }
    if (Tallies.TurretDuels != 0 && Tallies.TurretDuelShots == 0)
    {
        return std::unexpected(fmt::format("no turret fired in {} duels", Tallies.TurretDuels));
    }
    if (Tallies.GrenadesBounced == 0)
    {
        return std::unexpected(std::string("no grenade bounced off the terrain"));
    }
    if (Tallies.CopDuels == 0 || Tallies.CopDuelShots == 0)
    {
        return std::unexpected(fmt::format("no cop fired in {} duels", Tallies.CopDuels));
    }
    return {};
}
} // namespace

FCheckReport CheckCombat(const FResourceArchive& Archive)
{
    if (FCheckOutcome Timers = CheckTurretTimers(); !Timers)
    {
        return std::unexpected(Timers.error());
    }
    FCombatTallies Tallies;
    if (FCheckOutcome Swept = SweepCombatLevels(Archive, Tallies); !Swept)
    {
        return std::unexpected(Swept.error());
    }
    // The sweep as a whole needs at least one dropped object and one wrecked turret.
    if (Tallies.Dropped == 0 || Tallies.Wrecked == 0)
    {
        return std::unexpected(fmt::format("{} objects dropped, {} wrecks", Tallies.Dropped, Tallies.Wrecked));
    }
    for (FCheckOutcome (*Rule)() : {CheckTimedCode, CheckEverySurprise})
    {
        if (FCheckOutcome Outcome = Rule(); !Outcome)
        {
            return std::unexpected(Outcome.error());
        }
    }
    if (FCheckOutcome Outcome = CheckDuelsAndGenerators(Tallies); !Outcome)
    {
        return std::unexpected(Outcome.error());
    }
    const FScenario Scenarios[] = {
        {"Mines", CheckMines},          {"Surprises", CheckSurprises},  {"Orbiters", CheckFinalPcOrbiters},
        {"Debris", CheckBigBoomDebris}, {"Weld seams", CheckWeldSeams}, {"Difficulty", CheckDifficultySwitches}};
    std::string Reports;
    for (const FScenario& Scenario : Scenarios)
    {
        const FCheckReport Report = Scenario.Run(Archive);
        if (!Report)
        {
            return std::unexpected(fmt::format("{}: {}", Scenario.Prefix, Report.error()));
        }
        Reports += "; " + *Report;
    }
    // The spark rule is checked only after all six scenarios pass, so a scenario failure is
    // reported first.
    if (Tallies.SparkingLevels == 0)
    {
        return std::unexpected(std::string("no bouncing grenade threw off a spark"));
    }
    return Describe(Tallies) + Reports;
}
