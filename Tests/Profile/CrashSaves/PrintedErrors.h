#pragma once

// What a call printed on the standard error stream: the writers tell why a
// save failed only there (a settings file that cannot be written, something
// at the lock's name that no game removes), and the probe reports it with
// the failure.

#include <functional>
#include <string>

namespace CrashSaves
{
// Runs Call with the standard error stream caught in a memory file, so that
// a full disk cannot refuse it, and gives back what it printed there.
std::string PrintedErrors(const std::function<void()>& Call);
} // namespace CrashSaves
