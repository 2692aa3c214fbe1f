/*
 * Turns arbitrary text into a short, single-line piece of a CTest case name.
 */
#include "Support/TestNames.h"

#include <fmt/format.h>

namespace Fixture
{
std::string EscapeForName(std::string_view Text, size_t MaxLength)
{
    std::string Escaped = Text.empty() ? "(empty)" : "";
    for (const char C : Text)
    {
        const auto Byte = static_cast<unsigned char>(C);
        // Space, '#', ';' and bytes outside ASCII are escaped: "a b" becomes a\x20b.
        const bool bPlain = Byte >= 0x21 && Byte < 0x7F && C != '#' && C != ';';
        Escaped += bPlain ? std::string(1, C) : fmt::format("\\x{:02X}", Byte);
    }
    // The length cut is applied after escaping, so it can fall inside a \xNN escape.
    return Escaped.substr(0, MaxLength);
}
} // namespace Fixture
