#pragma once

// Names of the files and folders that a writer makes on its way to the real
// name: "<base>.tmp-<process>-<random>". The process number tells whose it
// is: only what a process left that no longer runs is ever swept, so a
// second game at work in the same folder keeps its files in progress.

#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A fresh name for this process: "<Base>.tmp-<process>-<random>".
std::string TemporaryName(std::string_view Base);

// The name of Base under the owner ("<process>-<random>") of another
// temporary name, for work that has to be found again as belonging to it.
std::string TemporaryNameOf(std::string_view Base, std::string_view Owner);

// The base of a temporary name and the process that made it; nothing for
// any other name.
struct FTemporaryName
{
    std::string_view Base;
    std::string_view Owner;
    uint64_t ProcessId = 0;
};
std::optional<FTemporaryName> ParseTemporaryName(std::string_view Name);

// True for a temporary name whose process no longer runs.
bool IsAbandonedTemporary(const FTemporaryName& Name);

// Removes, with everything below them, the entries of Folder with a
// temporary name whose process no longer runs and whose base IsSwept
// accepts. What cannot be removed stays for a later sweep.
void RemoveAbandonedTemporaries(const std::filesystem::path& Folder,
                                const std::function<bool(std::string_view Base)>& IsSwept, const FWriteFaults& Faults);
