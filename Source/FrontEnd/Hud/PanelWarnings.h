#pragma once

// Green-info warnings of the panel, kept on screen as floating messages.

#include <cstdint>
#include <string_view>

class FMessageList;

// One warning on a row at x 100: typed out when it first appears, given
// another 500 ms of life on each later call, so it vanishes 500 ms after its
// condition ends.
void PostRowWarning(FMessageList& Messages, int32_t Row, std::string_view Text);
