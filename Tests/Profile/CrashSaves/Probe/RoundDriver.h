#pragma once

// The rounds of one writer on one folder that lives across them, as a
// player's game folder does: each round starts a child that saves in a loop,
// kills it after a random delay and judges what it left; a last child then
// saves once to the end.

#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveVersions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace CrashSaves
{
// What one interrupted save may leave until the next save sweeps it: a slot
// folder in the making with its three files and their backups, and the
// eighth slot that waits for its pruning, with room to spare. It must not
// depend on the number of rounds.
inline constexpr size_t LeftoverBound = 16;
inline constexpr int ShownFailures = 5;

struct FWriterRun
{
    ESaveWriter Writer = ESaveWriter::Settings;
    size_t Rounds = 0;
    std::array<size_t, SaveOutcomeCount> Outcomes{};
    size_t FailedSaves = 0;
    size_t MaxLeftovers = 0;
    size_t FinalLeftovers = 0;
    double SaveMs = 0.0;
    std::vector<std::string> Failures;
    bool bBroken = false;

    bool Passed() const
    {
        return !bBroken && Outcomes[size_t(ESaveOutcome::Mixed)] == 0 && Outcomes[size_t(ESaveOutcome::Lost)] == 0 &&
               Outcomes[size_t(ESaveOutcome::Torn)] == 0 && FailedSaves == 0 && MaxLeftovers <= LeftoverBound &&
               FinalLeftovers == 0;
    }
    void Note(std::string Text)
    {
        if (Failures.size() < ShownFailures)
        {
            Failures.push_back(std::move(Text));
        }
    }
};

// Times the writer in a folder beside Folder, then drives its rounds in
// Folder, the kills' delays drawn from Random.
FWriterRun DriveWriter(ESaveWriter Writer, const std::filesystem::path& Folder, std::mt19937_64& Random, size_t Rounds);
} // namespace CrashSaves
