#pragma once

#include <string>

namespace Fixture
{
// Runs a shell command line (another program that must agree with ours:
// python3, jq, ImageMagick) and gives its exit status; -1 when it could not
// run or was killed.
int RunCommand(const std::string& CommandLine);

// True when the program answers on the PATH.
bool HasProgram(const std::string& Name);

// The text quoted for a POSIX shell.
std::string ShellQuote(const std::string& Text);
} // namespace Fixture
