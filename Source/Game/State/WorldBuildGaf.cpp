/*
 * Reads one archive entry and decodes its animations. The result is an empty list when the entry
 * is missing, or when either the sprites or the animations fail to decode.
 */
#include "Game/State/WorldBuildGaf.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafSprites.h"

#include <optional>

std::vector<FGafAnimation> ReadGafAnimations(const FResourceArchive& Archive, std::string_view Path)
{
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(Path);
    if (!Bytes)
    {
        return {};
    }
    // The sprites are decoded first only so that their count can bound the animation decode.
    const std::optional<std::vector<FBitmap>> Sprites = DecodeGafSprites(*Bytes);
    if (!Sprites)
    {
        return {};
    }
    std::optional<std::vector<FGafAnimation>> Animations = DecodeGafAnimations(*Bytes, Sprites->size());
    return Animations ? std::move(*Animations) : std::vector<FGafAnimation>{};
}
