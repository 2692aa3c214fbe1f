#pragma once

#include <cstdint>

// The running program's process number, which temporary names carry for
// the people who look at a folder.
uint64_t CurrentProcessId();
