#pragma once

// Every level, its state stirred, is written as a saved session, loaded back
// and written again: nothing may be lost. Then a session header reads back
// and the saving plot of "cave\t1c1" saves once, after 5.5 s, for its price,
// and a craft can fly onto its zone.

#include "Verify/Checks/CheckResults.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;
struct FBlock;
struct FLevel;
struct FPlayerState;

// An item class that no placed object names, indestructible, with a key: it
// can stand for a key the player carries in from elsewhere.
bool IsCarriedKeyCandidate(const FLevel& Level, std::string_view ClassName, const FBlock& Class);

// The text cut at every "\nCREATE-OBJECT [", sorted, so two texts compare
// regardless of the order of their object blocks.
std::vector<std::string> SplitCreateObjectBlocks(std::string_view Text);

// The world times (1, 101, ... 6901 ms) at which the first saving plot of
// "cave\t1c1" told a player standing on it to save; nothing when the level
// has no saving plot.
std::optional<std::vector<int32_t>> RecordSavingPlotSaves(const FResourceArchive& Archive, FPlayerState& Player);

FCheckReport CheckSessions(const FResourceArchive& Archive);
