#pragma once

// The probe's command line.

#include "Profile/CrashSaves/SaveVersions.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

namespace CrashSaves
{
// A concurrent round's savers at once, at most.
inline constexpr size_t MostSavers = 16;

struct FOptions
{
    size_t Rounds = 15;
    std::filesystem::path Folder;
    uint64_t Seed = std::random_device()();
    std::vector<ESaveWriter> Writers;
    // The concurrent round, and its own options.
    bool bConcurrent = false;
    size_t Savers = 3;
    bool bKills = false;
    bool bWithoutFlags = false;
    // The same folder through other mounts of it, as other machines see a
    // shared game folder.
    std::vector<std::filesystem::path> Mirrors;
    bool bOwnPidNamespaces = false;
    bool bStaleLocks = false;
};

// The options of [--rounds N] [--folder DIR] [--seed S] [WRITER...], every
// writer when none is named, or of
//   concurrent [--rounds N] [--folder DIR] [--seed S] [--savers K] [--kills]
//              [--no-flags] [--mirror DIR]... [--own-pid-namespaces]
//              [--stale-locks] [WRITER...]
// the writers that share a slot when none is named; nothing for anything
// else. Kills are refused with both mirrors and pid namespaces of their own:
// there a killed game's lock tells its end to no game of another mount
// before it is StaleLockAge old.
std::optional<FOptions> ReadOptions(const std::vector<std::string_view>& Arguments);

// Prints how to call the probe; returns the exit status of a refused call.
int Usage();

// The whole text as a number; nothing for anything else.
template <typename T>
std::optional<T> NumberOf(std::string_view Text)
{
    T Value{};
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() ? std::optional(Value) : std::nullopt;
}
} // namespace CrashSaves
