#pragma once

// A saving plot is of use only where a craft can get onto its zone: one
// flown straight at it must come to count as standing there.

#include "Verify/Checks/CheckResults.h"

class FResourceArchive;

// Flies the player's craft of "cave\t1c1" at the first zone there that has
// a plot, Forward held, from each of the 24 directions in turn, from beyond
// the distance at which it would stand on the zone.
FCheckOutcome CheckSavingPlotReach(const FResourceArchive& Archive);
