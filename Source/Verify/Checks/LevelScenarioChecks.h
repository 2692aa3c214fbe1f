#pragma once

// The scenario checks that play one rule each on a level of the archive:
// mines, three surprises and a Big-Boom's debris, a chain of weld seams, the
// Final-PC's orbiters and difficulty switches during play.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <span>
#include <vector>

class FResourceArchive;
struct FAttachedFx;
struct FLevel;
struct FObject;

FCheckReport CheckMines(const FResourceArchive& Archive);
FCheckReport CheckSurprises(const FResourceArchive& Archive);
FCheckReport CheckBigBoomDebris(const FResourceArchive& Archive);
FCheckReport CheckWeldSeams(const FResourceArchive& Archive);
FCheckReport CheckFinalPcOrbiters(const FResourceArchive& Archive);
FCheckReport CheckDifficultySwitches(const FResourceArchive& Archive);

// The first object with a mine part, and the first that has not gone off;
// the end of the list when there is none.
std::vector<FObject>::iterator FindPlacedMine(std::vector<FObject>& Objects);
std::vector<FObject>::iterator FindLiveMine(std::vector<FObject>& Objects);

uint64_t CountAttachedFxOfOwner(std::span<const FAttachedFx> Attached, uint64_t Owner);
uint64_t CountWeldSeams(std::span<const FObject> Objects, const FLevel& Level);

// Runtime object of a placed object, or null when it left the list.
FObject* FindObjectOf(std::vector<FObject>& Objects, uint64_t PlacedIndex);
