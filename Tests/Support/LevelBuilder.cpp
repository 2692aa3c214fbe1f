/*
 * Builds a complete level archive in memory for tests. FLevelBuilder gathers the grid size,
 * per-cell terrain layers, placed objects, object classes, library defaults, level properties,
 * patrol paths and per-file overrides through chained setters that return the builder.
 * GeneratedFiles turns this state into the level's files: the .3dx object list, .3di placement,
 * .3do objects, .3dp paths, .3dg graphics, the class library texts and GAF images. Files then
 * applies the overrides, and Archive and Open wrap the result in an archive. PlacementBytes and
 * GraphicsSpec both read Tiles, bDefaultGround and bEmptyEdges, so these settings change the
 * placement and graphics files together.
 */
#include "Support/LevelBuilder.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Text/TextHelpers.h"
#include "Support/BlockTextBuilder.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace Fixture
{
namespace
{
// Library used by every class whose Library is empty (see LibraryOf); ClassLibraryTexts writes it
// even when no class or default lands in it.
constexpr std::string_view CommonLibrary = "common\\objects.3dc";
// Colours of the three graphics blocks in GraphicsSpec; GroundColour is also the single bitmap of
// every terrain tile GAF.
constexpr uint16_t GroundColour = 0x2A0A;
constexpr uint16_t WallColour = 0x5294;
constexpr uint16_t WaterColour = 0x001F;

// Indexed by the numeric ETerrainKind value, so the order must match the enum; entry 0 is empty
// and both ObjectListText and AddObjectGafs start at index 1.
constexpr std::array<std::string_view, 16> TerrainFolders{"",
                                                          "bridge",
                                                          "corner",
                                                          "ground",
                                                          "ground+leftwall",
                                                          "ground+rightwall",
                                                          "half-ground",
                                                          "half-roof",
                                                          "horizontalwall",
                                                          "leftwall",
                                                          "obstacle",
                                                          "rightwall",
                                                          "roof",
                                                          "roof+",
                                                          "wallcorner",
                                                          "water"};

// The layer a kind is placed in, as the game reads the object list.
size_t LayerOf(ETerrainKind Kind)
{
    // Layers run 0..3 and a cell keeps one kind per layer, so a later Terrain call whose kind maps
    // to the same layer replaces the earlier one; layer 3 is what GraphicsSpec turns into the wall
    // block.
    switch (Kind)
    {
    case ETerrainKind::Bridge:
    case ETerrainKind::RoofPlus:
        return 2;
    case ETerrainKind::HalfRoof:
    case ETerrainKind::Roof:
        return 1;
    case ETerrainKind::GroundLeftWall:
    case ETerrainKind::GroundRightWall:
    case ETerrainKind::LeftWall:
    case ETerrainKind::Obstacle:
    case ETerrainKind::RightWall:
    case ETerrainKind::WallCorner:
        return 3;
    default:
        return 0;
    }
}

// The object list names one tile object per terrain kind, so object number
// n is the tile of kind n.
std::string TerrainGafLine(ETerrainKind Kind)
{
    // Bridge, for example, gives "D:\talox\art\terrain\bridge\bridge.gaf"; a kind past the table
    // gives an empty folder on both sides.
    const std::string_view Folder = TerrainFolderName(Kind);
    return fmt::format("D:\\talox\\art\\terrain\\{}\\{}.gaf", Folder, Folder);
}

FBlock MakeClassBlock(const FClassSpec& Class)
{
    FBlock Block;
    Block.Keyword = "OBJECT-CLASS";
    // Name always comes first and Derived-From only for a non-empty parent; the class's own
    // properties follow in order, duplicates included.
    Block.Properties.push_back({"Name", Class.Name});
    if (!Class.Parent.empty())
    {
        Block.Properties.push_back({"Derived-From", Class.Parent});
    }
    Block.Properties.insert(Block.Properties.end(), Class.Properties.begin(), Class.Properties.end());
    Block.Children = Class.Children;
    return Block;
}

FBlock MakeObjectRecord(const FObjectSpec& Object)
{
    FBlock Record;
    Record.Keyword = "CREATE-OBJECT";
    Record.Properties.push_back({"Class-name", Object.ClassName});
    // An empty Position leaves the key out, so a record can be written without any position.
    if (!Object.Position.empty())
    {
        Record.Properties.push_back({"Position", Object.Position});
    }
    Record.Properties.insert(Record.Properties.end(), Object.Properties.begin(), Object.Properties.end());
    for (const std::string& Item : Object.HaveItems)
    {
        // Each carried item becomes its own key "HAVE<tab>item" with an empty value, after all
        // other properties.
        Record.Properties.push_back({"HAVE\t" + Item, ""});
    }
    Record.Children = Object.Children;
    return Record;
}

// Three decimals, as the game's own level files write positions.
std::string FormatPosition(float X, float Y)
{
    // PlayerStart(96, 48), for instance, gives "96.000, 48.000".
    return fmt::format("{:.3f}, {:.3f}", X, Y);
}

FClassSpec DefaultClass(std::string Name, std::string Parent, std::vector<FBlockProperty> Properties,
                        std::vector<FBlock> Children = {}, std::string Library = {})
{
    // An empty Library puts the class into CommonLibrary when the libraries are written.
    return {std::move(Name), std::move(Parent), std::move(Properties), std::move(Children), std::move(Library)};
}

FBlock EnergyBlock(std::string_view Initial, std::string_view Max)
{
    return MakeBlock("Energy", "", {{"Initial", std::string(Initial)}, {"Max", std::string(Max)}});
}

void ReplaceProperty(std::vector<FBlockProperty>& Properties, std::string Key, std::string Value)
{
    // Keys match without regard to ASCII case; only the first match is replaced and keeps its
    // stored spelling, otherwise the pair is appended at the end.
    const auto Found = std::ranges::find_if(Properties, [&](const FBlockProperty& Property)
                                            { return EqualsIgnoreCaseAscii(Property.Key, Key); });
    if (Found != Properties.end())
    {
        Found->Value = std::move(Value);
    }
    else
    {
        Properties.push_back({std::move(Key), std::move(Value)});
    }
}

void EraseProperty(std::vector<FBlockProperty>& Properties, std::string_view Key)
{
    // Unlike ReplaceProperty, every matching key is removed, not just the first.
    std::erase_if(Properties, [&](const FBlockProperty& Property) { return EqualsIgnoreCaseAscii(Property.Key, Key); });
}
} // namespace

FBitmap TerrainBlock(uint16_t Colour)
{
    // 64 by 32 is the same cell size that Grid multiplies by.
    return SolidBitmap(64, 32, Colour);
}

std::vector<uint8_t> WriteTerrainGraphics(const FTerrainGraphicsSpec& Spec)
{
    std::vector<uint8_t> Metadata;
    std::vector<uint8_t> Bitmaps;
    // Each block adds a 16-byte metadata record (three zero words, then its depth, 0 when Depths
    // is shorter) and its encoded bitmap, concatenated in block order.
    for (size_t Index = 0; Index < Spec.Blocks.size(); ++Index)
    {
        for (int Word = 0; Word < 3; ++Word)
        {
            AppendU32(Metadata, 0);
        }
        AppendU32(Metadata, static_cast<uint32_t>(Index < Spec.Depths.size() ? Spec.Depths[Index] : 0));
        const auto Record = EncodeBitmapRecord(Spec.Blocks[Index]);
        Bitmaps.insert(Bitmaps.end(), Record.begin(), Record.end());
    }
    std::vector<uint8_t> Header;
    // Fixed 24-byte header: layer count, two zeros, columns, rows and a zero.
    for (const uint32_t Word : {Spec.Layers, 0u, 0u, Spec.Columns, Spec.Rows, 0u})
    {
        AppendU32(Header, Word);
    }
    std::vector<uint8_t> Cells;
    // Cells are written as given, one 32-bit word each, row-major as GraphicsSpec fills them.
    for (const uint32_t Cell : Spec.Cells)
    {
        AppendU32(Cells, Cell);
    }
    // One 76-byte record per layer: its cells' byte size, columns, rows and
    // 64 bytes the game does not read.
    std::vector<uint8_t> LayerRecords;
    for (uint32_t Layer = 0; Layer < Spec.Layers; ++Layer)
    {
        // The first word is the byte size of one layer's cells, e.g. 8 columns by 6 rows gives 8 *
        // 6 * 4 = 192.
        for (const uint32_t Word : {Spec.Columns * Spec.Rows * 4, Spec.Columns, Spec.Rows})
        {
            AppendU32(LayerRecords, Word);
        }
        LayerRecords.resize(LayerRecords.size() + 64, 0);
    }
    // The record sizes 16 and 76 passed here must match the metadata and layer records built
    // above.
    const std::vector<FGafItem> Items{
        MakeGafItem(GafTagBlk, std::move(Metadata), 16, std::move(Bitmaps)),
        MakeGafItem(GafTagMap, std::move(Header), 24, {}, std::move(LayerRecords), 76, std::move(Cells))};
    return WriteGaf(Items);
}

std::vector<uint8_t> WriteTerrainPlacement(uint16_t Width, uint16_t Height, std::span<const FTerrainRecord> Records)
{
    std::vector<uint8_t> Bytes;
    // A 4-byte size header followed by 6 bytes per record; no record count is written.
    AppendU16(Bytes, Width);
    AppendU16(Bytes, Height);
    for (const FTerrainRecord& Record : Records)
    {
        AppendU16(Bytes, Record.Column);
        AppendU16(Bytes, Record.Row);
        AppendU16(Bytes, static_cast<uint16_t>(Record.Object));
    }
    return Bytes;
}

std::string WriteObjectList(std::span<const std::string> GafPaths, std::span<const std::string> ObjectLines)
{
    // Layout: a version line, a comment line, the path count, the paths, the object line count,
    // then the object lines.
    std::string Text = "1.0\n# terrain objects written by the test fixtures\n";
    Text += fmt::format("{}\n", GafPaths.size());
    for (const std::string& Path : GafPaths)
    {
        Text += Path + "\n";
    }
    Text += fmt::format("{}\n", ObjectLines.size());
    for (const std::string& Line : ObjectLines)
    {
        Text += Line + "\n";
    }
    return Text;
}

std::string_view TerrainFolderName(ETerrainKind Kind)
{
    const size_t Value = static_cast<size_t>(Kind);
    // An out-of-range kind yields an empty view instead of indexing past the table.
    return Value < TerrainFolders.size() ? TerrainFolders[Value] : std::string_view();
}

std::vector<uint8_t> WriteObjectGaf(uint32_t Width, uint32_t Height)
{
    FGafBuilder Gaf;
    // Every object class gets these same bytes: one counting bitmap plus an "idle" animation.
    Gaf.AddBitmap(CountingBitmap(Width, Height));
    Gaf.AddAnimation(SimpleAnimation("idle", {1}, 4));
    return Gaf.Build();
}

FLevelBuilder::FLevelBuilder(std::string Zone, std::string Name) : ZoneName(std::move(Zone)), LevelName(std::move(Name))
{
    // Defaults that tests override: an 8 by 6 grid, a player start, seven classes and two level
    // properties.
    Grid(8, 6);
    PlayerStart(96, 48);
    // tank and turret inherit from enemy; crate alone lives in the zone's own library
    // "<zone>\<zone>.3dc", the rest in CommonLibrary.
    Classes = {
        DefaultClass(
            "talox", "",
            {{"Sub-type", "talox"}, {"GAF-name", "talox.gaf"}, {"Behaviour", "Player"}, {"Bounding-box-size", "20"}},
            {EnergyBlock("100", "100")}),
        DefaultClass("enemy", "", {{"Bounding-box-size", "20"}, {"Behaviour", "fixed seeker"}, {"Reward", "10"}},
                     {EnergyBlock("30", "30")}),
        DefaultClass("tank", "enemy", {{"Sub-type", "tank"}, {"GAF-name", "tank.gaf"}, {"Behaviour", "patrol seeker"}}),
        DefaultClass("turret", "enemy", {{"Sub-type", "turret"}, {"GAF-name", "turret.gaf"}}),
        DefaultClass("cash", "", {{"Sub-type", "item"}, {"GAF-name", "cash.gaf"}, {"Bounding-box-size", "12"}}),
        DefaultClass("key", "", {{"Sub-type", "item"}, {"GAF-name", "key.gaf"}, {"Bounding-box-size", "12"}}),
        DefaultClass("crate", "", {{"Sub-type", "thing"}, {"GAF-name", "crate.gaf"}, {"Bounding-box-size", "16"}}, {},
                     ZoneName + "\\" + ZoneName + ".3dc"),
    };
    LevelProperty("LEVEL-NAME", "Test level");
    LevelProperty("LEVEL-ID", LevelName);
}

FLevelBuilder& FLevelBuilder::Grid(uint32_t Columns, uint32_t Rows)
{
    // Only the extent is stored: 8 by 6 gives 7 * 64 = 448 by 5 * 32 = 160. Columns and Rows must
    // be at least 1 because the subtraction is unsigned.
    return Extent(static_cast<uint16_t>((Columns - 1) * 64), static_cast<uint16_t>((Rows - 1) * 32));
}

FLevelBuilder& FLevelBuilder::Extent(uint16_t Width, uint16_t Height)
{
    // Unlike Grid, this takes any size, which need not be a whole number of cells.
    LevelWidth = Width;
    LevelHeight = Height;
    return *this;
}

FLevelBuilder& FLevelBuilder::EmptyEdges()
{
    bEmptyEdges = true;
    return *this;
}

bool FLevelBuilder::IsEdge(uint32_t Column, uint32_t Row) const
{
    // With empty edges on, the last column and the last two rows count as edge; for 6 rows, rows 4
    // and 5. Edge cells lose default ground and get graphics cell 0, but explicit Terrain tiles
    // still apply there.
    return bEmptyEdges && (Column + 1 == Columns() || Row + 2 >= Rows());
}

FLevelBuilder& FLevelBuilder::Terrain(uint32_t Column, uint32_t Row, ETerrainKind Kind)
{
    // operator[] creates a cell with default layers on first use.
    auto& Layers = Tiles[{Column, Row}];
    Layers[LayerOf(Kind)] = Kind;
    return *this;
}

FLevelBuilder& FLevelBuilder::FillTerrain(uint32_t FirstColumn, uint32_t FirstRow, uint32_t LastColumn,
                                          uint32_t LastRow, ETerrainKind Kind)
{
    // Both bounds are inclusive; a first value past the last one places nothing.
    for (uint32_t Column = FirstColumn; Column <= LastColumn; ++Column)
    {
        for (uint32_t Row = FirstRow; Row <= LastRow; ++Row)
        {
            Terrain(Column, Row, Kind);
        }
    }
    return *this;
}

FLevelBuilder& FLevelBuilder::ClearTerrain()
{
    // Also turns off the default ground, so only tiles added afterwards are placed or drawn.
    Tiles.clear();
    bDefaultGround = false;
    return *this;
}

FLevelBuilder& FLevelBuilder::PlacementRecord(uint16_t Column, uint16_t Row, int16_t Object)
{
    // These records go out unchanged after the grid records, with any object number and
    // coordinates, even outside the grid.
    ExtraRecords.push_back({Column, Row, Object});
    return *this;
}

FLevelBuilder& FLevelBuilder::PlayerStart(float X, float Y)
{
    // The player is always class talox; a second call replaces the first start.
    Player = FObjectSpec{"talox", FormatPosition(X, Y), {}, {}, {}};
    return *this;
}

FLevelBuilder& FLevelBuilder::NoPlayerStart()
{
    Player.reset();
    return *this;
}

FLevelBuilder& FLevelBuilder::Place(std::string ClassName, float X, float Y, std::vector<FBlockProperty> Properties)
{
    return Place(FObjectSpec{std::move(ClassName), FormatPosition(X, Y), std::move(Properties), {}, {}});
}

FLevelBuilder& FLevelBuilder::Place(FObjectSpec Object)
{
    // Objects are written in call order, after the player record.
    Objects.push_back(std::move(Object));
    return *this;
}

FLevelBuilder& FLevelBuilder::AddClass(FClassSpec Class)
{
    // A class with the same name, ignoring case, is overwritten in place, keeping its position in
    // the class order.
    if (FClassSpec* Existing = FindClass(Class.Name))
    {
        *Existing = std::move(Class);
    }
    else
    {
        Classes.push_back(std::move(Class));
    }
    return *this;
}

FLevelBuilder& FLevelBuilder::SetClassProperty(std::string_view ClassName, std::string Key, std::string Value)
{
    // An unknown class name is ignored, here and in RemoveClassProperty.
    if (FClassSpec* Class = FindClass(ClassName))
    {
        ReplaceProperty(Class->Properties, std::move(Key), std::move(Value));
    }
    return *this;
}

FLevelBuilder& FLevelBuilder::RemoveClassProperty(std::string_view ClassName, std::string_view Key)
{
    if (FClassSpec* Class = FindClass(ClassName))
    {
        EraseProperty(Class->Properties, Key);
    }
    return *this;
}

FLevelBuilder& FLevelBuilder::RemoveClass(std::string_view ClassName)
{
    // Removes every class whose name matches, ignoring case.
    std::erase_if(Classes, [&](const FClassSpec& Class) { return EqualsIgnoreCaseAscii(Class.Name, ClassName); });
    return *this;
}

FLevelBuilder& FLevelBuilder::ClearClasses()
{
    Classes.clear();
    return *this;
}

FLevelBuilder& FLevelBuilder::AddDefaults(std::string Library, std::vector<FBlockProperty> Properties)
{
    // Each call adds a separate DEFAULT-PROPERTY block to that library, even for a library already
    // given.
    Defaults.push_back({std::move(Library), std::move(Properties)});
    return *this;
}

FClassSpec* FLevelBuilder::FindClass(std::string_view ClassName)
{
    const auto Found = std::ranges::find_if(Classes, [&](const FClassSpec& Class)
                                            { return EqualsIgnoreCaseAscii(Class.Name, ClassName); });
    // Returns the first case-insensitive match, or null when none exists.
    return Found == Classes.end() ? nullptr : &*Found;
}

FLevelBuilder& FLevelBuilder::LevelProperty(std::string Key, std::string Value)
{
    // A repeated key replaces the stored value, so the constructor's defaults can be changed.
    ReplaceProperty(RootProperties, std::move(Key), std::move(Value));
    return *this;
}

FLevelBuilder& FLevelBuilder::RemoveLevelProperty(std::string_view Key)
{
    EraseProperty(RootProperties, Key);
    return *this;
}

FLevelBuilder& FLevelBuilder::PatrolPath(int32_t Id, std::vector<std::pair<int32_t, int32_t>> Points)
{
    // Paths keep insertion order and duplicate ids are kept as separate paths.
    Paths.emplace_back(Id, std::move(Points));
    return *this;
}

FLevelBuilder& FLevelBuilder::SetFile(std::string Name, std::vector<uint8_t> Bytes)
{
    // Overrides are keyed by lowercase name, so names differing only in case share one entry and
    // the last call wins.
    FileOverrides[ToLowerAscii(Name)] = std::move(Bytes);
    return *this;
}

FLevelBuilder& FLevelBuilder::SetFile(std::string Name, std::string_view Text)
{
    return SetFile(std::move(Name), std::vector<uint8_t>(Text.begin(), Text.end()));
}

FLevelBuilder& FLevelBuilder::RemoveFile(std::string Name)
{
    // An empty entry marks the file for removal rather than replacement.
    FileOverrides[ToLowerAscii(Name)] = std::nullopt;
    return *this;
}

std::string FLevelBuilder::LevelPath() const
{
    // With zone "z1" and level "l1" this is "z1\l1", and FilePath(".3do") gives "z1\l1.3do".
    return ZoneName + "\\" + LevelName;
}

std::string FLevelBuilder::FilePath(std::string_view Extension) const
{
    return LevelPath() + std::string(Extension);
}

std::string FLevelBuilder::ObjectListText() const
{
    std::vector<std::string> GafPaths;
    std::vector<std::string> ObjectLines;
    // One GAF path and one object line per kind from 1 on, e.g. "1 bridge tile", so object number
    // n names kind n.
    for (size_t Kind = 1; Kind < TerrainFolders.size(); ++Kind)
    {
        GafPaths.push_back(TerrainGafLine(static_cast<ETerrainKind>(Kind)));
        ObjectLines.push_back(fmt::format("{} {} tile", Kind, TerrainFolders[Kind]));
    }
    return WriteObjectList(GafPaths, ObjectLines);
}

std::vector<uint8_t> FLevelBuilder::PlacementBytes() const
{
    std::vector<FTerrainRecord> Records;
    // Columns outer and rows inner, so records are ordered by column, then row, then layer 0 to 3.
    for (uint32_t Column = 0; Column < Columns(); ++Column)
    {
        for (uint32_t Row = 0; Row < Rows(); ++Row)
        {
            std::array<ETerrainKind, 4> Layers{};
            // Default ground fills layer 0; an explicit tile replaces only the layers it sets, so
            // a wall added to a ground cell keeps the ground record.
            if (bDefaultGround && !IsEdge(Column, Row))
            {
                Layers[0] = ETerrainKind::Ground;
            }
            if (const auto Found = Tiles.find({Column, Row}); Found != Tiles.end())
            {
                for (size_t Layer = 0; Layer < 4; ++Layer)
                {
                    if (Found->second[Layer] != ETerrainKind::None)
                    {
                        Layers[Layer] = Found->second[Layer];
                    }
                }
            }
            for (const ETerrainKind Kind : Layers)
            {
                if (Kind != ETerrainKind::None)
                {
                    Records.push_back(
                        {static_cast<uint16_t>(Column), static_cast<uint16_t>(Row), static_cast<int16_t>(Kind)});
                }
            }
        }
    }
    Records.insert(Records.end(), ExtraRecords.begin(), ExtraRecords.end());
    // The header carries the stored extent, not the cell count.
    return WriteTerrainPlacement(LevelWidth, LevelHeight, Records);
}

FBlock FLevelBuilder::LevelObjectRoot() const
{
    FBlock Root = MakeRootBlock();
    Root.Properties.insert(Root.Properties.end(), RootProperties.begin(), RootProperties.end());
    // A test that sets OBJECT-COUNT itself keeps its value, even one that disagrees with the
    // records.
    const bool bCountGiven = std::ranges::any_of(RootProperties, [](const FBlockProperty& Property)
                                                 { return EqualsIgnoreCaseAscii(Property.Key, "OBJECT-COUNT"); });
    if (!bCountGiven)
    {
        Root.Properties.push_back({"OBJECT-COUNT", fmt::format("{}", ObjectCount())});
    }
    // The player record, when present, always comes before the placed objects.
    if (Player)
    {
        Root.Children.push_back(MakeObjectRecord(*Player));
    }
    for (const FObjectSpec& Object : Objects)
    {
        Root.Children.push_back(MakeObjectRecord(Object));
    }
    return Root;
}

std::string FLevelBuilder::LevelObjectText() const
{
    return WriteBlockText(LevelObjectRoot());
}

std::string FLevelBuilder::PatrolPathText() const
{
    FBlock Root = MakeRootBlock();
    for (const auto& [Id, Points] : Paths)
    {
        // Each path gets its Id, a Count equal to the number of points and one Point per pair,
        // e.g. a single (1, 2) gives Count 1 and Point "1, 2".
        FBlock Path = MakeBlock("CREATE-PATH", "", {{"Id", fmt::format("{}", Id)}});
        Path.Properties.push_back({"Count", fmt::format("{}", Points.size())});
        for (const auto& [X, Y] : Points)
        {
            Path.Properties.push_back({"Point", fmt::format("{}, {}", X, Y)});
        }
        Root.Children.push_back(std::move(Path));
    }
    return WriteBlockText(Root);
}

FTerrainGraphicsSpec FLevelBuilder::GraphicsSpec() const
{
    FTerrainGraphicsSpec Spec;
    // Cell values 1, 2 and 3 select these three blocks in order; 0 leaves the cell without a
    // block.
    Spec.Blocks = {TerrainBlock(GroundColour), TerrainBlock(WallColour), TerrainBlock(WaterColour)};
    Spec.Depths = {0, 1, 0};
    Spec.Columns = Columns();
    Spec.Rows = Rows();
    // Row-major: cell (column, row) sits at row * Columns + column.
    Spec.Cells.assign(static_cast<size_t>(Spec.Columns) * Spec.Rows, bDefaultGround ? 1u : 0u);
    for (uint32_t Row = 0; Row < Spec.Rows; ++Row)
    {
        for (uint32_t Column = 0; Column < Spec.Columns; ++Column)
        {
            if (IsEdge(Column, Row))
            {
                Spec.Cells[static_cast<size_t>(Row) * Spec.Columns + Column] = 0;
            }
        }
    }
    for (const auto& [Cell, Layers] : Tiles)
    {
        // Tiles outside the grid are dropped here, as PlacementBytes never visits them either.
        if (Cell.first >= Spec.Columns || Cell.second >= Spec.Rows)
        {
            continue;
        }
        uint32_t& Block = Spec.Cells[static_cast<size_t>(Cell.second) * Spec.Columns + Cell.first];
        // Priority: anything in layer 3 gives the wall block, then water in layer 0, then any
        // other layer-0 kind; tiles only in layers 1 or 2 keep the default cell value.
        if (Layers[3] != ETerrainKind::None)
        {
            Block = 2;
        }
        else if (Layers[0] == ETerrainKind::Water)
        {
            Block = 3;
        }
        else if (Layers[0] != ETerrainKind::None)
        {
            Block = 1;
        }
    }
    return Spec;
}

std::string FLevelBuilder::LibraryOf(const FClassSpec& Class) const
{
    return Class.Library.empty() ? std::string(CommonLibrary) : Class.Library;
}

std::map<std::string, std::string> FLevelBuilder::ClassLibraryTexts() const
{
    std::map<std::string, FBlock> Roots;
    // CommonLibrary is seeded so its text exists even with no classes.
    Roots.emplace(std::string(CommonLibrary), MakeRootBlock());
    for (const FLibraryDefaults& Block : Defaults)
    {
        // try_emplace keeps an existing root; because defaults are handled before classes, a
        // library's default blocks always precede its class blocks.
        auto [Root, bAdded] = Roots.try_emplace(Block.Library, MakeRootBlock());
        FBlock DefaultBlock = MakeBlock("DEFAULT-PROPERTY", "");
        DefaultBlock.Properties = Block.Properties;
        Root->second.Children.push_back(std::move(DefaultBlock));
    }
    for (const FClassSpec& Class : Classes)
    {
        auto [Root, bAdded] = Roots.try_emplace(LibraryOf(Class), MakeRootBlock());
        Root->second.Children.push_back(MakeClassBlock(Class));
    }
    std::map<std::string, std::string> Texts;
    for (const auto& [Name, Root] : Roots)
    {
        // The map yields libraries ordered by name.
        Texts.emplace(Name, WriteBlockText(Root));
    }
    return Texts;
}

void FLevelBuilder::AddObjectGafs(std::map<std::string, std::vector<uint8_t>>& Files) const
{
    const std::vector<uint8_t> ObjectGaf = WriteObjectGaf();
    for (const FClassSpec& Class : Classes)
    {
        const std::string Library = LibraryOf(Class);
        // The folder is the library path up to its first backslash, e.g. "common" for
        // CommonLibrary; a path without one is used whole.
        const std::string Folder = Library.substr(0, Library.find('\\'));
        for (const FBlockProperty& Property : Class.Properties)
        {
            const bool bGafKey =
                EqualsIgnoreCaseAscii(Property.Key, "GAF-name") || EqualsIgnoreCaseAscii(Property.Key, "Shadow-GAF");
            if (bGafKey && !Property.Value.empty())
            {
                // Only GAF keys written on the class itself are seen, not inherited ones; talox,
                // for example, yields "common\data\talox.gaf". try_emplace keeps the first bytes
                // stored under a name.
                Files.try_emplace(ToLowerAscii(fmt::format("{}\\data\\{}", Folder, Property.Value)), ObjectGaf);
            }
        }
    }
    FGafBuilder Tile;
    Tile.AddBitmap(TerrainBlock(GroundColour));
    const std::vector<uint8_t> TileGaf = Tile.Build();
    // One tile GAF per terrain kind under the lowercased zone folder, all holding the same ground
    // bitmap.
    for (size_t Kind = 1; Kind < TerrainFolders.size(); ++Kind)
    {
        const std::string_view Folder = TerrainFolders[Kind];
        Files.try_emplace(fmt::format("{}\\data\\terrain\\{}\\{}.gaf", ToLowerAscii(ZoneName), Folder, Folder),
                          TileGaf);
    }
}

std::vector<FArchiveFile> FLevelBuilder::GeneratedFiles() const
{
    const auto AsBytes = [](std::string_view Text) { return std::vector<uint8_t>(Text.begin(), Text.end()); };
    // A map keeps names unique and sorted; emplace ignores a later entry whose name is already
    // present.
    std::map<std::string, std::vector<uint8_t>> Files;
    Files.emplace(FilePath(".3dx"), AsBytes(ObjectListText()));
    Files.emplace(FilePath(".3di"), PlacementBytes());
    Files.emplace(FilePath(".3do"), AsBytes(LevelObjectText()));
    Files.emplace(FilePath(".3dp"), AsBytes(PatrolPathText()));
    Files.emplace(FilePath(".3dg"), WriteTerrainGraphics(GraphicsSpec()));
    for (const auto& [Name, Text] : ClassLibraryTexts())
    {
        Files.emplace(Name, AsBytes(Text));
    }
    // AddObjectGafs only adds names not yet present, so it never replaces the level files or
    // library texts.
    AddObjectGafs(Files);
    std::vector<FArchiveFile> Entries;
    for (auto& [Name, Bytes] : Files)
    {
        Entries.push_back({Name, std::move(Bytes)});
    }
    return Entries;
}

std::vector<FArchiveFile> FLevelBuilder::Files() const
{
    std::vector<FArchiveFile> Entries;
    for (FArchiveFile& Entry : GeneratedFiles())
    {
        // Lookup is by lowercase name; a removal drops the file, a replacement keeps the generated
        // name spelling with the new bytes.
        const auto Override = FileOverrides.find(ToLowerAscii(Entry.Name));
        if (Override == FileOverrides.end())
        {
            Entries.push_back(std::move(Entry));
        }
        else if (Override->second)
        {
            Entries.push_back({Entry.Name, *Override->second});
        }
    }
    // Overrides matching no kept entry are added under their lowercase name; removals that match
    // nothing are ignored.
    for (const auto& [Name, Bytes] : FileOverrides)
    {
        const bool bGenerated =
            std::ranges::any_of(Entries, [&](const FArchiveFile& Entry) { return ToLowerAscii(Entry.Name) == Name; });
        if (Bytes && !bGenerated)
        {
            Entries.push_back({Name, *Bytes});
        }
    }
    return Entries;
}

FArchiveBuilder FLevelBuilder::Archive() const
{
    FArchiveBuilder Builder;
    for (FArchiveFile& Entry : Files())
    {
        // Files are added in the order Files returns them.
        Builder.Add(std::move(Entry.Name), std::move(Entry.Data));
    }
    return Builder;
}

FResourceArchive FLevelBuilder::Open() const
{
    // Builds a fresh archive from the current state on every call.
    return Archive().Open();
}
} // namespace Fixture
