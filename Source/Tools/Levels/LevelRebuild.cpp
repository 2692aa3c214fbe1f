/*
 * Rebuilds a level's five archive entries from the edited files in the tree, using the archive's
 * current .3dg as the model for the new graphics. ReadInputs finds the .tmj, Terrain.json and
 * Tileset.png by suffix, parses and checks them, then reads the old .3dg. CheckWorldExtent ties
 * the map's width and height to its WorldExtentX and WorldExtentY properties. RebuildLevel then
 * builds the graphics (3dg), the placement (3di) and the three texts, and converts the texts to
 * the table's code page. The first failure becomes the message for the whole level, and no part is
 * returned with it.
 */
#include "Tools/Levels/LevelRebuild.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Tools/JsonNumbers.h"
#include "Tools/Levels/LevelTexts.h"
#include "Tools/Levels/TerrainGraphicsRebuild.h"
#include "Tools/Levels/TerrainPlacementRebuild.h"
#include "Tools/Levels/TiledMapRead.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace
{
// CheckWorldExtent refuses any extent above this, so a grid is at most 1024 columns by 2048 rows.
constexpr uint32_t LargestExtent = 65535;

// Either the value or the message that becomes the whole level's failure text.
template <typename T>
using FResult = std::expected<T, std::string>;

// The parsed inputs of one level. Graphics holds the archive's current .3dg bytes, which
// TilesToTerrain uses as its model.
struct FLevelInputs
{
    FJsonValue Map;
    FJsonValue Terrain;
    FImageRgba Tileset;
    std::vector<uint8_t> Graphics;
};

// A null file gives nullopt, so a missing file and a malformed one lead to the same message. The
// bytes are viewed as characters in place.
std::optional<FJsonValue> ParseFile(const FTreeFile* File)
{
    if (File == nullptr)
    {
        return std::nullopt;
    }
    return ParseJson(std::string_view(reinterpret_cast<const char*>(File->Bytes.data()), File->Bytes.size()));
}

// The checks run in a fixed order: map, terrain, non-finite numbers in either, tileset, .3dg. Only
// the first fault found is reported.
FResult<FLevelInputs> ReadInputs(const FResourceArchive& Source, std::string_view LevelPath,
                                 std::span<const FTreeFile> Files)
{
    const FTreeFile* MapFile = FindFileBySuffix(Files, ".tmj");
    std::optional<FJsonValue> Map = ParseFile(MapFile);
    if (!Map)
    {
        return std::unexpected(std::string("its .tmj is missing or not valid JSON"));
    }
    const FTreeFile* TerrainFile = FindFileBySuffix(Files, "Terrain.json");
    std::optional<FJsonValue> Terrain = ParseFile(TerrainFile);
    if (!Terrain)
    {
        return std::unexpected(std::string("its Terrain.json is missing or not valid JSON"));
    }
    // Both documents are scanned only after both have parsed, the map first. The File pointers are
    // non-null here because ParseFile succeeded for each.
    for (const auto& [File, Document] : {std::pair{MapFile, &*Map}, std::pair{TerrainFile, &*Terrain}})
    {
        if (std::string Fault = NonFiniteNumberFault(File->Path, *Document); !Fault.empty())
        {
            return std::unexpected(std::move(Fault));
        }
    }
    const FTreeFile* Picture = FindFileBySuffix(Files, "Tileset.png");
    // A missing Tileset.png and one that will not decode give the same message.
    std::optional<FImageRgba> Tileset = Picture ? DecodePng(Picture->Bytes) : std::nullopt;
    if (!Tileset)
    {
        return std::unexpected(std::string("its Tileset.png is not readable"));
    }
    // LevelPath is zone\name, so this reads the entry zone\name.3dg.
    std::optional<std::vector<uint8_t>> Graphics = Source.Read(fmt::format("{}.3dg", LevelPath));
    if (!Graphics)
    {
        return std::unexpected(std::string("the original .3dg is missing"));
    }
    return FLevelInputs{std::move(*Map), std::move(*Terrain), std::move(*Tileset), std::move(*Graphics)};
}

// The last pair of the name, which the export wrote after the level's own.
uint32_t ReadExtent(const std::vector<FMapPair>& Pairs, std::string_view Name)
{
    // Counting down from the end means the last pair of the name is the one read. Because the
    // index is unsigned, `Index-- > 0` stops after index 0, and an empty list runs no iteration.
    for (size_t Index = Pairs.size(); Index-- > 0;)
    {
        if (Pairs[Index].Name == Name)
        {
            const std::string& Text = Pairs[Index].Value;
            uint64_t Value = 0;
            // The whole text must parse as an unsigned decimal. "12x", "-3" or an empty value give
            // 0. Only the last pair of the name is tried, so a bad last pair does not fall back to
            // an earlier one.
            const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
            const bool bWhole = Error == std::errc() && End == Text.data() + Text.size();
            // A value above UINT32_MAX is clamped to UINT32_MAX, which then fails the
            // LargestExtent check.
            return bWhole ? static_cast<uint32_t>(std::min<uint64_t>(Value, UINT32_MAX)) : 0;
        }
    }
    // An absent extent reads as 0, which passes only for a map 1 cell wide or 1 cell high.
    return 0;
}

// The map's size in cells, together with the world extents it was checked against.
struct FGrid
{
    uint32_t Columns = 0;
    uint32_t Rows = 0;
    uint32_t ExtentX = 0;
    uint32_t ExtentY = 0;
};

FResult<FGrid> CheckWorldExtent(const FJsonValue& Map, const std::vector<FMapPair>& Pairs)
{
    // A missing or non-numeric width reads as 0, and 0 can never equal X / 64 + 1.
    const int64_t W = JsonRoundedInteger(FindJsonMember(Map, "width")).value_or(0);
    const int64_t H = JsonRoundedInteger(FindJsonMember(Map, "height")).value_or(0);
    const uint32_t X = ReadExtent(Pairs, "WorldExtentX");
    const uint32_t Y = ReadExtent(Pairs, "WorldExtentY");
    // Each cell spans 64 by 32 extent units. For example, a 10x20 map needs X from 576 to 639 and
    // Y from 608 to 639: X = 600 gives 600 / 64 + 1 = 10.
    if (X > LargestExtent || Y > LargestExtent || W != X / 64 + 1 || H != Y / 32 + 1)
    {
        return std::unexpected(fmt::format("a {}x{} map needs WorldExtentX {} to {} and WorldExtentY {} to {}", W, H,
                                           64 * W - 64, 64 * W - 1, 32 * H - 32, 32 * H - 1));
    }
    // The casts keep the values because W and H equal X / 64 + 1 and Y / 32 + 1, which are at most
    // 1024 and 2048.
    return FGrid{static_cast<uint32_t>(W), static_cast<uint32_t>(H), X, Y};
}

// A text that already failed passes its message through unchanged. Otherwise the UTF-8 text is
// converted with the table.
FResult<std::vector<uint8_t>> ToCodePage(FResult<std::string> Text, std::string_view Extension,
                                         const FCodePageTable& Table)
{
    if (!Text)
    {
        return std::unexpected(std::move(Text.error()));
    }
    const std::optional<std::string> Converted = Utf8ToCodePage(*Text, Table);
    if (!Converted)
    {
        // The tables are compared by address, so only the very object returned by
        // Windows1251Table() is named Windows-1251. Every other table is reported as Windows-1252.
        const bool bCyrillic = &Table == &Windows1251Table();
        return std::unexpected(fmt::format("its .{} text has characters {} cannot hold", Extension,
                                           bCyrillic ? "Windows-1251" : "Windows-1252"));
    }
    return std::vector<uint8_t>(Converted->begin(), Converted->end());
}
} // namespace

std::expected<FRebuiltLevel, std::string> RebuildLevel(const FResourceArchive& Source, std::string_view LevelPath,
                                                       std::span<const FTreeFile> Files, const FCodePageTable& Table)
{
    auto Inputs = ReadInputs(Source, LevelPath, Files);
    if (!Inputs)
    {
        return std::unexpected(std::move(Inputs.error()));
    }
    // The map's properties are read once and shared by the extent check and both block texts.
    const std::vector<FMapPair> Pairs = ReadTiledProperties(Inputs->Map);
    const auto Grid = CheckWorldExtent(Inputs->Map, Pairs);
    if (!Grid)
    {
        return std::unexpected(Grid.error());
    }
    FRebuiltLevel Level;
    // The grid has been checked against the extents, so the tile layers are measured against known
    // dimensions.
    auto Graphics = TilesToTerrain(Inputs->Graphics, Inputs->Map, Inputs->Tileset, Grid->Columns, Grid->Rows);
    if (!Graphics)
    {
        return std::unexpected(std::move(Graphics.error()));
    }
    Level["3dg"] = std::move(*Graphics);
    auto Placement = BuildTerrainPlacement(Inputs->Terrain, Grid->Columns, Grid->Rows, Grid->ExtentX, Grid->ExtentY);
    if (!Placement)
    {
        return std::unexpected(std::move(Placement.error()));
    }
    Level["3di"] = std::move(*Placement);
    // All three texts are built here, each holding either its text or its message.
    const std::pair<std::string_view, FResult<std::string>> Texts[] = {
        {"3dx", BuildObjectListText(Inputs->Terrain)},
        {"3do", BuildLevelObjectText(Inputs->Map, Pairs)},
        {"3dp", BuildPatrolPathText(Inputs->Map, Pairs)}};
    // Every text is built before any is converted: a fault in a text comes
    // before a character its code page cannot hold.
    for (const auto& [Extension, Text] : Texts)
    {
        if (!Text)
        {
            return std::unexpected(Text.error());
        }
    }
    // The texts are converted in the order 3dx, 3do, 3dp, and the first one that cannot be held
    // stops the level. ToCodePage takes its FResult by value, so each text is copied.
    for (const auto& [Extension, Text] : Texts)
    {
        auto Bytes = ToCodePage(Text, Extension, Table);
        if (!Bytes)
        {
            return std::unexpected(std::move(Bytes.error()));
        }
        Level[std::string(Extension)] = std::move(*Bytes);
    }
    return Level;
}
