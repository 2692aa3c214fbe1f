#pragma once

#include <cstdint>

// The running program's process number, which makes names of temporary
// files unique between programs.
uint64_t CurrentProcessId();
