// A modder's edited level files go back into the game's formats: every map,
// Terrain.json and source terrain graphics file must give level files or a
// message, never a crash or an allocation without bound.
//   Input: a 32-bit length L, L bytes of source ".3dg", then a JSON object
//   whose "Map" is the Tiled map and whose "Terrain" is Terrain.json.
#include "Tools/JsonNumbers.h"
#include "Tools/Levels/LevelTexts.h"
#include "Tools/Levels/TerrainGraphicsRebuild.h"
#include "Tools/Levels/TerrainPlacementRebuild.h"
#include "Tools/Levels/TiledMapRead.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace
{
// Grids beyond the world extent's limits are refused before any cell is
// read; here they only bound the work of one input.
constexpr int64_t MostColumns = 1025;
constexpr int64_t MostRows = 2049;

FImageRgba SmallTileset(uint32_t Width, uint32_t Height)
{
    FImageRgba Picture;
    Picture.Width = Width;
    Picture.Height = Height;
    Picture.Pixels.assign(size_t{Width} * Height * 4, 0x80);
    return Picture;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
    {
        return 0;
    }
    const size_t Length = std::min<size_t>(Size - 4, uint32_t{Data[0]} | uint32_t{Data[1]} << 8 |
                                                         uint32_t{Data[2]} << 16 | uint32_t{Data[3]} << 24);
    const std::span<const uint8_t> Graphics(Data + 4, Length);
    const std::string_view Text(reinterpret_cast<const char*>(Data + 4 + Length), Size - 4 - Length);
    const auto Document = ParseJson(Text);
    if (!Document)
    {
        return 0;
    }
    const FJsonValue& Map = FindJsonMember(*Document, "Map");
    const FJsonValue& Terrain = FindJsonMember(*Document, "Terrain");
    const std::vector<FMapPair> Pairs = ReadTiledProperties(Map);
    (void)BuildObjectListText(Terrain);
    (void)BuildLevelObjectText(Map, Pairs);
    (void)BuildPatrolPathText(Map, Pairs);
    const int64_t Columns = JsonRoundedInteger(FindJsonMember(Map, "width")).value_or(0);
    const int64_t Rows = JsonRoundedInteger(FindJsonMember(Map, "height")).value_or(0);
    if (Columns < 0 || Columns > MostColumns || Rows < 0 || Rows > MostRows)
    {
        return 0;
    }
    (void)BuildTerrainPlacement(Terrain, static_cast<uint32_t>(Columns), static_cast<uint32_t>(Rows), 0, 0);
    (void)TilesToTerrain(Graphics, Map, SmallTileset(128, 64), static_cast<uint32_t>(Columns),
                         static_cast<uint32_t>(Rows));
    return 0;
}
