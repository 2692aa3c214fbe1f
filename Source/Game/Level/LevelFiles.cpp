/*
 * Parses the three terrain files of a level into an FLevel. The .3dx text reader rebases each GAF
 * path under the zone's data folder and builds the object table. It gives each object a terrain
 * kind taken from the parent folder of its GAF path. ObjectKinds starts with a None placeholder,
 * so an object number indexes it directly. The .3di reader sizes the cell grid from the level's
 * width and height and writes each record's object number into the layer of its kind, so it needs
 * the object list first. The .3dg reader takes the 64x32 block bitmaps and their depths from the
 * BLK_ entry and the layered block grid from MAP_; each error text begins with the file's path.
 */
#include "Game/Level/LevelFiles.h"

#include "Core/LittleEndian.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace
{
// The folder name of one terrain kind and the cell layer that objects of that kind are placed in.
struct FTerrainKindName
{
    std::string_view Folder;
    ETerrainLayer Layer;
};

// Position + 1 is the kind's value.
constexpr std::array<FTerrainKindName, 15> TerrainKindNames{{
    {"bridge", TerrainLayerBridge},
    {"corner", TerrainLayerGround},
    {"ground", TerrainLayerGround},
    {"ground+leftwall", TerrainLayerWall},
    {"ground+rightwall", TerrainLayerWall},
    {"half-ground", TerrainLayerGround},
    {"half-roof", TerrainLayerRoof},
    {"horizontalwall", TerrainLayerGround},
    {"leftwall", TerrainLayerWall},
    {"obstacle", TerrainLayerWall},
    {"rightwall", TerrainLayerWall},
    {"roof", TerrainLayerRoof},
    {"roof+", TerrainLayerBridge},
    {"wallcorner", TerrainLayerWall},
    {"water", TerrainLayerGround},
}};

// The line from the third '\' counted from its end; npos when it has fewer.
size_t FindThirdBackslashFromEnd(std::string_view Line)
{
    // Starting at the line's size lets the first rfind search the whole line; each later search
    // starts one before the previous hit. For "a\b\c\d.gaf" the hits are 5, 3 and 1, so the result
    // is 1.
    size_t Position = Line.size();
    for (int Found = 0; Found < 3; ++Found)
    {
        // A hit at index 0 leaves nothing before it; without this check Position - 1 would wrap to
        // npos and rfind would search the whole line again.
        if (Position == 0)
        {
            return std::string_view::npos;
        }
        Position = Line.rfind('\\', Position - 1);
        if (Position == std::string_view::npos)
        {
            return Position;
        }
    }
    return Position;
}

// A count line that must be followed by at least that many lines.
std::optional<size_t> ReadCount(const std::vector<std::string_view>& Lines, size_t At, int Minimum)
{
    // A count line past the end of the text counts as missing.
    if (At >= Lines.size())
    {
        return std::nullopt;
    }
    const auto Count = ParseInt(Lines[At]);
    // Lines.size() - At - 1 is the number of lines after the count line: with 5 lines and the
    // count at index 1, at most 3 are allowed. The Minimum check runs first, so a negative count
    // never reaches the cast.
    if (!Count || *Count < Minimum || static_cast<size_t>(*Count) > Lines.size() - At - 1)
    {
        return std::nullopt;
    }
    return static_cast<size_t>(*Count);
}

// The GAF lines start at index 2, right after the count line at index 1; ReadCount has already
// checked that Count of them exist.
std::expected<void, std::string> ReadGafList(const std::vector<std::string_view>& Lines, size_t Count,
                                             std::string_view Path, std::string_view Zone, FLevel& Level)
{
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const std::string_view Line = Lines[2 + Index];
        const size_t From = FindThirdBackslashFromEnd(Line);
        if (From == std::string_view::npos)
        {
            return std::unexpected(fmt::format("{}: GAF path '{}' too short", Path, Line));
        }
        // Keeps the last three path parts and puts them under zone\data: with zone "z" the line
        // "c:\x\a\b\c.gaf" becomes "z\data\a\b\c.gaf".
        Level.GafPaths.push_back(fmt::format("{}\\data{}", Zone, Line.substr(From)));
        // Stored at the same index as the rebased path, so the two lists stay parallel.
        Level.GafPathsAsWritten.emplace_back(Line);
    }
    return {};
}

// Number 0 takes the folder from the object's own name. A number from 1 to GafPaths.size() takes
// it from that GAF path. Any other number leaves PathText empty.
ETerrainKind KindOfObject(const FLevel& Level, int32_t GafNumber, std::string_view Name)
{
    std::string_view PathText;
    if (GafNumber == 0)
    {
        PathText = Name;
    }
    else if (GafNumber > 0 && static_cast<size_t>(GafNumber) <= Level.GafPaths.size())
    {
        PathText = Level.GafPaths[static_cast<size_t>(GafNumber) - 1];
    }
    return TerrainKindFromFolder(ToLowerAscii(ParentFolderName(PathText)));
}

std::expected<void, std::string> ReadObjectLine(std::string_view Line, std::string_view Path, FLevel& Level)
{
    // An object line is a number, then a blank or a tab, then the name; a line with neither fails
    // as malformed.
    const size_t Blank = Line.find_first_of(" \t");
    const auto Number = Blank == std::string_view::npos ? std::nullopt : ParseInt(Line.substr(0, Blank));
    if (!Number)
    {
        return std::unexpected(fmt::format("{}: malformed object name '{}'", Path, Line));
    }
    const std::string_view Name = Trim(Line.substr(Blank + 1));
    Level.Objects.push_back({*Number, std::string(Name)});
    // One kind per object keeps ObjectKinds exactly one longer than Objects, in step with the
    // leading None.
    Level.ObjectKinds.push_back(KindOfObject(Level, *Number, Name));
    return {};
}

// Column-major like FLevel::CellAt: with Height 64 there are 3 rows, so column 2, row 1 is element
// 7.
FTerrainCell& CellOf(FLevel& Level, uint32_t Column, uint32_t Row)
{
    return Level.Cells[static_cast<size_t>(Column) * Level.CellRows() + Row];
}

// A record is three 16-bit values at byte offsets 0, 2 and 4: column, row and object number.
std::expected<void, std::string> PlaceRecord(std::span<const uint8_t> Record, std::string_view Path, FLevel& Level)
{
    const uint32_t Column = ReadU16(Record, 0);
    const uint32_t Row = ReadU16(Record, 2);
    // Read as signed, so stored values of 0x8000 and up become negative and are counted as bad
    // below.
    const int32_t Object = static_cast<int16_t>(ReadU16(Record, 4));
    // A cell outside the grid fails the whole file, unlike a bad object number.
    if (Column >= Level.CellColumns() || Row >= Level.CellRows())
    {
        return std::unexpected(fmt::format("{}: cell ({}, {}) outside {}x{} grid", Path, Column, Row,
                                           Level.CellColumns(), Level.CellRows()));
    }
    // An object number outside ObjectKinds is tallied in BadCellCount and skipped, not treated as
    // an error.
    if (Object < 0 || static_cast<size_t>(Object) >= Level.ObjectKinds.size())
    {
        ++Level.BadCellCount;
        return {};
    }
    const ETerrainKind Kind = Level.ObjectKinds[static_cast<size_t>(Object)];
    // A None kind (number 0 or an unknown folder) leaves the cell as it is. A later record for the
    // same cell and layer overwrites an earlier one.
    if (Kind != ETerrainKind::None)
    {
        CellOf(Level, Column, Row).Layers[TerrainLayerOf(Kind)] = static_cast<int16_t>(Object);
    }
    return {};
}

// Only streams that begin with these four tag bytes hold block bitmaps; ReadBlocks skips all
// others.
bool StartsWithBitmapTag(const std::vector<uint8_t>& Stream)
{
    return Stream.size() >= 4 && Stream[0] == 'B' && Stream[1] == 'M' && Stream[2] == 'P' && Stream[3] == '_';
}

// Bitmaps are appended in stream order. The MAP_ grid numbers blocks from 1 (0 is no block), so
// grid number n is Blocks[n - 1].
std::expected<void, std::string> ReadBlocks(const FGafEntry& Blk, std::string_view Path, FLevel& Level)
{
    for (const std::vector<uint8_t>& Stream : Blk.Streams)
    {
        if (!StartsWithBitmapTag(Stream))
        {
            continue;
        }
        auto Bitmaps = DecodeGafBitmaps(Stream);
        if (!Bitmaps)
        {
            return std::unexpected(fmt::format("{}: bad BLK_ bitmaps", Path));
        }
        for (FBitmap& Bitmap : *Bitmaps)
        {
            Level.Blocks.push_back(std::move(Bitmap));
        }
    }
    // all_of is true for an empty list, so emptiness is tested separately below.
    const bool bAllBlockSized =
        std::ranges::all_of(Level.Blocks, [](const FBitmap& Block) { return Block.Width == 64 && Block.Height == 32; });
    if (Level.Blocks.empty() || !bAllBlockSized)
    {
        return std::unexpected(fmt::format("{}: BLK_ blocks are not all {}x{}", Path, 64, 32));
    }
    return {};
}

std::expected<void, std::string> ReadBlockDepths(std::span<const uint8_t> Metadata, std::string_view Path,
                                                 FLevel& Level)
{
    // Both checks are needed: 33 bytes for 2 blocks divides to 2 but leaves a remainder.
    if (Metadata.size() / 16 != Level.Blocks.size() || Metadata.size() % 16 != 0)
    {
        return std::unexpected(fmt::format("{}: BLK_ metadata count mismatch", Path));
    }
    Level.BlockDepths.reserve(Level.Blocks.size());
    for (size_t Index = 0; Index < Level.Blocks.size(); ++Index)
    {
        // Each block has a 16-byte record; its depth is the 32-bit value at offset 12, so block
        // 2's depth is at byte 44.
        const int32_t Depth = ReadI32(Metadata, 16 * Index + 12);
        if (Depth < -1 || Depth > 4)
        {
            return std::unexpected(fmt::format("{}: invalid BLK_ depth at {}", Path, Index));
        }
        Level.BlockDepths.push_back(Depth);
    }
    return {};
}

// Stream 0 is a 24-byte header with layers at byte 0, columns at 12 and rows at 16. Stream 3 holds
// one 32-bit block number per cell.
std::expected<void, std::string> ReadBlockGrid(const FGafEntry& Map, std::string_view Path, FLevel& Level)
{
    const std::vector<uint8_t>& Header = Map.Streams[0];
    if (Header.size() != 24)
    {
        return std::unexpected(fmt::format("{}: MAP_ header is {} bytes", Path, Header.size()));
    }
    Level.MapLayers = ReadU32(Header, 0);
    Level.MapColumns = ReadU32(Header, 12);
    Level.MapRows = ReadU32(Header, 16);
    const std::vector<uint8_t>& Grid = Map.Streams[3];
    // Caps of 16 layers and 4096 by 4096 keep CellCount at or below 2^28, so the byte size, at
    // most 2^30, cannot overflow.
    const bool bSizesValid = Level.MapLayers >= 1 && Level.MapLayers <= 16 && Level.MapColumns >= 1 &&
                             Level.MapColumns <= 4096 && Level.MapRows >= 1 && Level.MapRows <= 4096;
    const uint64_t CellCount = uint64_t{Level.MapLayers} * Level.MapColumns * Level.MapRows;
    if (!bSizesValid || Grid.size() != CellCount * 4)
    {
        return std::unexpected(fmt::format("{}: MAP_ size mismatch", Path));
    }
    Level.MapCells.resize(static_cast<size_t>(CellCount));
    for (size_t Index = 0; Index < Level.MapCells.size(); ++Index)
    {
        Level.MapCells[Index] = ReadU32(Grid, 4 * Index);
        // A value equal to Blocks.size() is allowed because block numbers start at 1 and 0 means
        // no block.
        if (Level.MapCells[Index] > Level.Blocks.size())
        {
            return std::unexpected(fmt::format("{}: MAP_ references a missing block", Path));
        }
    }
    return {};
}
} // namespace

// Exact match, so callers pass a lower-cased folder name. Table position plus one is the enum
// value: "corner" at position 1 gives Corner (2).
ETerrainKind TerrainKindFromFolder(std::string_view Folder)
{
    for (size_t Index = 0; Index < TerrainKindNames.size(); ++Index)
    {
        if (TerrainKindNames[Index].Folder == Folder)
        {
            return static_cast<ETerrainKind>(Index + 1);
        }
    }
    return ETerrainKind::None;
}

ETerrainLayer TerrainLayerOf(ETerrainKind Kind)
{
    const size_t Value = static_cast<size_t>(Kind);
    // None and values past the table fall back to the ground layer.
    if (Value == 0 || Value > TerrainKindNames.size())
    {
        return TerrainLayerGround;
    }
    return TerrainKindNames[Value - 1].Layer;
}

std::expected<std::string, std::string> ReadTextResource(const FResourceArchive& Archive, std::string_view Path)
{
    const auto Bytes = Archive.Read(Path);
    if (!Bytes)
    {
        return std::unexpected(fmt::format("{} missing", Path));
    }
    // Bytes are copied into the string unchanged, with no decoding.
    return std::string(Bytes->begin(), Bytes->end());
}

// The first text line must be "1.0". Then come a GAF count with that many paths, and an object
// count of at least 1 with that many object lines.
std::expected<void, std::string> ReadLevelObjectList(const FResourceArchive& Archive, std::string_view Path,
                                                     std::string_view Zone, FLevel& Level)
{
    const auto Text = ReadTextResource(Archive, Path);
    if (!Text)
    {
        return std::unexpected(Text.error());
    }
    const std::vector<std::string_view> Lines = SplitLines(*Text);
    if (Lines.empty() || Lines[0] != "1.0")
    {
        return std::unexpected(fmt::format("{}: unknown .3dx file format", Path));
    }
    const auto GafCount = ReadCount(Lines, 1, 0);
    if (!GafCount)
    {
        return std::unexpected(fmt::format("{}: bad GAF list", Path));
    }
    if (auto Listed = ReadGafList(Lines, *GafCount, Path, Zone, Level); !Listed)
    {
        return Listed;
    }
    // The object count follows the GAF lines: with 3 GAF paths it sits at text index 5 (2 + 3).
    const size_t CountLine = 2 + *GafCount;
    const auto ObjectCount = ReadCount(Lines, CountLine, 1);
    if (!ObjectCount)
    {
        return std::unexpected(fmt::format("{}: no object in .3dx file", Path));
    }
    // Resets ObjectKinds to the single None placeholder, so that object n's kind lands at index n.
    Level.ObjectKinds.assign(1, ETerrainKind::None);
    Level.Objects.reserve(*ObjectCount);
    Level.ObjectKinds.reserve(*ObjectCount + 1);
    for (size_t Index = 0; Index < *ObjectCount; ++Index)
    {
        if (auto Read = ReadObjectLine(Lines[CountLine + 1 + Index], Path, Level); !Read)
        {
            return Read;
        }
    }
    return {};
}

// A 4-byte header holds width and height as 16-bit values; then come 6-byte placement records.
std::expected<void, std::string> ReadTerrainPlacement(const FResourceArchive& Archive, std::string_view Path,
                                                      FLevel& Level)
{
    const auto Bytes = Archive.Read(Path);
    if (!Bytes || Bytes->size() < 4)
    {
        return std::unexpected(fmt::format("{} missing or truncated", Path));
    }
    // 16 bytes is the header plus 2 records; 17 leaves a partial record and fails.
    if ((Bytes->size() - 4) % 6 != 0)
    {
        return std::unexpected(fmt::format("{}: trailing bytes", Path));
    }
    const std::span<const uint8_t> File(*Bytes);
    Level.Width = ReadU16(File, 0);
    Level.Height = ReadU16(File, 2);
    // The grid is sized before any record is placed: width 640 and height 480 give 11 columns by
    // 16 rows, 176 cells.
    Level.Cells.assign(static_cast<size_t>(Level.CellColumns()) * Level.CellRows(), FTerrainCell{});
    for (size_t Offset = 4; Offset < File.size(); Offset += 6)
    {
        if (auto Placed = PlaceRecord(File.subspan(Offset, 6), Path, Level); !Placed)
        {
            return Placed;
        }
    }
    return {};
}

std::expected<void, std::string> ReadTerrainGraphics(const FResourceArchive& Archive, std::string_view Path,
                                                     FLevel& Level)
{
    const auto File = Archive.Read(Path);
    if (!File)
    {
        return std::unexpected(fmt::format("{} missing", Path));
    }
    // Both entries must be present before anything is read.
    const auto Blk = FindGafEntry(*File, GafTagBlk);
    const auto Map = FindGafEntry(*File, GafTagMap);
    if (!Blk || !Map)
    {
        return std::unexpected(fmt::format("{}: bad GAF structure", Path));
    }
    if (auto Read = ReadBlocks(*Blk, Path, Level); !Read)
    {
        return Read;
    }
    // Depths are read after the bitmaps because their record count is checked against
    // Blocks.size().
    if (auto Read = ReadBlockDepths(Blk->Streams[0], Path, Level); !Read)
    {
        return Read;
    }
    // The grid comes last because its block numbers are checked against the block count.
    return ReadBlockGrid(*Map, Path, Level);
}
