#pragma once

// The probe's report: one row of outcomes per writer, then what failed.

#include "Profile/CrashSaves/Probe/RoundDriver.h"

#include <vector>

namespace CrashSaves
{
void PrintTable(const std::vector<FWriterRun>& Runs);
} // namespace CrashSaves
