#pragma once

// Runs a write in a forked child under conditions that make it fail part-way
// or at once, so a test can check what the failure left on disk. The child
// ends with the write's result; the parent's limits and rights stay as they
// were.

#include <cstdint>
#include <functional>
#include <optional>

namespace Fixture
{
// Files may grow to at most Limit bytes (as on a full disk); writing past it
// fails instead of raising a signal. The write's result, or nothing when the
// child did not end normally.
std::optional<bool> RunWithFileSizeLimit(uint64_t Limit, const std::function<bool()>& Write);

// The child gives up the rights of the super user first (when it has them),
// so a folder without write permission really refuses new files.
std::optional<bool> RunWithoutPrivileges(const std::function<bool()>& Write);
} // namespace Fixture
