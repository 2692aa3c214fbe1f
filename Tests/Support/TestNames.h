#pragma once

// Test-case tables print their cases into CTest names: these must stay on
// one line and free of the characters CTest treats specially.

#include <string>
#include <string_view>

namespace Fixture
{
// Printable ASCII kept, everything else as \xNN; "(empty)" for an empty
// text; at most MaxLength characters.
std::string EscapeForName(std::string_view Text, size_t MaxLength = 40);
} // namespace Fixture
