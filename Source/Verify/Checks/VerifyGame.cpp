/*
 * Runs the game's self-checks from an FSelfCheckSet, prints one labelled line per check and folds
 * every result into the exit status. GameSelfChecks fills the set and captures the archive by
 * reference in the checks that read it, so the set must not outlive the archive. VerifyGameCommand
 * builds the set and runs it in one expression.
 */
#include "Verify/Checks/VerifyGame.h"

#include "Verify/Checks/CombatCheck.h"
#include "Verify/Checks/CoreChecks.h"
#include "Verify/Checks/DemoReplayCheck.h"
#include "Verify/Checks/FrontEndChecks.h"
#include "Verify/Checks/GatesAndLiftsCheck.h"
#include "Verify/Checks/PathSearchCheck.h"
#include "Verify/Checks/PatrolsCheck.h"
#include "Verify/Checks/ScoresCheck.h"
#include "Verify/Checks/SessionsCheck.h"

#include <cstdio>

namespace
{
// Turns the three result kinds into printed text and keeps bAllPassed, which stays false once any
// check has failed.
struct FTally
{
    bool bAllPassed = true;

    std::string Text(bool bPassed)
    {
        bAllPassed = bAllPassed && bPassed;
        return bPassed ? "passed" : "failed";
    }

    // A failed outcome prints its error message in place of the word failed.
    std::string Text(const FCheckOutcome& Outcome)
    {
        bAllPassed = bAllPassed && Outcome.has_value();
        return Outcome ? std::string("passed") : Outcome.error();
    }

    // A failed report prints its message without a marker: only the exit
    // status tells.
    std::string Text(const FCheckReport& Report)
    {
        bAllPassed = bAllPassed && Report.has_value();
        return Report ? *Report : Report.error();
    }
};

// Flushes so that each line is out before the next check starts.
void PrintLine(const char* Label, const std::string& Text)
{
    std::printf("%s: %s\n", Label, Text.c_str());
    std::fflush(stdout);
}
} // namespace

int RunSelfChecks(const FSelfCheckSet& Checks)
{
    FTally Tally;
    // These three run first, but their texts are held back and printed together on one line after
    // all the others.
    const std::string FrameLoop = Tally.Text(Checks.FrameLoopSteps());
    const std::string Terrain = Tally.Text(Checks.TerrainCollision());
    const std::string Movement = Tally.Text(Checks.PlayerMovement());
    PrintLine("Path search", Tally.Text(Checks.PathSearch()));
    PrintLine("Demo replay", Tally.Text(Checks.DemoReplay()));
    PrintLine("Combat", Tally.Text(Checks.Combat()));
    PrintLine("Patrols", Tally.Text(Checks.Patrols()));
    PrintLine("Gates and lifts", Tally.Text(Checks.GatesAndLifts()));
    PrintLine("Sessions", Tally.Text(Checks.Sessions()));
    PrintLine("Scores", Tally.Text(Checks.Scores()));
    PrintLine("Bound keys page", Tally.Text(Checks.BoundKeysPage()));
    PrintLine("Inventory and help", Tally.Text(Checks.InventoryAndHelp()));
    std::printf("Frame loop: %s, terrain collision: %s, player movement: %s\n", FrameLoop.c_str(), Terrain.c_str(),
                Movement.c_str());
    std::fflush(stdout);
    // Gives 0 only when every one of the twelve checks passed, else 1.
    return Tally.bAllPassed ? 0 : 1;
}

FSelfCheckSet GameSelfChecks(const FResourceArchive& Archive)
{
    FSelfCheckSet Checks;
    Checks.FrameLoopSteps = CheckFrameLoopSteps;
    Checks.TerrainCollision = CheckTerrainCollision;
    Checks.PlayerMovement = CheckPlayerMovement;
    Checks.PathSearch = CheckPathSearch;
    Checks.DemoReplay = [&Archive] { return CheckDemoReplay(Archive); };
    Checks.Combat = [&Archive] { return CheckCombat(Archive); };
    Checks.Patrols = [&Archive] { return CheckPatrols(Archive); };
    Checks.GatesAndLifts = [&Archive] { return CheckGatesAndLifts(Archive); };
    Checks.Sessions = [&Archive] { return CheckSessions(Archive); };
    // Scores is called without the archive.
    Checks.Scores = [] { return CheckScores(); };
    Checks.BoundKeysPage = CheckBoundKeysPage;
    Checks.InventoryAndHelp = [&Archive] { return CheckInventoryAndHelp(Archive); };
    return Checks;
}

int VerifyGameCommand(const FResourceArchive& Archive)
{
    return RunSelfChecks(GameSelfChecks(Archive));
}
