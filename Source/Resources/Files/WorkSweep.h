#pragma once

// Sweeping what ended writers left in a folder: their temporary entries,
// found by owner, and touched only under a claim of that owner (WriteOwner.h),
// so that a writer still at work keeps all of its entries.

#include "Resources/Files/WriteFaults.h"
#include "Resources/Files/WriteOwner.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FTemporaryEntry
{
    std::string Name;
    std::string Base;
};

// The temporary entries of one owner in a folder, but its lock file (and
// the lock file's draft). An owner with nothing else has no entries.
struct FOwnedWork
{
    std::string Owner;
    std::vector<FTemporaryEntry> Entries;
};

std::vector<FOwnedWork> ListOwnedWork(const std::filesystem::path& Folder);

using FClaimedWork = std::function<void(const FWriteOwner& Claim, std::span<const FTemporaryEntry> Entries)>;

// Calls Sweep for each owner of work in Folder, but Own, that has entries
// whose base Accepts takes (or nothing but its lock file) and that no
// running writer holds, with the owner claimed for the call and the entries
// Accepts takes. The claim's end removes the lock file once nothing of the
// owner is left.
void SweepAbandonedWork(const std::filesystem::path& Folder, std::string_view Own,
                        const std::function<bool(std::string_view Base)>& Accepts, const FClaimedWork& Sweep,
                        const FWriteFaults& Faults);

// Removes, under their owners' claims, the entries whose base Accepts
// takes. What cannot be removed stays for a later sweep.
void RemoveAbandonedWork(const std::filesystem::path& Folder, std::string_view Own,
                         const std::function<bool(std::string_view Base)>& Accepts, const FWriteFaults& Faults);
