/*
 * Rebuilds a level's .3dg from the old one. It parses the old bytes as a GAF and finds its block
 * item and its map item. The blocks are rebuilt first: their pictures are cut from Tileset.png and
 * their records are copied from the old ones with any Depth written in. The map is rebuilt next,
 * and its cell ids are checked against the new block count, so this order is needed. Its layer
 * records and cells are replaced from the Tiled tile layers. WriteGaf then writes every item back,
 * and items other than these two keep their old content.
 */
#include "Tools/Levels/TerrainGraphicsRebuild.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Gaf/GafWriters.h"
#include "Tools/JsonNumbers.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace
{
// One tile is 64 by 32 pixels in the tileset image, and cell (c, r) sits at pixel (64c, 32r).
constexpr uint32_t TileWidth = 64;
constexpr uint32_t TileHeight = 32;
// Each block record is 16 bytes, with the depth as a little-endian 32-bit word at byte 12.
constexpr size_t BlockRecordSize = 16;
constexpr size_t DepthOffset = 12;
constexpr size_t MapHeaderSize = 24;
constexpr uint32_t LayerRecordSize = 76;
// The accepted Depth range, inclusive at both ends.
constexpr int64_t LowestDepth = -1;
constexpr int64_t DeepestDepth = 4;

template <typename T>
using FResult = std::expected<T, std::string>;

// Pictures[i] and the 16 record bytes starting at 16 * i both belong to tile i.
struct FTiles
{
    std::vector<FBitmap> Pictures;
    std::vector<uint8_t> Records;
};

// Writes a little-endian word: 0x01020304 becomes the bytes 04 03 02 01. The caller must have four
// bytes free at Offset.
void WriteWord(std::vector<uint8_t>& Bytes, size_t Offset, uint32_t Value)
{
    for (size_t Index = 0; Index < 4; ++Index)
    {
        Bytes[Offset + Index] = static_cast<uint8_t>(Value >> (8 * Index));
    }
}

// The last "Depth" of every tiles entry for the tile; none when no entry
// gives one. A value that is not a whole number is kept as its text.
std::optional<FResult<int64_t>> TileDepth(const FJsonValue& Tileset, size_t Tile)
{
    // The outer optional says whether any Depth was given. The inner one holds either the number
    // or the value's text. Later entries and properties overwrite earlier ones.
    std::optional<FResult<int64_t>> Depth;
    for (const FJsonValue& Entry : FindJsonMember(Tileset, "tiles").Items)
    {
        const std::optional<int64_t> Id = JsonRoundedInteger(FindJsonMember(Entry, "id"));
        if (!Id || *Id != static_cast<int64_t>(Tile))
        {
            continue;
        }
        for (const FJsonValue& Property : FindJsonMember(Entry, "properties").Items)
        {
            if (JsonText(FindJsonMember(Property, "name")) != "Depth")
            {
                continue;
            }
            const FJsonValue& Value = FindJsonMember(Property, "value");
            const std::optional<int64_t> Number = JsonRoundedInteger(Value);
            // A value that JsonRoundedInteger does not accept is kept as its text, so the message
            // shows what was written.
            Depth = Number ? FResult<int64_t>(*Number) : FResult<int64_t>(std::unexpected(JsonNumberToText(Value)));
        }
    }
    return Depth;
}

// Tile i is cut from column i % Columns and row i / Columns. With 8 columns, tile 10 comes from x
// = 128, y = 32. A tile beyond the old bitmaps takes its key colour from bitmap 0.
FResult<FTiles> CutTiles(const FGafItem& Blocks, const std::vector<FBitmap>& Source, const FJsonValue& Tileset,
                         uint64_t Count, uint64_t Columns, const FImageRgba& Picture)
{
    FTiles Tiles;
    for (uint64_t Tile = 0; Tile < Count; ++Tile)
    {
        const size_t Model = Tile < Source.size() ? static_cast<size_t>(Tile) : 0;
        const uint64_t X = TileWidth * (Tile % Columns);
        const uint64_t Y = TileHeight * (Tile / Columns);
        // A corner beyond 32 bits is reported the same way as one outside the image.
        std::optional<FBitmap> Cut = X <= UINT32_MAX && Y <= UINT32_MAX
                                         ? CropToBitmap(Picture, static_cast<uint32_t>(X), static_cast<uint32_t>(Y),
                                                        TileWidth, TileHeight, Source[Model].KeyColour)
                                         : std::nullopt;
        if (!Cut)
        {
            return std::unexpected(fmt::format("tile {} lies outside the tileset image", Tile));
        }
        std::vector<uint8_t> Record(BlockRecordSize, 0);
        const std::vector<uint8_t>& OldRecords = Blocks.Streams[0];
        // A new tile copies its old record, or record 0 when there is no old record at that index.
        // When the old stream lacks even record 0, the record stays all zeros.
        const size_t RecordModel = Tile < OldRecords.size() / BlockRecordSize ? static_cast<size_t>(Tile) : 0;
        if (OldRecords.size() >= (RecordModel + 1) * BlockRecordSize)
        {
            std::copy_n(OldRecords.begin() + static_cast<std::ptrdiff_t>(RecordModel * BlockRecordSize),
                        BlockRecordSize, Record.begin());
        }
        if (const auto Depth = TileDepth(Tileset, static_cast<size_t>(Tile)))
        {
            // A non-integer Depth, or one outside -1 to 4, fails. For example, Depth 5 gives "tile
            // 3 has Depth 5; it runs from -1 to 4".
            if (!*Depth || **Depth < LowestDepth || **Depth > DeepestDepth)
            {
                const std::string Text = *Depth ? fmt::format("{}", **Depth) : Depth->error();
                return std::unexpected(
                    fmt::format("tile {} has Depth {}; it runs from {} to {}", Tile, Text, LowestDepth, DeepestDepth));
            }
            // The cast through int32_t stores -1 as 0xFFFFFFFF.
            WriteWord(Record, DepthOffset, static_cast<uint32_t>(static_cast<int32_t>(**Depth)));
        }
        Tiles.Pictures.push_back(std::move(*Cut));
        Tiles.Records.insert(Tiles.Records.end(), Record.begin(), Record.end());
    }
    return Tiles;
}

// Stream 1 holds the block bitmaps and stream 0 the block records. Only the first tileset is read.
FResult<void> RebuildBlocks(FGafItem& Blocks, const FJsonValue& Map, const FImageRgba& Picture)
{
    const std::optional<std::vector<FBitmap>> Source = DecodeGafBitmaps(Blocks.Streams[1]);
    const FJsonValue& Tileset = GetJsonItem(FindJsonMember(Map, "tilesets"), 0);
    const std::optional<int64_t> Count = JsonRoundedInteger(FindJsonMember(Tileset, "tilecount"));
    const std::optional<int64_t> Columns = JsonRoundedInteger(FindJsonMember(Tileset, "columns"));
    const std::optional<int64_t> FirstGid = JsonRoundedInteger(FindJsonMember(Tileset, "firstgid"));
    // firstgid 1 makes a cell's gid the tile index plus one, with 0 for an empty cell, which is
    // the range ReadTileLayer accepts. A non-empty Source is needed because CutTiles falls back to
    // bitmap 0.
    if (!Source || Source->empty() || !Count || *Count <= 0 || !Columns || *Columns <= 0 || FirstGid != 1)
    {
        return std::unexpected(std::string("the map needs its one tileset, starting at gid 1"));
    }
    auto Tiles =
        CutTiles(Blocks, *Source, Tileset, static_cast<uint64_t>(*Count), static_cast<uint64_t>(*Columns), Picture);
    if (!Tiles)
    {
        return std::unexpected(std::move(Tiles.error()));
    }
    std::optional<std::vector<uint8_t>> Stream = EncodeGafBitmaps(Blocks.Streams[1], Tiles->Pictures);
    if (!Stream)
    {
        return std::unexpected(std::string("the blocks cannot be written back"));
    }
    // Both streams are replaced only after the tiles were cut and encoded. Streams[0] then has
    // exactly one record per tile.
    Blocks.Streams[1] = std::move(*Stream);
    Blocks.Streams[0] = std::move(Tiles->Records);
    return {};
}

// The cells of one tile layer, appended to Cells.
FResult<void> ReadTileLayer(const FJsonValue& Layer, uint32_t Columns, uint32_t Rows, uint64_t TileCount,
                            std::vector<uint8_t>& Cells)
{
    const std::string& Name = JsonText(FindJsonMember(Layer, "name"));
    const FJsonValue& Encoding = FindJsonMember(Layer, "encoding");
    const std::vector<FJsonValue>& Data = FindJsonMember(Layer, "data").Items;
    const bool bCsv =
        Encoding.Kind == EJsonKind::Null || (Encoding.Kind == EJsonKind::String && Encoding.String.empty());
    if (!bCsv || Data.size() != uint64_t{Columns} * Rows)
    {
        return std::unexpected(
            fmt::format("tile layer {} must be saved as CSV and cover {}x{} cells", Name, Columns, Rows));
    }
    for (const FJsonValue& Value : Data)
    {
        // Flip bits make the id huge, so they fail with any unknown tile;
        // a value beyond 32 bits is refused rather than cut.
        const std::optional<int64_t> Tile = JsonRoundedInteger(Value);
        // A value may run from 0 to TileCount. With 100 tiles, 101 fails, as does any id with one
        // of its top three bits set.
        if (!Tile || *Tile < 0 || static_cast<uint64_t>(*Tile) > TileCount || (*Tile & 0xE0000000LL) != 0)
        {
            return std::unexpected(fmt::format("tile layer {} has a flipped or unknown tile", Name));
        }
        const size_t At = Cells.size();
        Cells.resize(At + 4);
        WriteWord(Cells, At, static_cast<uint32_t>(*Tile));
    }
    return {};
}

// Tile layers are taken in map order, and other layer types are skipped. Stream 0 is the header,
// stream 2 the layer records and stream 3 the cells of all layers, one after another.
FResult<void> RebuildMap(FGafItem& MapItem, const FJsonValue& Map, uint32_t Columns, uint32_t Rows, uint64_t TileCount)
{
    std::vector<const FJsonValue*> Layers;
    for (const FJsonValue& Layer : FindJsonMember(Map, "layers").Items)
    {
        if (JsonText(FindJsonMember(Layer, "type")) == "tilelayer")
        {
            Layers.push_back(&Layer);
        }
    }
    const std::vector<uint8_t>& OldRecords = MapItem.Streams[2];
    // The old map must have a full header, 76-byte layer records and at least one of them to copy.
    if (Layers.empty() || MapItem.Streams[0].size() < MapHeaderSize || MapItem.Descriptor[4] != LayerRecordSize ||
        OldRecords.size() < LayerRecordSize)
    {
        return std::unexpected(std::string("the map needs at least one tile layer"));
    }
    if (Layers.size() > MaxTileLayers)
    {
        return std::unexpected(
            fmt::format("the map has {} tile layers; a level holds at most {}", Layers.size(), MaxTileLayers));
    }
    std::vector<uint8_t> Cells;
    std::vector<uint8_t> Records;
    const size_t OldCount = OldRecords.size() / LayerRecordSize;
    for (size_t Index = 0; Index < Layers.size(); ++Index)
    {
        if (auto Read = ReadTileLayer(*Layers[Index], Columns, Rows, TileCount, Cells); !Read)
        {
            return Read;
        }
        // A layer beyond the old records copies the last old record. The check above makes
        // OldCount at least 1, so OldCount - 1 cannot wrap.
        const size_t Model = std::min(Index, OldCount - 1);
        std::vector<uint8_t> Record(OldRecords.begin() + static_cast<std::ptrdiff_t>(Model * LayerRecordSize),
                                    OldRecords.begin() + static_cast<std::ptrdiff_t>((Model + 1) * LayerRecordSize));
        // Bytes 0, 4 and 8 take the layer's cell data size, its columns and its rows. For example,
        // a 10x20 layer writes 800, 10 and 20.
        WriteWord(Record, 0, Columns * Rows * 4);
        WriteWord(Record, 4, Columns);
        WriteWord(Record, 8, Rows);
        Records.insert(Records.end(), Record.begin(), Record.end());
    }
    std::vector<uint8_t> Header = MapItem.Streams[0];
    // The header takes the layer count at byte 0, the columns at 12 and the rows at 16.
    // Descriptor[7] repeats the layer count.
    WriteWord(Header, 0, static_cast<uint32_t>(Layers.size()));
    WriteWord(Header, 12, Columns);
    WriteWord(Header, 16, Rows);
    MapItem.Streams[0] = std::move(Header);
    MapItem.Streams[2] = std::move(Records);
    MapItem.Streams[3] = std::move(Cells);
    MapItem.Descriptor[7] = static_cast<uint32_t>(Layers.size());
    return {};
}
} // namespace

std::expected<std::vector<uint8_t>, std::string> TilesToTerrain(std::span<const uint8_t> SourceGraphics,
                                                                const FJsonValue& Map, const FImageRgba& Tileset,
                                                                uint32_t Columns, uint32_t Rows)
{
    std::optional<std::vector<FGafItem>> Items = ParseGaf(SourceGraphics);
    // Find is called only after Items is known to hold a value, because the `!Items ||` test
    // short-circuits.
    const auto Find = [&](uint32_t Tag)
    { return Items ? std::ranges::find(*Items, Tag, &FGafItem::Tag) : std::vector<FGafItem>::iterator(); };
    if (!Items || Find(GafTagBlk) == Items->end() || Find(GafTagMap) == Items->end())
    {
        return std::unexpected(std::string("the original .3dg does not parse"));
    }
    FGafItem& Blocks = *Find(GafTagBlk);
    if (auto Rebuilt = RebuildBlocks(Blocks, Map, Tileset); !Rebuilt)
    {
        return std::unexpected(std::move(Rebuilt.error()));
    }
    // The new records give the tileset's tile count, which bounds the cell ids in RebuildMap.
    const uint64_t TileCount = Blocks.Streams[0].size() / BlockRecordSize;
    if (auto Rebuilt = RebuildMap(*Find(GafTagMap), Map, Columns, Rows, TileCount); !Rebuilt)
    {
        return std::unexpected(std::move(Rebuilt.error()));
    }
    // Every item is written, in its parsed order, with only the block item and the map item
    // changed.
    return WriteGaf(*Items);
}
