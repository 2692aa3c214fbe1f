#pragma once

// The probe's reports: one row of outcomes per writer, then what failed.

#include "Profile/CrashSaves/Probe/ConcurrentDriver.h"
#include "Profile/CrashSaves/Probe/RoundDriver.h"

#include <vector>

namespace CrashSaves
{
void PrintTable(const std::vector<FWriterRun>& Runs);
void PrintConcurrentTable(const std::vector<FConcurrentRun>& Runs);
} // namespace CrashSaves
