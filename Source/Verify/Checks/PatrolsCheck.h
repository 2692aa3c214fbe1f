#pragma once

// The enemy AI of every level runs for half a minute: most patrolling cops
// must move on along their path and most random movers leave their cell.

#include "Verify/Checks/CheckResults.h"

class FResourceArchive;

FCheckReport CheckPatrols(const FResourceArchive& Archive);
