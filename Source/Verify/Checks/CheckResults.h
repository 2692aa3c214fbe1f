#pragma once

// The three result shapes of the self-checks: pass or fail (a bool), pass or
// message, and report or message.

#include <expected>
#include <string>

using FCheckOutcome = std::expected<void, std::string>;
using FCheckReport = std::expected<std::string, std::string>;

// A number written in the shortest form that reads back exactly.
std::string ShortNumber(double Value);
