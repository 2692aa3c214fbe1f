#pragma once

#include <string>

// The text that -h and --help print.
std::string UsageText();
