#pragma once

// --verify-game: the twelve self-checks, one line each, and the exit status.

#include "Verify/Checks/CheckResults.h"

#include <functional>

class FResourceArchive;

// The twelve checks in the order they run; tests swap single checks.
struct FSelfCheckSet
{
    std::function<bool()> FrameLoopSteps;
    std::function<FCheckOutcome()> TerrainCollision;
    std::function<FCheckOutcome()> PlayerMovement;
    std::function<FCheckOutcome()> PathSearch;
    std::function<FCheckReport()> DemoReplay;
    std::function<FCheckReport()> Combat;
    std::function<FCheckReport()> Patrols;
    std::function<FCheckReport()> GatesAndLifts;
    std::function<FCheckReport()> Sessions;
    std::function<bool()> Scores;
    std::function<bool()> BoundKeysPage;
    std::function<FCheckReport()> InventoryAndHelp;
};

// The game's own checks, those with data reading the archive.
FSelfCheckSet GameSelfChecks(const FResourceArchive& Archive);

// Runs every check, prints its line and gives 0 only when all passed.
int RunSelfChecks(const FSelfCheckSet& Checks);

int VerifyGameCommand(const FResourceArchive& Archive);
