// The seed bundles of the level fuzz target, made with the level builder.
// Run the disabled test to write them again:
//   LevelLevelFuzzSeedsTests --gtest_also_run_disabled_tests --gtest_filter='*WriteSeeds'
#include "Game/Level/LevelLoader.h"
#include "Support/ArchiveBuilder.h"
#include "Support/LevelBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

// The fuzz target splits its input at this line.
constexpr std::string_view PartMarker = "\n--talox-level-part--\n";

// The folder is built from TALOX_SOURCE_DIR, so both the writing test and the comparing test use
// the corpus files under that tree.
const std::filesystem::path CorpusFolder =
    std::filesystem::path(TALOX_SOURCE_DIR) / "Fuzz" / "Corpus" / "LevelFilesFuzz";

FBytes AsBytes(std::string_view Text)
{
    return FBytes(Text.begin(), Text.end());
}

// Object list, placement, objects, paths, graphics, common and zone library.
FBytes Bundle(const Fixture::FLevelBuilder& Builder)
{
    // A library the builder has no text for becomes the single line "1.3", so each bundle still
    // has all seven parts.
    const auto Libraries = Builder.ClassLibraryTexts();
    const auto LibraryText = [&](const std::string& Name) {
        const auto Found = Libraries.find(Name);
        return Found == Libraries.end() ? std::string("1.3\n") : Found->second;
    };
    // The part order must match PartNames in OpenAsFuzzTargetDoes. If only one of the two orders
    // changes, each part's bytes are filed under another part's name in the archive.
    const std::array<FBytes, 7> Parts{
        AsBytes(Builder.ObjectListText()),
        Builder.PlacementBytes(),
        AsBytes(Builder.LevelObjectText()),
        AsBytes(Builder.PatrolPathText()),
        Fixture::WriteTerrainGraphics(Builder.GraphicsSpec()),
        AsBytes(LibraryText("common\\objects.3dc")),
        AsBytes(LibraryText("cave\\cave.3dc")),
    };
    FBytes Bytes;
    for (size_t Index = 0; Index < Parts.size(); ++Index)
    {
        // The marker goes only between parts, so seven parts give six markers. Whatever follows
        // the last marker is the seventh part.
        if (Index != 0)
            Bytes.insert(Bytes.end(), PartMarker.begin(), PartMarker.end());
        Bytes.insert(Bytes.end(), Parts[Index].begin(), Parts[Index].end());
    }
    return Bytes;
}

// Plain is a bare 3x2 grid. Busy adds terrain kinds, placed objects with properties and items, an
// empty patrol path, a level property and placement records whose third values (-1, 99) lie
// outside the range the loader accepts. Inherited chains classes across the two libraries.
std::map<std::string, FBytes> Seeds()
{
    Fixture::FLevelBuilder Plain;
    Plain.Grid(3, 2);

    Fixture::FLevelBuilder Busy;
    Busy.Grid(6, 5).Wall(2, 1).Water(3, 3).Terrain(1, 1, ETerrainKind::Bridge).Terrain(4, 4, ETerrainKind::Roof);
    Busy.Place("tank", 100, 50, {{"Dir", "sw_1"}}).Place("crate", 20, 30).Place("turret", 200, 100);
    Busy.Place(Fixture::FObjectSpec{"cash", "5, 6", {{"Reward", "25"}}, {"gold"}, {}});
    Busy.PatrolPath(1, {{100, 50}, {200, 50}}).PatrolPath(2, {});
    Busy.LevelProperty("DIFFICULTY-LEVEL", "1");
    Busy.PlacementRecord(0, 0, -1).PlacementRecord(1, 0, 99);

    Fixture::FLevelBuilder Inherited;
    Inherited.Grid(2, 2).ClearTerrain().Ground(0, 0);
    Inherited.AddDefaults("common\\objects.3dc", {{"Altitude", "3"}});
    // The class "boss" inherits from "heavy-tank", which inherits from "tank". The last field of
    // the "boss" entry puts it in the zone library rather than the common one.
    Inherited.AddClass({"heavy-tank", "tank", {{"Override-Attributes", ""}}, {}, {}});
    Inherited.AddClass({"boss", "heavy-tank", {{"GAF-index", "4"}}, {}, "cave\\cave.3dc"});
    Inherited.Place("boss", 10, 10);

    return {{"plain.bundle", Bundle(Plain)}, {"busy.bundle", Bundle(Busy)}, {"inherited.bundle", Bundle(Inherited)}};
}

// The test is disabled so ordinary runs never overwrite the committed corpus. Files are opened in
// binary mode so the bytes are written without newline translation.
TEST(LevelFuzzSeeds, DISABLED_WriteSeeds)
{
    std::filesystem::create_directories(CorpusFolder);
    for (const auto& [Name, Bytes] : Seeds())
    {
        std::ofstream Out(CorpusFolder / Name, std::ios::binary);
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        ASSERT_TRUE(Out.good()) << Name;
    }
}

// Any change to the builder that alters a seed's bytes fails here, naming the seed, until the
// disabled test is run again.
TEST(LevelFuzzSeeds, CommittedSeedsMatchTheBuilder)
{
    for (const auto& [Name, Bytes] : Seeds())
    {
        std::ifstream In(CorpusFolder / Name, std::ios::binary);
        // A seed file that is missing opens as an empty stream, so Stored is empty and the
        // comparison fails instead of throwing.
        const FBytes Stored{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
        EXPECT_EQ(Stored, Bytes) << Name << ": write the seeds again";
    }
}

// The fuzz target's archive: the seven parts and empty object GAFs.
FResourceArchive OpenAsFuzzTargetDoes(std::string_view Bundle)
{
    static constexpr std::array<std::string_view, 7> PartNames{
        "cave\\1.1.3dx", "cave\\1.1.3di", "cave\\1.1.3do", "cave\\1.1.3dp", "cave\\1.1.3dg",
        "common\\objects.3dc", "cave\\cave.3dc"};
    Fixture::FArchiveBuilder Archive;
    for (const std::string_view Part : PartNames)
    {
        // Once no marker remains, substr(0, npos) takes the rest of the bundle, and remove_prefix
        // then empties it. For example, input with no markers puts everything in "cave\\1.1.3dx"
        // and gives the other six entries empty bytes.
        const size_t Marker = Bundle.find(PartMarker);
        Archive.Add(std::string(Part), AsBytes(Bundle.substr(0, Marker)));
        Bundle.remove_prefix(Marker == std::string_view::npos ? Bundle.size() : Marker + PartMarker.size());
    }
    // The GAF entries are empty, which is enough for the object-GAF lookups to find a file.
    for (const char* Gaf : {"common\\data\\talox.gaf", "common\\data\\tank.gaf", "common\\data\\turret.gaf",
                            "common\\data\\cash.gaf", "common\\data\\key.gaf", "cave\\data\\crate.gaf"})
        Archive.Add(Gaf, FBytes{});
    return Archive.Open();
}

TEST(LevelFuzzSeeds, EverySeedLoadsInTheFuzzTargetsArchive)
{
    for (const auto& [Name, Bytes] : Seeds())
    {
        const FResourceArchive Archive =
            OpenAsFuzzTargetDoes(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
        // The level path "cave\\1.1", plus each part's extension, gives the archive names in
        // PartNames.
        const auto Level = LoadLevel(Archive, "cave\\1.1");
        EXPECT_TRUE(Level.has_value()) << Name << ": " << Level.error();
    }
}
} // namespace
