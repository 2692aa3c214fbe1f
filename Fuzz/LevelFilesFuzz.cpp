// A level bundle from arbitrary bytes: the object list, terrain placement,
// level objects, patrol paths, terrain graphics and two class libraries,
// separated by a marker line so that mutations stay inside one file. Each
// level-file reader runs on its own part, then the whole bundle is loaded,
// from its ".3do" and as a saved level text. Whatever loads must hold
// together: grids of the sizes their extents give, indices in range.

#include "Game/Level/LevelFiles.h"
#include "Game/Level/LevelLoader.h"
#include "Resources/Archive/ResourceArchive.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
// The seed writer of the level tests uses the same marker.
constexpr std::string_view PartMarker = "\n--talox-level-part--\n";

constexpr std::array<std::string_view, 7> PartNames{
    "cave\\1.1.3dx", "cave\\1.1.3di",       "cave\\1.1.3do",  "cave\\1.1.3dp",
    "cave\\1.1.3dg", "common\\objects.3dc", "cave\\cave.3dc",
};

// Object GAFs the seeds' classes name; the loader only looks their names up.
constexpr std::array<std::string_view, 6> ObjectGafs{
    "common\\data\\talox.gaf", "common\\data\\tank.gaf", "common\\data\\turret.gaf",
    "common\\data\\cash.gaf",  "common\\data\\key.gaf",  "cave\\data\\crate.gaf",
};

struct FFuzzFile
{
    int Descriptor = ::memfd_create("talox-level-fuzz", MFD_CLOEXEC);
    std::filesystem::path Path = "/proc/self/fd/" + std::to_string(Descriptor);
};

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "LevelFilesFuzz: %s\n", What);
    std::abort();
}

std::vector<std::string_view> SplitParts(std::string_view Input)
{
    std::vector<std::string_view> Parts;
    while (Parts.size() + 1 < PartNames.size())
    {
        const size_t Marker = Input.find(PartMarker);
        if (Marker == std::string_view::npos)
        {
            break;
        }
        Parts.push_back(Input.substr(0, Marker));
        Input.remove_prefix(Marker + PartMarker.size());
    }
    Parts.push_back(Input);
    return Parts;
}

// The placement file's first two words give the level's extent, and the
// readers build the cell grid of that extent (up to 16 MB) whatever follows.
// Most extents are taken modulo a small size so an input costs little; the
// largest ones stay, so the fuzzer still reaches the biggest grids.
constexpr uint16_t LargeExtentsFrom = 0xFF00;
constexpr uint16_t SmallExtents = 2048;

void ShrinkExtents(std::vector<uint8_t>& Placement)
{
    for (size_t Offset = 0; Offset + 1 < std::min<size_t>(Placement.size(), 4); Offset += 2)
    {
        const uint16_t Extent = static_cast<uint16_t>(Placement[Offset] | Placement[Offset + 1] << 8);
        if (Extent < LargeExtentsFrom)
        {
            const uint16_t Small = Extent % SmallExtents;
            Placement[Offset] = static_cast<uint8_t>(Small);
            Placement[Offset + 1] = static_cast<uint8_t>(Small >> 8);
        }
    }
}

std::vector<FArchiveFile> BundleFiles(const std::vector<std::string_view>& Parts)
{
    std::vector<FArchiveFile> Files;
    for (size_t Index = 0; Index < Parts.size(); ++Index)
    {
        Files.push_back(
            {std::string(PartNames[Index]), std::vector<uint8_t>(Parts[Index].begin(), Parts[Index].end())});
    }
    if (Files.size() > 1)
    {
        ShrinkExtents(Files[1].Data);
    }
    for (const std::string_view Gaf : ObjectGafs)
    {
        Files.push_back({std::string(Gaf), {}});
    }
    return Files;
}

void CheckTerrain(const FLevel& Level)
{
    if (Level.Cells.size() != static_cast<size_t>(Level.CellColumns()) * Level.CellRows())
    {
        Fail("cell grid does not match the extent");
    }
    for (const FTerrainCell& Cell : Level.Cells)
    {
        for (const int16_t Object : Cell.Layers)
        {
            if (Object < 0 || static_cast<size_t>(Object) >= Level.ObjectKinds.size())
            {
                Fail("cell holds an object number outside the object list");
            }
        }
    }
}

void CheckLevel(FLevel& Level)
{
    CheckTerrain(Level);
    if (Level.ObjectKinds.size() != Level.Objects.size() + 1)
    {
        Fail("one kind per object");
    }
    if (Level.MapCells.size() != static_cast<size_t>(Level.MapLayers) * Level.MapColumns * Level.MapRows)
    {
        Fail("block grid does not match its header");
    }
    if (Level.BlockDepths.size() != Level.Blocks.size())
    {
        Fail("one depth per block");
    }
    for (size_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (Level.PlacedObjects[Index].Index != static_cast<int64_t>(Index))
        {
            Fail("placed object index");
        }
    }
    for (const auto& [Name, Prototype] : Level.Prototypes)
    {
        if (Level.FindClass(Name) == nullptr)
        {
            Fail("prototype without class");
        }
        const auto Spawned = SpawnPlacedObject(Level, Name, 1.0f, 2.0f);
        if (!Spawned || *Spawned + 1 != Level.PlacedObjects.size() || Level.PlacedObjects.back().Index != -1)
        {
            Fail("spawn");
        }
    }
}

void RunReaders(const FResourceArchive& Archive)
{
    FLevel Level;
    const bool bListed = ReadLevelObjectList(Archive, PartNames[0], "cave", Level).has_value();
    if (!bListed)
    {
        Level.ObjectKinds.assign(16, ETerrainKind::Water);
    }
    if (ReadTerrainPlacement(Archive, PartNames[1], Level))
    {
        CheckTerrain(Level);
    }
    FLevel Graphics;
    if (ReadTerrainGraphics(Archive, PartNames[4], Graphics))
    {
        for (const uint32_t Cell : Graphics.MapCells)
        {
            if (Cell > Graphics.Blocks.size())
            {
                Fail("block number outside the blocks");
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const FFuzzFile File;
    if (File.Descriptor < 0)
    {
        Fail("no in-memory file");
    }
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    const std::vector<std::string_view> Parts = SplitParts(Input);
    if (!WriteResourceArchive(File.Path, BundleFiles(Parts)))
    {
        return 0;
    }
    FResourceArchive Archive;
    if (!Archive.Open(File.Path))
    {
        Fail("an archive of the writer does not open");
    }

    RunReaders(Archive);
    if (auto Level = LoadLevel(Archive, "cave\\1.1"))
    {
        CheckLevel(*Level);
    }
    if (Parts.size() > 2)
    {
        if (auto Saved = LoadLevel(Archive, "cave\\1.1", Parts[2]))
        {
            CheckLevel(*Saved);
        }
    }
    return 0;
}
