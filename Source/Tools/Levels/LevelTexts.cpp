/*
 * Builds a level's three text files, in UTF-8, from the edited Tiled map and Terrain.json. The
 * object list (.3dx) is written directly as lines of text. The placed objects (.3do) and patrol
 * paths (.3dp) are assembled as an FBlock tree: one child block per Tiled object, with root
 * properties taken from the map's properties. FormatBlockList then writes the tree, with a format
 * line taken from the map's "Format" property. Each builder stops at the first bad object and
 * returns a message that names it by its 1-based number or its Id.
 */
#include "Tools/Levels/LevelTexts.h"

#include "Resources/Text/TextHelpers.h"
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/JsonNumbers.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Both block texts are written with this one style, so the .3do and .3dp are laid out alike.
const FBlockTextStyle LevelStyle{"\n", true};

// The object list is read line by line, with "#" starting a comment.
bool FitsObjectListLine(std::string_view Text)
{
    // A carriage return or line feed would split the line, and a "#" would turn the rest of it
    // into a comment when read back.
    return Text.find_first_of("\r\n#") == std::string_view::npos;
}

bool IsInIntRange(double Value)
{
    return std::isfinite(Value) && Value >= std::numeric_limits<int32_t>::min() &&
           Value <= std::numeric_limits<int32_t>::max();
}

// A missing or non-numeric member reads as 0, so an object without "x" lies at x = 0.
double Coordinate(const FJsonValue& Owner, std::string_view Key)
{
    const FJsonValue& Value = FindJsonMember(Owner, Key);
    return Value.Kind == EJsonKind::Number ? Value.Number : 0.0;
}

// The map properties that the export adds for the rebuild's own use. Tiled
// sorts a map's properties by name when it saves the map, so they are known
// by their names alone, wherever they stand.
bool IsToolPair(const FMapPair& Pair)
{
    return Pair.Name == "Format" || Pair.Name == "WorldExtentX" || Pair.Name == "WorldExtentY" ||
           Pair.Name == "Terrain";
}

// bCreatesObject decides whether BuildLevelObjectText counts the record toward OBJECT-COUNT.
struct FObjectRecord
{
    FBlock Block;
    bool bCreatesObject = true;
};

// The first non-empty of "type", "class" and "name" wins. For example, an empty "type" with
// "class": "Tree" gives "Tree". The result is empty when none of the three holds text.
std::string ClassNameOf(const FJsonValue& Object)
{
    for (const std::string_view Key : {"type", "class", "name"})
    {
        if (const std::string& Text = JsonText(FindJsonMember(Object, Key)); !Text.empty())
        {
            return Text;
        }
    }
    return std::string();
}

// Number is the object's 1-based place in the layer and is used only in messages.
std::expected<FObjectRecord, std::string> ReadObjectRecord(const FJsonValue& Object, size_t Number)
{
    FObjectRecord Record;
    const std::string ClassName = ClassNameOf(Object);
    const std::vector<FMapPair> Pairs = ReadTiledProperties(Object);
    // The keyword defaults to CREATE-OBJECT. The loop below replaces it, and the block name, with
    // the last matching property.
    Record.Block.Keyword = "CREATE-OBJECT";
    std::optional<std::string> ClassPosition;
    for (const FMapPair& Pair : Pairs)
    {
        if (Pair.Name == BlockKeywordProperty)
        {
            Record.Block.Keyword = Pair.Value;
        }
        else if (Pair.Name == BlockNameProperty)
        {
            Record.Block.Name = Pair.Value;
        }
        else if (Pair.Name == ClassPositionProperty)
        {
            ClassPosition = Pair.Value;
        }
    }
    // The comparison ignores ASCII case, so "Create-Object" also creates an object.
    Record.bCreatesObject = ToLowerAscii(Record.Block.Keyword) == "create-object";
    // Class-name is always the first property of a creating record. Other blocks carry it only
    // when a class name was found.
    if (Record.bCreatesObject || !ClassName.empty())
    {
        Record.Block.Properties.push_back({"Class-name", ClassName});
    }
    const double X = Coordinate(Object, "x");
    const double Y = Coordinate(Object, "y");
    // A record without a position of its own takes its class's; it keeps
    // none as long as the object stays where the class puts it.
    const std::string Position = FormatLevelPosition(X, Y);
    // The positions are compared as formatted text. The range check runs only when a Position is
    // about to be written.
    if (!ClassPosition || *ClassPosition != Position)
    {
        if (!IsInIntRange(X) || !IsInIntRange(Y))
        {
            return std::unexpected(
                fmt::format("object {} ({}) lies at a position the level cannot hold", Number, ClassName));
        }
        Record.Block.Properties.push_back({"Position", Position});
    }
    // The second pass copies the remaining properties in their Tiled order. Spawn and the three
    // properties already used are dropped.
    for (const FMapPair& Pair : Pairs)
    {
        if (Pair.Name == "Spawn" || Pair.Name == BlockKeywordProperty || Pair.Name == BlockNameProperty ||
            Pair.Name == ClassPositionProperty)
        {
            continue;
        }
        if (Pair.Name != "Blocks")
        {
            Record.Block.Properties.push_back({Pair.Name, Pair.Value});
            continue;
        }
        // Blocks holds the JSON text of child blocks. Each item of the parsed value becomes one
        // child block, after the scalar properties.
        const std::optional<FJsonValue> Blocks = ParseJson(Pair.Value);
        if (!Blocks)
        {
            return std::unexpected(fmt::format("object {} ({}) has Blocks that are not valid JSON", Number, ClassName));
        }
        if (const std::optional<std::string> Field = FindNonFiniteNumber(*Blocks))
        {
            return std::unexpected(
                fmt::format("object {} ({}) has Blocks whose {} must be a finite number", Number, ClassName, *Field));
        }
        for (const FJsonValue& Child : Blocks->Items)
        {
            Record.Block.Children.push_back(JsonToBlock(Child));
        }
    }
    return Record;
}

// A nullopt from FormatBlockList becomes a message naming the file's extension.
std::expected<std::string, std::string> FormatLevelText(const FBlock& Root, const std::vector<FMapPair>& Pairs,
                                                        std::string_view Extension)
{
    std::optional<std::string> Text = FormatBlockList(Root, LevelFormatText(Pairs), LevelStyle);
    if (!Text)
    {
        return std::unexpected(fmt::format("its .{} holds a text that a level file cannot carry", Extension));
    }
    return std::move(*Text);
}

// The Id comes from the last "Id" property, and stays empty when there is none. Count is the
// number of polyline points. Each point is the object's position plus the point's offset, rounded.
// For example, an object at (100.4, 50) with a point at (10.3, -2.6) gives "Point 111, 47".
std::expected<FBlock, std::string> ReadPatrolPath(const FJsonValue& Object)
{
    FBlock Path;
    Path.Keyword = "CREATE-PATH";
    std::string Id;
    for (const FMapPair& Pair : ReadTiledProperties(Object))
    {
        if (Pair.Name == "Id")
        {
            Id = Pair.Value;
        }
    }
    const std::vector<FJsonValue>& Points = FindJsonMember(Object, "polyline").Items;
    Path.Properties.push_back({"Id", Id});
    Path.Properties.push_back({"Count", fmt::format("{}", Points.size())});
    for (const FJsonValue& Point : Points)
    {
        const double X = std::round(Coordinate(Object, "x") + Coordinate(Point, "x"));
        const double Y = std::round(Coordinate(Object, "y") + Coordinate(Point, "y"));
        if (!IsInIntRange(X) || !IsInIntRange(Y))
        {
            return std::unexpected(fmt::format("patrol path {} has a point the level cannot hold", Id));
        }
        Path.Properties.push_back({"Point", fmt::format("{}, {}", static_cast<int32_t>(X), static_cast<int32_t>(Y))});
    }
    return Path;
}
} // namespace

std::string LevelFormatText(const std::vector<FMapPair>& Pairs)
{
    // Anything else written as the first line would read back as a property
    // of the level.
    std::string Format = FindPairValue(Pairs, "Format");
    return IsFormatLine(Format, "") ? Format : std::string();
}

// The text is a fixed heading, then the GAF count and one source per line, then the object count
// and one "Gaf Name" line per descriptor. For example, a descriptor with Gaf 2 and Name "Rock"
// writes "2 Rock".
std::expected<std::string, std::string> BuildObjectListText(const FJsonValue& Terrain)
{
    const std::vector<FJsonValue>& Gafs = FindJsonMember(Terrain, "Gafs").Items;
    const std::vector<FJsonValue>& Descriptors = FindJsonMember(Terrain, "Descriptors").Items;
    std::string Text = "################\n1.0\n################\n# GAF files\n#\n";
    Text += fmt::format("{} # Count\n#\n", Gafs.size());
    for (size_t Index = 0; Index < Gafs.size(); ++Index)
    {
        const std::string& Source = JsonText(FindJsonMember(Gafs[Index], "Source"));
        if (!FitsObjectListLine(Source))
        {
            return std::unexpected(fmt::format("Terrain.json GAF {} must be one line without a \"#\"", Index + 1));
        }
        Text += Source + "\n";
    }
    Text += fmt::format("#\n# Objects\n#\n{} # Count\n#\n", Descriptors.size());
    for (size_t Index = 0; Index < Descriptors.size(); ++Index)
    {
        const FJsonValue& Descriptor = Descriptors[Index];
        // Index must equal the descriptor's 1-based place, so descriptors must stand in order with
        // no gaps: the third must have Index 3.
        const std::optional<int64_t> Number = JsonRoundedInteger(FindJsonMember(Descriptor, "Index"));
        // The level loader takes any 32-bit GAF number: 0 names the object
        // by its own path, one past the list names no GAF.
        const std::optional<int64_t> Gaf = JsonRoundedInteger(FindJsonMember(Descriptor, "Gaf"));
        const std::string& Name = JsonText(FindJsonMember(Descriptor, "Name"));
        const bool bGafFits =
            Gaf && *Gaf >= std::numeric_limits<int32_t>::min() && *Gaf <= std::numeric_limits<int32_t>::max();
        if (!Number || *Number != static_cast<int64_t>(Index + 1) || !bGafFits || Name.empty() ||
            !FitsObjectListLine(Name))
        {
            return std::unexpected(fmt::format("Terrain.json descriptor {} must have Index {}, a Gaf from 0 to {} and "
                                               "a Name",
                                               Index + 1, Index + 1, Gafs.size()));
        }
        // Gaf is written as it stands, not checked against the number of GAFs.
        Text += fmt::format("{} {}\n", *Gaf, Name);
    }
    return Text;
}

// Objects come only from the layer named "Objects"; without that layer the root has no children.
// The root's properties are the map's properties, in order, minus the export's own pairs.
std::expected<std::string, std::string> BuildLevelObjectText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs)
{
    FBlock Root;
    size_t CreatedObjects = 0;
    if (const FJsonValue* Layer = FindTiledLayer(Map, "Objects"))
    {
        const std::vector<FJsonValue>& Objects = FindJsonMember(*Layer, "objects").Items;
        for (size_t Index = 0; Index < Objects.size(); ++Index)
        {
            auto Record = ReadObjectRecord(Objects[Index], Index + 1);
            if (!Record)
            {
                return std::unexpected(std::move(Record.error()));
            }
            CreatedObjects += Record->bCreatesObject ? 1 : 0;
            Root.Children.push_back(std::move(Record->Block));
        }
    }
    for (const FMapPair& Pair : Pairs)
    {
        if (IsToolPair(Pair))
        {
            continue;
        }
        // The loader counts the records that create objects, not other blocks.
        const bool bCount = Pair.Name == "OBJECT-COUNT";
        // Every OBJECT-COUNT pair gets the number of creating records. If the map has no
        // OBJECT-COUNT pair, none is added.
        Root.Properties.push_back({Pair.Name, bCount ? fmt::format("{}", CreatedObjects) : Pair.Value});
    }
    return FormatLevelText(Root, Pairs, "3do");
}

// Paths come only from the "PatrolPaths" layer. The root carries no properties, but Pairs still
// supplies the format line.
std::expected<std::string, std::string> BuildPatrolPathText(const FJsonValue& Map, const std::vector<FMapPair>& Pairs)
{
    FBlock Root;
    if (const FJsonValue* Layer = FindTiledLayer(Map, "PatrolPaths"))
    {
        for (const FJsonValue& Object : FindJsonMember(*Layer, "objects").Items)
        {
            auto Path = ReadPatrolPath(Object);
            if (!Path)
            {
                return std::unexpected(std::move(Path.error()));
            }
            Root.Children.push_back(std::move(*Path));
        }
    }
    return FormatLevelText(Root, Pairs, "3dp");
}
