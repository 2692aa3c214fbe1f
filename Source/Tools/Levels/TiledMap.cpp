/*
 * Turns a loaded level into Tiled map JSON text. BuildTiledMap writes the map header, then the map
 * properties and a single tileset. It then writes the layers in a fixed order: tile layers,
 * Objects, PatrolPaths, MapAnimations and Collision. Every layer writer appends to the same
 * FJsonWriter inside the open "layers" array. They share one FTiledIds, so layer ids and object
 * ids are unique across the whole map, and the final counters become nextlayerid and nextobjectid.
 * Object records carry the marker properties from TiledMapRead.h, which hold what a Tiled object
 * cannot show by itself.
 */
#include "Tools/Levels/TiledMap.h"

#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/Levels/LevelExport.h"
#include "Tools/Levels/TiledMapRead.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// These factors project ground coordinates onto the 64 x 32 tile picture, and X is twice Y,
// matching that 2:1 shape. Ground point (1, 0) maps to about (0.894, 0.447), and (0, 1) maps to
// about (-0.894, 0.447).
constexpr float GroundToPixelX = 0.8944272f;
constexpr float GroundToPixelY = 0.4472136f;

// Layer and object ids, counted over the whole map.
struct FTiledIds
{
    // Both counters start at 1. Each writer takes its id by post-increment, so after the build
    // they hold the next free ids.
    uint32_t NextLayer = 1;
    uint32_t NextObject = 1;
};

// Point objects have no size and no rotation.
void WritePointObjectTail(FJsonWriter& Writer)
{
    Writer.KeyInt("width", 0);
    Writer.KeyInt("height", 0);
    Writer.KeyInt("rotation", 0);
    Writer.KeyBool("visible", true);
    Writer.KeyBool("point", true);
}

// Closes the objects array and then the group object. It ends every group that the writers below
// open with BeginTiledObjectGroup.
void EndObjectGroup(FJsonWriter& Writer)
{
    Writer.EndArray();
    Writer.EndObject();
}

void WriteMapProperties(FJsonWriter& Writer, const FTiledMapSource& Source)
{
    Writer.Key("properties");
    Writer.BeginArray();
    const std::vector<FBlockProperty>& Properties = Source.Objects.Properties;
    // The file's own properties come first, in file order. The world extent and the name of the
    // terrain file follow them.
    for (size_t Index = 0; Index < Properties.size(); ++Index)
    {
        // Only the file's first line is its format; a later property that
        // looks like one keeps its own name.
        if (Index == 0 && IsFormatLine(Properties[0].Key, Properties[0].Value))
        {
            WriteTiledStringProperty(Writer, "Format", Properties[0].Key);
        }
        else
        {
            WriteTiledStringProperty(Writer, Properties[Index].Key, Properties[Index].Value);
        }
    }
    WriteTiledIntProperty(Writer, "WorldExtentX", Source.Level.Width);
    WriteTiledIntProperty(Writer, "WorldExtentY", Source.Level.Height);
    WriteTiledStringProperty(Writer, "Terrain", "Terrain.json");
    Writer.EndArray();
}

// There is one tileset with firstgid 1, so tile id 0 is gid 1.
void WriteTileset(FJsonWriter& Writer, const FTiledMapSource& Source)
{
    Writer.Key("tilesets");
    Writer.BeginArray();
    Writer.BeginObject();
    Writer.KeyInt("firstgid", 1);
    Writer.KeyStringView("name", LastTreeComponent(Source.LevelFolder));
    Writer.KeyStringView("image", "Tileset.png");
    Writer.KeyUnsigned("imagewidth", Source.TilesetWidth);
    Writer.KeyUnsigned("imageheight", Source.TilesetHeight);
    Writer.KeyInt("tilewidth", 64);
    Writer.KeyInt("tileheight", 32);
    // tilecount is the number of blocks, even when fewer depths are known.
    Writer.KeyUnsigned("tilecount", static_cast<uint32_t>(Source.Level.Blocks.size()));
    Writer.KeyUnsigned("columns", Source.TilesetColumns);
    Writer.KeyInt("margin", 0);
    Writer.KeyInt("spacing", 0);
    Writer.Key("tiles");
    Writer.BeginArray();
    // The loop stops at the shorter of Blocks and BlockDepths, so every tile entry has a Depth.
    for (size_t Index = 0; Index < Source.Level.Blocks.size() && Index < Source.Level.BlockDepths.size(); ++Index)
    {
        Writer.BeginObject();
        Writer.KeyUnsigned("id", static_cast<uint32_t>(Index));
        Writer.Key("properties");
        Writer.BeginArray();
        WriteTiledIntProperty(Writer, "Depth", Source.Level.BlockDepths[Index]);
        Writer.EndArray();
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.EndObject();
    Writer.EndArray();
}

void WriteTileLayers(FJsonWriter& Writer, const FLevel& Level, FTiledIds& Ids)
{
    // MapCells holds the layers one after another, each LayerCells long. For 40 x 30 layers, layer
    // 2 starts at index 2400.
    const size_t LayerCells = size_t{Level.MapColumns} * Level.MapRows;
    for (uint32_t Layer = 0; Layer < Level.MapLayers; ++Layer)
    {
        Writer.BeginObject();
        Writer.KeyStringView("type", "tilelayer");
        Writer.KeyUnsigned("id", Ids.NextLayer++);
        Writer.KeyString("name", fmt::format("Map{}", Layer + 1));
        Writer.KeyInt("x", 0);
        Writer.KeyInt("y", 0);
        Writer.KeyUnsigned("width", Level.MapColumns);
        Writer.KeyUnsigned("height", Level.MapRows);
        Writer.KeyInt("opacity", 1);
        Writer.KeyBool("visible", true);
        Writer.Key("data");
        // The data array is appended to Writer.Text directly, after the separator that the writer
        // owes following a key.
        Writer.Separator();
        std::string& Text = Writer.Text;
        Text += '[';
        for (size_t Cell = 0; Cell < LayerCells; ++Cell)
        {
            const size_t Index = Layer * LayerCells + Cell;
            if (Cell > 0)
            {
                Text += ',';
            }
            // A cell past the end of MapCells is written as 0.
            Text += fmt::format("{}", Index < Level.MapCells.size() ? Level.MapCells[Index] : 0u);
        }
        Text += ']';
        Writer.EndObject();
    }
}

// The placed object that the loader made of a record, when it made one.
const FPlacedObject* PlacedObjectOf(const FTiledMapSource& Source, std::optional<size_t> Placed)
{
    const std::vector<FPlacedObject>& List = Source.Level.PlacedObjects;
    // The result is null when the record created no object or the index lies past the list.
    return Placed && *Placed < List.size() ? &List[*Placed] : nullptr;
}

// A record without a position of its own stands where its class puts it;
// the map shows it there and remembers that, so that an unmoved object
// keeps taking its class's position.
std::pair<float, float> WriteObjectPosition(FJsonWriter& Writer, const FBlock& Block, const FPlacedObject* Placed)
{
    // A record that has its own Position text, or has no placed object, is read from its text.
    // Missing text gives (0, 0). For such records the returned pair is (0, 0). Otherwise it is the
    // class's position, which the caller stores as a marker.
    const bool bOwnPosition = !Block.Get("Position").empty() || Placed == nullptr;
    const auto [X, Y] =
        bOwnPosition ? ReadObjectPosition(Block.Get("Position")) : std::pair<float, float>(Placed->X, Placed->Y);
    WriteLevelNumber(Writer, "x", X);
    WriteLevelNumber(Writer, "y", Y);
    return {bOwnPosition ? 0.0f : X, bOwnPosition ? 0.0f : Y};
}

void WritePlacedObject(FJsonWriter& Writer, const FTiledMapSource& Source, const FBlock& Block,
                       std::optional<size_t> PlacedIndex, FTiledIds& Ids)
{
    const std::string ClassName(Block.Get("Class-name"));
    const FPlacedObject* Placed = PlacedObjectOf(Source, PlacedIndex);
    Writer.BeginObject();
    Writer.KeyUnsigned("id", Ids.NextObject++);
    Writer.KeyString("name", ClassName);
    Writer.KeyString("type", ClassName);
    const auto [X, Y] = WriteObjectPosition(Writer, Block, Placed);
    WritePointObjectTail(Writer);
    Writer.Key("properties");
    Writer.BeginArray();
    // The keyword is compared exactly here. Any other spelling, including a lower-case
    // create-object, is kept in Block-keyword, so a rebuild can restore it as written.
    if (Block.Keyword != "CREATE-OBJECT")
    {
        WriteTiledStringProperty(Writer, BlockKeywordProperty, Block.Keyword);
    }
    if (!Block.Name.empty())
    {
        WriteTiledStringProperty(Writer, BlockNameProperty, Block.Name);
    }
    // With no Position text, the marker records the position that the map shows. This holds even
    // when that position is (0, 0) because there was no placed object.
    if (Block.Get("Position").empty())
    {
        WriteTiledStringProperty(Writer, ClassPositionProperty, FormatLevelPosition(X, Y));
    }
    // The class name and position are already shown as name, type, x and y. Every other property
    // is kept in file order, duplicates included.
    for (const FBlockProperty& Property : Block.Properties)
    {
        if (Property.Key != "Class-name" && Property.Key != "Position")
        {
            WriteTiledStringProperty(Writer, Property.Key, Property.Value);
        }
    }
    if (!Block.Children.empty())
    {
        // Child blocks go into a separate writer, and their JSON array text is stored as one
        // string property.
        FJsonWriter Blocks;
        Blocks.BeginArray();
        for (const FBlock& Child : Block.Children)
        {
            BlockToJson(Blocks, Child, false);
        }
        Blocks.EndArray();
        WriteTiledStringProperty(Writer, "Blocks", Blocks.Text);
    }
    // Only an object whose placed behaviour is "Player" is marked as the spawn.
    if (Placed != nullptr && Placed->Behaviour == "Player")
    {
        WriteTiledStringProperty(Writer, "Spawn", "Player");
    }
    Writer.EndArray();
    Writer.EndObject();
}

void WriteObjects(FJsonWriter& Writer, const FTiledMapSource& Source, FTiledIds& Ids)
{
    BeginTiledObjectGroup(Writer, "Objects", Ids.NextLayer++);
    // The loader places only the records that create objects, in order, so
    // those are matched to its placed objects, whatever lies between them.
    size_t Placed = 0;
    for (const FBlock& Block : Source.Objects.Children)
    {
        const bool bCreates = ToLowerAscii(Block.Keyword) == "create-object";
        WritePlacedObject(Writer, Source, Block, bCreates ? std::optional<size_t>(Placed) : std::nullopt, Ids);
        Placed += bCreates ? 1 : 0;
    }
    EndObjectGroup(Writer);
}

void WritePatrolPaths(FJsonWriter& Writer, const FLevel& Level, FTiledIds& Ids)
{
    BeginTiledObjectGroup(Writer, "PatrolPaths", Ids.NextLayer++);
    for (const FPatrolPath& Path : Level.PatrolPaths)
    {
        // A path without points is kept too: objects may follow it by Id.
        const FPathPoint First = Path.Points.empty() ? FPathPoint{} : Path.Points[0];
        Writer.BeginObject();
        Writer.KeyUnsigned("id", Ids.NextObject++);
        Writer.KeyString("name", fmt::format("Path{}", Path.Id));
        Writer.KeyInt("x", First.X);
        Writer.KeyInt("y", First.Y);
        Writer.KeyInt("rotation", 0);
        Writer.KeyBool("visible", true);
        Writer.Key("polyline");
        Writer.BeginArray();
        for (const FPathPoint& Point : Path.Points)
        {
            Writer.BeginObject();
            Writer.Key("x");
            // The subtraction is done in 64 bits, so it cannot wrap for any pair of point values.
            Writer.Int(int64_t{Point.X} - First.X);
            Writer.Key("y");
            Writer.Int(int64_t{Point.Y} - First.Y);
            Writer.EndObject();
        }
        Writer.EndArray();
        Writer.Key("properties");
        Writer.BeginArray();
        WriteTiledIntProperty(Writer, "Id", Path.Id);
        Writer.EndArray();
        Writer.EndObject();
    }
    EndObjectGroup(Writer);
}

void WriteMapAnimations(FJsonWriter& Writer, const FTiledMapSource& Source, FTiledIds& Ids)
{
    BeginTiledObjectGroup(Writer, "MapAnimations", Ids.NextLayer++);
    for (const FAnimatedScenery& Scenery : Source.Scenery)
    {
        Writer.BeginObject();
        Writer.KeyUnsigned("id", Ids.NextObject++);
        // The name and the Animation property both count animations from 1, while AnimationIndex
        // counts from 0.
        Writer.KeyString("name", fmt::format("Animation{}", Scenery.AnimationIndex + 1));
        WriteLevelNumber(Writer, "x", Scenery.X);
        WriteLevelNumber(Writer, "y", Scenery.Y);
        WritePointObjectTail(Writer);
        Writer.Key("properties");
        Writer.BeginArray();
        // The Gaf path is stored relative to the level folder.
        WriteTiledStringProperty(Writer, "Gaf", RelativeJsonPath(Source.Context, Scenery.GafPath, Source.LevelFolder));
        WriteTiledIntProperty(Writer, "Animation", static_cast<int64_t>(Scenery.AnimationIndex + 1));
        WriteTiledIntProperty(Writer, "DepthBias", Scenery.DepthBias);
        Writer.EndArray();
        Writer.EndObject();
    }
    EndObjectGroup(Writer);
}

FVector2 ToLevelPixels(FVector2 Point)
{
    // Ground (X, Y) becomes pixel ((X - Y) * 0.894, (X + Y) * 0.447). For example, (10, 10) maps
    // to about (0, 8.94).
    return {(Point.X - Point.Y) * GroundToPixelX, (Point.X + Point.Y) * GroundToPixelY};
}

void WriteCollision(FJsonWriter& Writer, const FTiledMapSource& Source, FTiledIds& Ids)
{
    BeginTiledObjectGroup(Writer, "Collision", Ids.NextLayer++);
    for (const FTerrainShape& Shape : Source.Collision.Shapes)
    {
        // Only points that the shape both counts and holds are written.
        const size_t Count = std::min<size_t>(Shape.PointCount, Shape.Points.size());
        // The object stands at the projected first point, and every point is written relative to
        // it, so the first point is always (0, 0).
        const FVector2 Origin = ToLevelPixels(Shape.Points[0]);
        Writer.BeginObject();
        Writer.KeyUnsigned("id", Ids.NextObject++);
        Writer.KeyStringView("name", Shape.Water != 0 ? "Water" : "Wall");
        WriteLevelNumber(Writer, "x", Origin.X);
        WriteLevelNumber(Writer, "y", Origin.Y);
        Writer.KeyInt("rotation", 0);
        Writer.KeyBool("visible", true);
        // A shape of exactly four points is written as a closed polygon. Any other count is
        // written as an open polyline.
        Writer.Key(Count == 4 ? "polygon" : "polyline");
        Writer.BeginArray();
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const FVector2 Point = ToLevelPixels(Shape.Points[Index]);
            Writer.BeginObject();
            WriteLevelNumber(Writer, "x", Point.X - Origin.X);
            WriteLevelNumber(Writer, "y", Point.Y - Origin.Y);
            Writer.EndObject();
        }
        Writer.EndArray();
        Writer.EndObject();
    }
    EndObjectGroup(Writer);
}
} // namespace

// The text is split at the first comma, and each side is parsed alone. A side that fails to parse,
// or is not finite, becomes 0.
std::pair<float, float> ReadObjectPosition(std::string_view Text)
{
    const size_t Comma = Text.find(',');
    const auto Side = [](std::string_view Piece)
    {
        const auto Value = ParseFloat(Piece);
        return Value && std::isfinite(*Value) ? *Value : 0.0f;
    };
    // Text with no comma, such as "12.5", gives (0, 0).
    if (Comma == std::string_view::npos)
    {
        return {0.0f, 0.0f};
    }
    return {Side(Text.substr(0, Comma)), Side(Text.substr(Comma + 1))};
}

void WriteLevelNumber(FJsonWriter& Writer, std::string_view Key, float Value)
{
    Writer.Key(Key);
    // A NaN or infinite value is written as 0, so the output stays valid JSON.
    Writer.Number(std::isfinite(Value) ? static_cast<double>(Value) : 0.0);
}

std::string BuildTiledMap(const FTiledMapSource& Source)
{
    const FLevel& Level = Source.Level;
    FJsonWriter Writer;
    FTiledIds Ids;
    Writer.BeginObject();
    Writer.KeyStringView("type", "map");
    Writer.KeyStringView("version", "1.10");
    Writer.KeyStringView("orientation", "orthogonal");
    Writer.KeyStringView("renderorder", "right-down");
    Writer.KeyBool("infinite", false);
    // The width and height count tiles, and 64 x 32 is the tile size used by the tileset.
    Writer.KeyUnsigned("width", Level.MapColumns);
    Writer.KeyUnsigned("height", Level.MapRows);
    Writer.KeyInt("tilewidth", 64);
    Writer.KeyInt("tileheight", 32);
    WriteMapProperties(Writer, Source);
    WriteTileset(Writer, Source);
    // The layer writers must run in this order inside the layers array, because each one draws ids
    // from the same counters.
    Writer.Key("layers");
    Writer.BeginArray();
    WriteTileLayers(Writer, Level, Ids);
    WriteObjects(Writer, Source, Ids);
    WritePatrolPaths(Writer, Level, Ids);
    WriteMapAnimations(Writer, Source, Ids);
    WriteCollision(Writer, Source, Ids);
    Writer.EndArray();
    // After every writer has run, the counters hold the next free layer id and object id.
    Writer.KeyUnsigned("nextlayerid", Ids.NextLayer);
    Writer.KeyUnsigned("nextobjectid", Ids.NextObject);
    Writer.EndObject();
    return std::move(Writer.Text);
}
