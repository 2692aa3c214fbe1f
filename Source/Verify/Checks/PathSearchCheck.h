#pragma once

// The route search's tie-breaks and statuses on thirteen small hand-made
// cases, without level data.

#include "Verify/Checks/CheckResults.h"

FCheckOutcome CheckPathSearch();
