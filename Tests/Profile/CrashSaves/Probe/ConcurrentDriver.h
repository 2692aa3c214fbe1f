#pragma once

// Rounds of saves of one slot from several games at once, on one folder that
// lives across the rounds as a player's game folder does. A first save makes
// the slot, and the player's own files go into it (for the writers of the
// default slot). Each round then starts a group of savers that save
// distinct versions at the same moment (one of them killed at a random
// instant in some rounds, where asked for), and one more save alone. After
// each group the folder is loaded with the game's own loaders and judged;
// after the last round nothing may be left over.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace CrashSaves
{
struct FConcurrentPlan
{
    size_t Rounds = 15;
    size_t Savers = 3;
    bool bKills = false;
    bool bWithoutFlags = false;
};

struct FConcurrentRun
{
    ESaveWriter Writer = ESaveWriter::DefaultSession;
    size_t Rounds = 0;
    size_t Saves = 0;
    size_t FailedSaves = 0;
    size_t Killed = 0;
    // Loads (one after each group) that found the player's files gone,
    // a save broken, or a save lost.
    size_t CarriedLost = 0;
    size_t Broken = 0;
    size_t Lost = 0;
    size_t FinalLeftovers = 0;
    double Seconds = 0.0;
    std::vector<std::string> Failures;
    // A copy of the folder as the group that first failed left it, before
    // the game's loaders ran.
    std::filesystem::path FirstFailureCopy;
    // The run stopped: a saver did not start, hung or ended without a word.
    bool bStopped = false;

    bool HasFailed() const { return FailedSaves + CarriedLost + Broken + Lost > 0; }
    bool Passed() const { return !bStopped && !HasFailed() && FinalLeftovers == 0; }
    void Note(std::string Text);
};

FConcurrentRun DriveConcurrentWriter(ESaveWriter Writer, const std::filesystem::path& Folder, std::mt19937_64& Random,
                                     const FConcurrentPlan& Plan);
} // namespace CrashSaves
