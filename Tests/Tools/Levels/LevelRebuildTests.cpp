// A level exported to its Tiled map, edited or not, and rebuilt: it must load
// into the level the map shows, and edits the level files cannot hold must
// be refused with a message.
#include "Tools/Extract/ExportArchive.h"
#include "Tools/JsonTreeWriter.h"
#include "Tools/Levels/LevelCompare.h"
#include "Tools/Levels/LevelRebuild.h"
#include "Tools/ToolFiles.h"

#include "Game/Level/LevelLoader.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/ArchiveBuilder.h"
#include "Support/ExternalClient.h"
#include "Support/LevelBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
namespace fs = std::filesystem;

// The archive path of the level without its extension; any entry that starts with it and a dot
// belongs to the level.
constexpr std::string_view LevelPath = "cave\\t1c1";

std::string AsText(std::span<const uint8_t> Bytes)
{
    // Copies the bytes unchanged, one char per byte.
    return std::string(Bytes.begin(), Bytes.end());
}

// The member of that name, created when missing.
FJsonValue& Member(FJsonValue& Value, std::string_view Key)
{
    for (auto& [Name, Item] : Value.Members)
    {
        if (Name == Key)
        {
            return Item;
        }
    }
    // Kind becomes Object only when a member is added, so a null value grows into an object. When
    // names repeat, the first match is returned.
    Value.Kind = EJsonKind::Object;
    return Value.Members.emplace_back(std::string(Key), FJsonValue()).second;
}

FJsonValue Number(double Value)
{
    FJsonValue Json;
    Json.Kind = EJsonKind::Number;
    Json.Number = Value;
    return Json;
}

FJsonValue Text(std::string Value)
{
    FJsonValue Json;
    Json.Kind = EJsonKind::String;
    Json.String = std::move(Value);
    return Json;
}

// Unlike a plain lookup, this throws when no layer matches, so an edit aimed at a missing layer
// cannot pass silently. Member adds an empty "layers" first if there is none.
FJsonValue& Layer(FJsonValue& Map, std::string_view Name)
{
    for (FJsonValue& Each : Member(Map, "layers").Items)
    {
        if (FindJsonMember(Each, "name").String == Name)
        {
            return Each;
        }
    }
    throw std::runtime_error("no layer");
}

// Returns the "value" member of the first property with that name, for writing; throws when there
// is none.
FJsonValue& Property(FJsonValue& Owner, std::string_view Name)
{
    for (FJsonValue& Each : Member(Owner, "properties").Items)
    {
        if (FindJsonMember(Each, "name").String == Name)
        {
            return Member(Each, "value");
        }
    }
    throw std::runtime_error("no property");
}

// A level of the builder in an archive, extracted into a tree.
struct FLevelTrip
{
    Fixture::FTempFolder Folder;
    // Archive entries by name, sorted; a repeated name keeps its first data.
    std::map<std::string, std::vector<uint8_t>> Entries;
    FExtractedArchive Extracted;

    explicit FLevelTrip(const Fixture::FLevelBuilder& Builder)
    {
        for (const FArchiveFile& File : Builder.Files())
        {
            Entries.try_emplace(File.Name, File.Data);
        }
        FExtractContext Context;
        Context.Root = Folder / "Tree";
        // Packs the level's files unchanged (an empty replacement set) into qz-data.rsc and
        // exports it into Tree. Rebuild and CompareRebuilt read that archive later as the source.
        Extracted = ExportArchive(Context, WriteArchive("qz-data.rsc", {}), "");
    }

    // Copies every entry and swaps in rebuilt bytes only for this level's files whose lowercase
    // extension is a key of Replaced. For example, "cave\t1c1.3do" takes Replaced.at("3do"), and
    // entries of other levels keep their bytes.
    fs::path WriteArchive(std::string_view Name, const FRebuiltLevel& Replaced) const
    {
        Fixture::FArchiveBuilder Archive;
        for (const auto& [Entry, Bytes] : Entries)
        {
            const std::string Extension = LowerExtension(Entry);
            const bool bLevel = Entry.starts_with(std::string(LevelPath) + ".") && Replaced.contains(Extension);
            Archive.Add(Entry, bLevel ? Replaced.at(Extension) : Bytes);
        }
        return Archive.Write(Folder / Name);
    }

    // The export folder of the level at LevelPath.
    fs::path File(std::string_view Name) const { return Folder / "Tree" / "Cave" / "Levels" / "T1C1" / Name; }

    FJsonValue Json(std::string_view Name) const
    {
        // value() throws when the file is missing or does not parse, which fails the test.
        return ParseJsonText(AsText(ReadWholeFile(File(Name)).value())).value();
    }

    void Write(std::string_view Name, const FJsonValue& Value) const
    {
        FJsonWriter Writer;
        WriteJsonValue(Writer, Value);
        // A failed ASSERT here returns only from Write; the caller goes on.
        ASSERT_TRUE(WriteWholeFile(File(Name), Writer.Text));
    }

    // Packs the rebuilt files into Packed and compares its level with the
    // source's: empty when they agree.
    std::string CompareRebuilt(const FRebuiltLevel& Rebuilt, FResourceArchive& Packed) const
    {
        // The source archive is opened again on each call. Packed stays open for the caller, who
        // can then load the rebuilt level from it.
        FResourceArchive Source;
        if (!Source.Open(Folder / "qz-data.rsc") || !Packed.Open(WriteArchive("rebuilt.rsc", Rebuilt)))
        {
            return "an archive does not open";
        }
        return CompareLevel(Source, Packed, LevelPath);
    }

    std::expected<FRebuiltLevel, std::string> Rebuild() const
    {
        std::vector<FTreeFile> Files;
        for (const char* Name : {"Tileset.png", "T1C1.tmj", "Terrain.json"})
        {
            // A missing file is passed on as empty bytes, so RebuildLevel itself reports it rather
            // than this helper.
            Files.push_back({File(Name), ReadWholeFile(File(Name)).value_or(std::vector<uint8_t>()), true, true});
        }
        FResourceArchive Source;
        // EXPECT instead of ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(Source.Open(Folder / "qz-data.rsc"));
        return RebuildLevel(Source, LevelPath, Files, Windows1252Table());
    }
};

// A level that uses what plain records do not: a block that creates no
// object before the player, a tank placed where its class says, a patrol
// path without points, an object numbered past the GAF list and root
// properties that the map also writes.
Fixture::FLevelBuilder AwkwardLevel()
{
    Fixture::FLevelBuilder Builder("cave", "t1c1");
    // The 8x7 grid keeps its last column and last two rows empty, the cells the refusal messages
    // require to stay empty.
    Builder.Grid(8, 7).EmptyEdges().Wall(3, 2).Water(4, 4).PlayerStart(96, 48);
    // The placed tank has an empty position, so it takes 200, 64 from its class.
    Builder.SetClassProperty("tank", "Position", "200.000, 64.000");
    Builder.Place(Fixture::FObjectSpec{"tank", "", {{"Dir", "sw"}}, {}, {}});
    Builder.Place("cash", 300.5f, 60);
    Builder.PatrolPath(1, {{320, 96}, {448, 96}});
    // Path 2 has no points and must come back with Count 0.
    Builder.PatrolPath(2, {});
    // As in the game's levels: a name that sorts before "Format".
    Builder.LevelProperty("3DG-FILENAME", "t1c1.3dg");
    Builder.LevelProperty("Terrain", "rock");
    Builder.LevelProperty("Format", "old");
    std::string Objects = Builder.LevelObjectText();
    // The NOTE block goes before the first CREATE-OBJECT, so a block that creates nothing comes
    // before the player.
    Objects.insert(Objects.find("CREATE-OBJECT"), "NOTE first [\n\tText = placed by hand\n]\n");
    Builder.SetFile(Builder.FilePath(".3do"), Objects);
    std::string List = Builder.ObjectListText();
    // Replaces the 15 characters of "\n1 bridge tile\n" with the same line numbered -1.
    List.replace(List.find("\n1 bridge tile\n"), 15, "\n-1 bridge tile\n");
    Builder.SetFile(Builder.FilePath(".3dx"), List);
    return Builder;
}

TEST(RebuildLevel, AnUneditedLevelLoadsTheSameWithEveryRecordKept)
{
    const Fixture::FLevelBuilder Builder = AwkwardLevel();
    const FLevelTrip Trip(Builder);
    const FJsonValue Map = Trip.Json("T1C1.tmj");
    // Layer 1 is the Objects layer; record 0 there is the NOTE block.
    const FJsonValue& Objects = FindJsonMember(GetJsonItem(FindJsonMember(Map, "layers"), 1), "objects");
    // The player is the second record, the first placed object.
    EXPECT_EQ(FindJsonMember(GetJsonItem(Objects, 1), "name").String, "talox");
    // Spawn must be the player's last property.
    const FJsonValue& Last = FindJsonMember(GetJsonItem(Objects, 1), "properties").Items.back();
    EXPECT_EQ(FindJsonMember(Last, "name").String, "Spawn");

    auto Rebuilt = Trip.Rebuild();
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    FResourceArchive Packed;
    EXPECT_EQ(Trip.CompareRebuilt(*Rebuilt, Packed), "");
    const std::string Text = AsText(Rebuilt->at("3do"));
    // The rebuild writes each key with a tab before "=", so "Text = placed by hand" comes back as
    // "Text\t= placed by hand".
    EXPECT_NE(Text.find("NOTE first [\n\tText\t= placed by hand\n]"), std::string::npos) << Text;
    // The names the export gives its own properties are left out wherever
    // they stand, a level's own property of such a name with them.
    EXPECT_TRUE(Text.starts_with("1.3\n")) << Text;
    EXPECT_EQ(Text.find("Terrain [rock]"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Format [old]"), std::string::npos) << Text;
    // The tank record keeps its class name and its own Dir line.
    EXPECT_NE(Text.find("Class-name\t= tank\n\tDir\t= sw\n"), std::string::npos) << Text;
    EXPECT_NE(AsText(Rebuilt->at("3dp")).find("Id\t= 2\n\tCount\t= 0\n"), std::string::npos);
    EXPECT_NE(AsText(Rebuilt->at("3dx")).find("\n-1 bridge tile\n"), std::string::npos);
    const auto Level = LoadLevel(Packed, LevelPath);
    ASSERT_TRUE(Level) << Level.error();
    EXPECT_EQ(Level->PlacedObjects[0].Behaviour, "Player");
    // The tank still stands at its class position.
    EXPECT_EQ(Level->PlacedObjects[1].X, 200.0f);
}

// Tiled sorts a map's properties by name when it saves the map, so the
// format line no longer comes first; the level must still come back whole.
TEST(RebuildLevel, AMapSavedByTiledRebuildsToTheSameLevel)
{
    if (!Fixture::HasProgram("tiled"))
    {
        GTEST_SKIP() << "Tiled is not installed";
    }
    const FLevelTrip Trip(AwkwardLevel());
    const fs::path Saved = Trip.File("Saved.tmj");
    // HOME points into the temporary folder so Tiled keeps its settings there, and the offscreen
    // Qt platform lets it run without a display.
    const std::string Command = "HOME=" + Fixture::ShellQuote((Trip.Folder / "Home").string()) +
                                " QT_QPA_PLATFORM=offscreen tiled --export-map json " +
                                Fixture::ShellQuote(Trip.File("T1C1.tmj").string()) + " " +
                                Fixture::ShellQuote(Saved.string()) + " >/dev/null 2>&1";
    ASSERT_EQ(Fixture::RunCommand(Command), 0);
    const FJsonValue Map = ParseJsonText(AsText(ReadWholeFile(Saved).value())).value();
    const std::vector<FJsonValue>& Properties = FindJsonMember(Map, "properties").Items;
    ASSERT_FALSE(Properties.empty());
    // If Tiled kept the export's order, the test would not reach the case it exists for.
    ASSERT_NE(FindJsonMember(Properties.front(), "name").String, "Format") << "Tiled kept the export's order";
    // The saved map replaces the exported one, so Rebuild reads what Tiled wrote.
    fs::rename(Saved, Trip.File("T1C1.tmj"));

    auto Rebuilt = Trip.Rebuild();
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    FResourceArchive Packed;
    EXPECT_EQ(Trip.CompareRebuilt(*Rebuilt, Packed), "");
    const std::string Text = AsText(Rebuilt->at("3do"));
    EXPECT_TRUE(Text.starts_with("1.3\n")) << Text;
    for (const char* Tool : {"Format", "WorldExtentX", "WorldExtentY", "Terrain"})
    {
        EXPECT_EQ(Text.find(Tool), std::string::npos) << Tool << " in\n" << Text;
    }
}

TEST(RebuildLevel, MovedObjectsAndChangedTilesArriveInTheLevel)
{
    const FLevelTrip Trip(AwkwardLevel());
    FJsonValue Map = Trip.Json("T1C1.tmj");
    // The tank stood where its class put it; moved, it gets its own place.
    FJsonValue& Tank = Member(Layer(Map, "Objects"), "objects").Items[2];
    Member(Tank, "x") = Number(264);
    // In the 8-wide grid, index 9 is column 1, row 1.
    Member(Layer(Map, "Map1"), "data").Items[9] = Number(2);
    Trip.Write("T1C1.tmj", Map);

    auto Rebuilt = Trip.Rebuild();
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    FResourceArchive Packed;
    ASSERT_TRUE(Packed.Open(Trip.WriteArchive("rebuilt.rsc", *Rebuilt)));
    const auto Level = LoadLevel(Packed, LevelPath);
    ASSERT_TRUE(Level) << Level.error();
    EXPECT_EQ(Level->PlacedObjects[1].X, 264.0f);
    EXPECT_EQ(Level->PlacedObjects[1].Y, 64.0f);
    EXPECT_EQ(Level->MapCells[9], 2u);
}

// Each case makes one edit that the level files cannot hold.
TEST(RebuildLevel, EditsTheLevelFilesCannotHoldAreRefused)
{
    using FEdit = std::function<void(FJsonValue & Map, FJsonValue & Terrain)>;
    const auto Tiles = [](FJsonValue& Map) -> std::vector<FJsonValue>&
    { return Member(Layer(Map, "Map1"), "data").Items; };
    // Each case pairs an edit with the start of the error it must cause. Slot index 9 is cell 1, 1
    // and index 7 is cell 7, 0, in the last column. The copied layer plus the original make 1 + 16
    // = 17 tile layers.
    const std::vector<std::pair<FEdit, std::string>> Cases = {
        {[](FJsonValue&, FJsonValue& Terrain) { Member(Terrain, "Slots").Items[0].Items[9] = Number(40000); },
         "Terrain.json slot 0 at cell 1, 1 holds 40000; object numbers run from 0 to 32767"},
        {[](FJsonValue&, FJsonValue& Terrain) { Member(Terrain, "Slots").Items[3].Items[7] = Number(1); },
         "Terrain.json has terrain at cell 7, 0; the last column and the last two rows must stay empty"},
        {[](FJsonValue& Map, FJsonValue&)
         {
             const FJsonValue Copy = Layer(Map, "Map1");
             Member(Map, "layers").Items.insert(Member(Map, "layers").Items.begin(), 16, Copy);
         },
         "the map has 17 tile layers; a level holds at most 16"},
        {[&](FJsonValue& Map, FJsonValue&) { Tiles(Map)[0] = Number(4294967297.0); },
         "tile layer Map1 has a flipped or unknown tile"},
        {[&](FJsonValue& Map, FJsonValue&) { Tiles(Map)[0] = Number(0x80000001); },
         "tile layer Map1 has a flipped or unknown tile"},
        {[&](FJsonValue& Map, FJsonValue&) { Tiles(Map).pop_back(); },
         "tile layer Map1 must be saved as CSV and cover 8x7 cells"},
        {[](FJsonValue& Map, FJsonValue&) { Member(Layer(Map, "Map1"), "encoding") = Text("base64"); },
         "tile layer Map1 must be saved as CSV and cover 8x7 cells"},
        {[](FJsonValue& Map, FJsonValue&) { Property(Map, "WorldExtentX") = Number(512); },
         "a 8x7 map needs WorldExtentX 448 to 511 and WorldExtentY 192 to 223"},
        {[](FJsonValue& Map, FJsonValue&)
         {
             FJsonValue& Tile = Member(Member(Map, "tilesets").Items[0], "tiles").Items[0];
             // Sets the last member of the first tile's first property, its value, to the Depth 7
             // named in the message.
             Member(Tile, "properties").Items[0].Members.back().second = Number(7);
         },
         "tile 0 has Depth 7; it runs from -1 to 4"},
        {[](FJsonValue&, FJsonValue& Terrain) { Member(Member(Terrain, "Descriptors").Items[1], "Index") = Number(5); },
         "Terrain.json descriptor 2 must have Index 2, a Gaf from 0 to"},
        {[](FJsonValue&, FJsonValue& Terrain)
         { Member(Member(Terrain, "Descriptors").Items[1], "Gaf") = Number(5000000000.0); },
         "Terrain.json descriptor 2 must have Index 2"},
        {[](FJsonValue& Map, FJsonValue&)
         { Member(Member(Layer(Map, "Objects"), "objects").Items[2], "y") = Number(1e12); },
         "object 3 (tank) lies at a position the level cannot hold"},
        {[](FJsonValue& Map, FJsonValue&)
         {
             // Index 1 of the Objects layer is the player, "object 2" in the messages. A copy of
             // its last property is renamed Blocks and given new text.
             FJsonValue& Player = Member(Layer(Map, "Objects"), "objects").Items[1];
             Member(Player, "properties").Items.push_back(Member(Player, "properties").Items.back());
             Member(Member(Player, "properties").Items.back(), "name") = Text("Blocks");
             Member(Member(Player, "properties").Items.back(), "value") = Text("[{");
         },
         "object 2 (talox) has Blocks that are not valid JSON"},
        {[](FJsonValue& Map, FJsonValue&)
         {
             FJsonValue& Player = Member(Layer(Map, "Objects"), "objects").Items[1];
             Member(Player, "properties").Items.push_back(Member(Player, "properties").Items.back());
             Member(Member(Player, "properties").Items.back(), "name") = Text("Blocks");
             Member(Member(Player, "properties").Items.back(), "value") =
                 Text(R"([{"Kind": "TYPE", "Name": "Item", "Fields": [{"Name": "Timeout", "Value": nan}]}])");
         },
         "object 2 (talox) has Blocks whose [0].Fields[0].Value must be a finite number"},
        {[](FJsonValue& Map, FJsonValue&)
         { Member(Member(Layer(Map, "Objects"), "objects").Items[3], "type") = Text("\xD0\x96"); },
         "its .3do text has characters Windows-1252 cannot hold"},
    };
    for (const auto& [Edit, Message] : Cases)
    {
        // Each case starts from a fresh export, so edits never add up from one case to the next.
        const FLevelTrip Trip(AwkwardLevel());
        FJsonValue Map = Trip.Json("T1C1.tmj");
        FJsonValue Terrain = Trip.Json("Terrain.json");
        Edit(Map, Terrain);
        Trip.Write("T1C1.tmj", Map);
        Trip.Write("Terrain.json", Terrain);
        const auto Rebuilt = Trip.Rebuild();
        ASSERT_FALSE(Rebuilt) << Message;
        // starts_with, because a message may carry more text; the Gaf case gives only its opening.
        EXPECT_TRUE(Rebuilt.error().starts_with(Message)) << Rebuilt.error() << "\nwanted " << Message;
    }
}

TEST(RebuildLevel, MissingOrUnreadableFilesAreNamed)
{
    const FLevelTrip Trip(AwkwardLevel());
    const std::vector<std::pair<std::string_view, std::string>> Cases = {
        {"T1C1.tmj", "its .tmj is missing or not valid JSON"},
        {"Terrain.json", "its Terrain.json is missing or not valid JSON"},
        {"Tileset.png", "its Tileset.png is not readable"},
    };
    for (const auto& [File, Message] : Cases)
    {
        const auto Saved = ReadWholeFile(Trip.File(File)).value();
        // Each file in turn is overwritten with cut-off JSON. For the PNG this is simply bytes
        // that are not an image.
        ASSERT_TRUE(WriteWholeFile(Trip.File(File), std::string("{\"broken")));
        const auto Rebuilt = Trip.Rebuild();
        ASSERT_FALSE(Rebuilt);
        // Here the whole message must match, file name included.
        EXPECT_EQ(Rebuilt.error(), Message);
        // The file is restored, so the next case has only its own file broken.
        ASSERT_TRUE(WriteWholeFile(Trip.File(File), Saved));
    }
}
} // namespace
