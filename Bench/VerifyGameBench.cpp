// The self-checks of --verify-game on the synthetic game folder, one by one.
// Goal: the whole mode (Talox <folder> --verify-game) under 60 s on one core.

#include "Verify/Checks/CombatCheck.h"
#include "Verify/Checks/CoreChecks.h"
#include "Verify/Checks/DemoReplayCheck.h"
#include "Verify/Checks/FrontEndChecks.h"
#include "Verify/Checks/GatesAndLiftsCheck.h"
#include "Verify/Checks/LevelScenarioChecks.h"
#include "Verify/Checks/PathSearchCheck.h"
#include "Verify/Checks/PatrolsCheck.h"
#include "Verify/Checks/ScoresCheck.h"
#include "Verify/Checks/SessionsCheck.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

#include <benchmark/benchmark.h>

namespace
{
// Opens the demo archive on the first call only; later calls return the same object, and the
// result of the open is not checked.
const FResourceArchive& DemoArchive()
{
    static FResourceArchive Archive;
    static const bool bOpened = Archive.Open(DemoGameFolder() / "qz-data.rsc");
    (void)bOpened;
    return Archive;
}

// Runs the check once per iteration and keeps its result alive, so the call cannot be dropped.
template <typename TCheck>
void RunCheck(benchmark::State& State, TCheck Check)
{
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(Check());
    }
}

void CombatSweep(benchmark::State& State)
{
    for (auto _ : State)
    {
        // Fresh tallies on each iteration, so the counts of one sweep do not carry into the next.
        FCombatTallies Tallies;
        // The first call to DemoArchive opens the archive, so that cost lands in the first timed
        // iteration of whichever benchmark calls it first.
        benchmark::DoNotOptimize(SweepCombatLevels(DemoArchive(), Tallies));
    }
}

// The three checks are joined with &&, so a failing check skips the ones after it and shortens the
// measured time.
BENCHMARK_CAPTURE(RunCheck, CoreChecks,
                  [] { return CheckFrameLoopSteps() && CheckTerrainCollision() && CheckPlayerMovement(); })
    ->Unit(benchmark::kMillisecond);
// Each capture is registered as RunCheck/<name>; CoreChecks, PathSearch and Scores take no
// archive, and the rest share the demo archive.
BENCHMARK_CAPTURE(RunCheck, PathSearch, [] { return CheckPathSearch(); })->Unit(benchmark::kMillisecond);
BENCHMARK(CombatSweep)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Mines, [] { return CheckMines(DemoArchive()); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Surprises, [] { return CheckSurprises(DemoArchive()); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Difficulty, [] { return CheckDifficultySwitches(DemoArchive()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Patrols, [] { return CheckPatrols(DemoArchive()); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, GatesAndLifts, [] { return CheckGatesAndLifts(DemoArchive()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Sessions, [] { return CheckSessions(DemoArchive()); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, Scores, [] { return CheckScores(); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, DemoReplay, [] { return CheckDemoReplay(DemoArchive()); })->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCheck, InventoryAndHelp, [] { return CheckInventoryAndHelp(DemoArchive()); })
    ->Unit(benchmark::kMillisecond);
} // namespace
