/*
 * Builds a placed object from its merged class block. Rendering keys are read with a default for
 * each absent one, and the main and shadow GAF names are looked up in the archive listing, first
 * under the zone's folder and then under common. The sub-type and flags are derived last, and then
 * the class block itself is moved into the object. Any failure gives a message naming the class.
 */
#include "Game/Level/PlacedObjects.h"

#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

namespace
{
// An absent value reads as the default; a present one must parse.
template <typename TValue, typename TParser>
bool ReadOptional(const FBlock& Block, std::string_view Key, TValue Default, TParser Parse, TValue& Value)
{
    // Absent and empty values are not told apart: both take the default.
    const std::string_view Text = Block.Get(Key);
    if (Text.empty())
    {
        Value = Default;
        return true;
    }
    const auto Parsed = Parse(Text);
    if (!Parsed)
    {
        return false;
    }
    Value = static_cast<TValue>(*Parsed);
    return true;
}

std::optional<int> ParseCount(std::string_view Text)
{
    const auto Value = ParseInt(Text);
    // Rejects negatives, so a bounding-box size is never below 0.
    if (!Value || *Value < 0)
    {
        return std::nullopt;
    }
    return Value;
}

bool ReadRenderingProperties(const FBlock& Block, FPlacedObject& Object)
{
    int InGround = 0;
    int ZShadow = 0;
    // The chain stops at the first key that fails to parse and leaves the later fields unset, but
    // the object is dropped in that case anyway.
    const bool bValid = ReadOptional(Block, "Altitude", 0.0f, ParseFloat, Object.Altitude) &&
                        ReadOptional(Block, "GAF-index", 0, ParseIndex, Object.GafIndex) &&
                        ReadOptional(Block, "Shadow-index", 0, ParseIndex, Object.ShadowIndex) &&
                        ReadOptional(Block, "Bounding-box-size", 0, ParseCount, Object.BoundingBoxSize) &&
                        ReadOptional(Block, "In-ground", 0, ParseInt, InGround) &&
                        ReadOptional(Block, "Z-shadow", 0, ParseInt, ZShadow);
    // Dir has no default: it is parsed even when absent, and if it fails to parse the whole class
    // fails.
    const auto Dir = ParseDirection(Block.Get("Dir"));
    if (!bValid || !Dir)
    {
        return false;
    }
    Object.Dir = *Dir;
    Object.bInGround = InGround != 0;
    Object.bZShadow = ZShadow != 0;
    return true;
}

bool ReadFlag(const FBlock& Block, std::string_view Key)
{
    // Absent or unparsable text reads as 0, so the flag is off.
    return ParseInt(Block.Get(Key)).value_or(0) != 0;
}

std::string SubTypeOf(const FBlock& Block)
{
    const std::string_view SubType = Block.Get("Sub-type");
    // An explicit Sub-type wins; otherwise the folder holding the GAF file gives the name. Both
    // are lower-cased so that the exact comparisons made elsewhere can match.
    if (!SubType.empty())
    {
        return ToLowerAscii(SubType);
    }
    return ToLowerAscii(ParentFolderName(Block.Get("GAF-name")));
}
} // namespace

bool IsActorSubType(std::string_view SubType)
{
    static constexpr std::array<std::string_view, 9> Actors{"ammo", "cop",    "talox",  "walker", "burner",
                                                            "jeep", "roller", "turret", "tank"};
    // This is an exact match, so the sub-type must already be lower case, as SubTypeOf makes it.
    return std::ranges::find(Actors, SubType) != Actors.end();
}

std::expected<std::string, std::string> FindObjectGaf(const std::vector<std::string>& ArchiveNames,
                                                      std::string_view Zone, std::string_view GafName)
{
    // An empty name counts as success, so an absent Shadow-GAF is not an error.
    if (GafName.empty())
    {
        return std::string();
    }
    for (const std::string_view Folder : {Zone, std::string_view("common")})
    {
        // Zone "Desert" with name "Rock.gaf" gives desert\data\rock.gaf; the archive's listed
        // names must be lower case to match.
        std::string Candidate = ToLowerAscii(fmt::format("{}\\data\\{}", Folder, GafName));
        if (std::ranges::find(ArchiveNames, Candidate) != ArchiveNames.end())
        {
            return Candidate;
        }
    }
    return std::unexpected(fmt::format("missing object GAF '{}' in {} or common", GafName, Zone));
}

std::expected<FPlacedObject, std::string> BuildPlacedObject(const std::vector<std::string>& ArchiveNames,
                                                            std::string_view Zone, std::string ClassName,
                                                            FBlock ClassBlock)
{
    FPlacedObject Object;
    if (!ReadRenderingProperties(ClassBlock, Object))
    {
        return std::unexpected(fmt::format("invalid rendering properties for '{}'", ClassName));
    }
    auto GafPath = FindObjectGaf(ArchiveNames, Zone, ClassBlock.Get("GAF-name"));
    if (!GafPath)
    {
        return std::unexpected(fmt::format("class '{}': {}", ClassName, GafPath.error()));
    }
    auto ShadowGafPath = FindObjectGaf(ArchiveNames, Zone, ClassBlock.Get("Shadow-GAF"));
    if (!ShadowGafPath)
    {
        return std::unexpected(fmt::format("class '{}': {}", ClassName, ShadowGafPath.error()));
    }
    Object.GafPath = std::move(*GafPath);
    Object.ShadowGafPath = std::move(*ShadowGafPath);
    Object.Behaviour = ClassBlock.Get("Behaviour");
    Object.SubType = SubTypeOf(ClassBlock);
    Object.bActor = IsActorSubType(Object.SubType);
    Object.bDetail = ReadFlag(ClassBlock, "Is-detail");
    Object.bOnlyBase = ReadFlag(ClassBlock, "Only-base");
    // ClassName and ClassBlock are moved last because the error messages above use the name and
    // the views returned by ClassBlock.Get point into the block.
    Object.ClassName = std::move(ClassName);
    Object.Class = std::move(ClassBlock);
    return Object;
}
