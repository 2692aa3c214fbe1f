/*
 * Locates ADD child blocks of a class and uses them to arm seeker objects while the world is
 * built. ParseObjectWeapons loads the weapon class named by the first ADD Weapon child and resets
 * the seeker's weapon state to that class and its initial slope. When an ADD Ammo child exists, it
 * also copies that child's ammo fields into the seeker.
 */
#include "Game/Build/WorldBuild.h"

#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
std::vector<FBlock>::const_iterator FindAdd(const std::vector<FBlock>& Children, std::string_view Name)
{
    // Keyword and name are compared case-sensitively, and the first match wins.
    return std::find_if(Children.begin(), Children.end(),
                        [Name](const FBlock& Child) { return Child.Keyword == "ADD" && Child.Name == Name; });
}
} // namespace

std::vector<FBlock>::const_iterator FindAddWeapon(const std::vector<FBlock>& Children)
{
    return FindAdd(Children, "Weapon");
}

std::vector<FBlock>::const_iterator FindAddAmmo(const std::vector<FBlock>& Children)
{
    return FindAdd(Children, "Ammo");
}

std::expected<void, std::string> ParseObjectWeapons(FWorld& World, const FLevel& Level, const FPlacedObject& Placed,
                                                    FObject& Object)
{
    const std::vector<FBlock>& Children = Placed.Class.Children;
    const auto Weapon = FindAddWeapon(Children);
    if (!Object.Mobile || !Object.Mobile->Seeker || Weapon == Children.end())
    {
        return {};
    }
    const std::expected<uint64_t, std::string> ClassIndex = LoadWeaponClass(World, Level, Weapon->Get("Name"));
    if (!ClassIndex)
    {
        // The error is prefixed with the placed object's class name, as in "ClassName: message".
        return std::unexpected(fmt::format("{}: {}", Placed.ClassName, ClassIndex.error()));
    }
    FSeekerPart& Seeker = *Object.Mobile->Seeker;
    Seeker.WeaponClass = *ClassIndex;
    Seeker.Weapon = FWeaponState{};
    Seeker.Weapon.ClassIndex = *ClassIndex;
    Seeker.Weapon.Slope = World.WeaponClasses[*ClassIndex].InitialSlope;
    const auto Ammo = FindAddAmmo(Children);
    if (Ammo != Children.end())
    {
        Seeker.Ammo.Name = ToLowerAscii(Ammo->Get("Name"));
        // A missing or unparsable Count or Max becomes 0. Without an ADD Ammo child, the seeker's
        // ammo fields keep their previous values.
        Seeker.Ammo.Count = ParseFloat(Ammo->Get("Count")).value_or(0.0f);
        Seeker.Ammo.Max = ParseFloat(Ammo->Get("Max")).value_or(0.0f);
    }
    return {};
}
