/*
 * Looks a class up by its lower-cased name, since the class map's keys are lower case.
 */
#include "Game/Level/Level.h"

#include "Resources/Text/TextHelpers.h"

const FBlock* FLevel::FindClass(std::string_view ClassName) const
{
    const auto Found = Classes.find(ToLowerAscii(ClassName));
    return Found == Classes.end() ? nullptr : &Found->second;
}
