#pragma once

// Running a helper program and reading what it prints.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Runs a program (searched in PATH, no shell in between) and gives what it
// wrote to its standard output when it ended with status 0. At most
// OutputLimit bytes are kept. Nothing on systems without POSIX spawning,
// where no helper program is run.
std::optional<std::string> RunForOutput(const std::vector<std::string>& Command, size_t OutputLimit);
