#pragma once

// Rounds of saves of one slot from several games at once, on one folder that
// lives across the rounds as a player's game folder does. A first save makes
// the slot, and the player's own files go into it (for the writers of the
// default slot). Each round then starts a group of savers that save
// distinct versions at the same moment (one of them killed at a random
// instant in some rounds, where asked for), and one more save alone. After
// each group the folder is loaded with the game's own loaders and judged;
// after the last round nothing may be left over.
//
// The savers may save through other mounts of the folder as well, as games
// on other machines that share a game folder do, each in a pid namespace of
// its own where asked; the loads go through the first. Each saver marks the
// time it holds the lock (LockWatch.h), so that two holders at once show.
// With stale locks, half the rounds start with an ended game's lock file at
// the lock's name (EndedLock.h), and in half the rounds each saver holds up
// for a random moment at its first test of the folder's lock, so that one
// may judge the old lock ended while another breaks it and takes the lock.

#include "Profile/CrashSaves/SaveVersions.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
struct FConcurrentPlan
{
    size_t Rounds = 15;
    size_t Savers = 3;
    bool bKills = false;
    bool bWithoutFlags = false;
    bool bOwnPidNamespaces = false;
    bool bStaleLocks = false;
    // The file on the local disk on which the savers mark the time they
    // hold the lock.
    std::filesystem::path Marker;
};

// What a run can find wrong, each counted and shown apart.
enum class EConcurrentFault : uint8_t
{
    // Counted per save: one that reported failure, one that found the lock
    // held by another while it worked.
    FailedSave,
    TwoHolders,
    // Counted per load (one after each group): the player's files gone, a
    // save that does not load whole, a save lost.
    CarriedLost,
    Broken,
    Lost,
    // Entries left over after the last save.
    LeftOver,
    // A saver did not start, hung or ended without a word; the run stopped.
    Stopped,
};

inline constexpr size_t ConcurrentFaultKinds = 7;

// "failed-save", "two-holders", ...
std::string_view ConcurrentFaultName(EConcurrentFault Fault);

struct FConcurrentRun
{
    ESaveWriter Writer = ESaveWriter::DefaultSession;
    size_t Rounds = 0;
    // Of them, those that started with an ended game's lock file.
    size_t StaleRounds = 0;
    size_t Saves = 0;
    size_t Killed = 0;
    double Seconds = 0.0;
    std::array<size_t, ConcurrentFaultKinds> Faults{};
    // The first few of each kind, in the order they were found.
    std::vector<std::string> Failures;
    // Copies of the folder as the group that first found a kind left it,
    // before the game's loaders ran.
    struct FFaultCopy
    {
        EConcurrentFault Fault;
        std::filesystem::path Folder;
    };
    std::vector<FFaultCopy> FirstFaultCopies;

    size_t Count(EConcurrentFault Fault) const { return Faults[static_cast<size_t>(Fault)]; }
    bool Passed() const;
    // Counts the fault, and keeps the text while few of its kind are kept.
    void Note(EConcurrentFault Fault, std::string Text);
};

// Paths: the writer's folder through each mount of it, the one that the
// loads go through first.
FConcurrentRun DriveConcurrentWriter(ESaveWriter Writer, std::vector<std::filesystem::path> Paths,
                                     std::mt19937_64& Random, const FConcurrentPlan& Plan);
} // namespace CrashSaves
