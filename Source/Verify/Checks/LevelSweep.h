#pragma once

// Walking the levels of the archive for the sweeping self-checks: every
// entry ending in ".3do", in listing order, loaded without a saved session.

#include "Verify/Checks/CheckResults.h"

#include <functional>
#include <string>

class FResourceArchive;
struct FLevel;

// Which name stands before the loader's message of a level that fails.
enum class EFailureName
{
    Entry,
    Path,
};

using FLevelVisit = std::function<FCheckOutcome(const std::string& Entry, const std::string& Path, FLevel& Level)>;

// Calls Visit with the entry name (".3do" kept), the level path and the
// loaded level; a level that does not load ends the sweep with
// "{entry or path}: {message}". Visit ends it too by giving a message.
FCheckOutcome SweepLevels(const FResourceArchive& Archive, const FLevelVisit& Visit,
                          EFailureName FailureName = EFailureName::Entry);
