#pragma once

#include <cstdint>

// The running program's process number, which makes names of temporary
// files unique between programs.
uint64_t CurrentProcessId();

// Whether a process of that number runs now (also one of another user).
// A number no process can have counts as not running.
bool IsProcessRunning(uint64_t ProcessId);
