/*
 * ShortNumber leaves the choice of shortest form to fmt's default formatting of a double.
 */
#include "Verify/Checks/CheckResults.h"

#include <fmt/format.h>

std::string ShortNumber(double Value)
{
    return fmt::format("{}", Value);
}
