/*
 * Finds which level objects are animated scenery and turns every terrain-cell layer that names one
 * into a decoration. FindAnimatedObjects first builds a table indexed by object number, reading
 * each animated GAF once through a cache keyed by GAF number and matching the object's name
 * against that GAF's animation names. LoadAnimatedScenery then walks the cells, looks each layer
 * slot up in that table and reuses the same cache to reach the animation. Random is drawn in
 * object order first and then once per decoration in cell order, so reordering either loop changes
 * the whole sequence.
 */
#include "Game/Build/WorldBuild.h"

#include "Core/Random.h"
#include "Game/Level/Level.h"
#include "Game/State/WorldBuildGaf.h"
#include "Resources/Text/TextHelpers.h"

#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace
{
// The folder two levels above the file is "anim"; the one just above names
// the terrain kind.
bool IsAnimatedPath(std::string_view Path)
{
    // Only backslashes separate folders. A slash at index 0 leaves no room for a parent folder,
    // hence the zero checks. Example: for "x\anim\grass\a.gaf" the three slashes found are those
    // before "a.gaf", "grass" and "anim", and the text between the last two is compared
    // case-insensitively.
    const size_t FileSlash = Path.rfind('\\');
    if (FileSlash == std::string_view::npos || FileSlash == 0)
    {
        return false;
    }
    const size_t KindSlash = Path.rfind('\\', FileSlash - 1);
    if (KindSlash == std::string_view::npos || KindSlash == 0)
    {
        return false;
    }
    const size_t AnimSlash = Path.rfind('\\', KindSlash - 1);
    if (AnimSlash == std::string_view::npos)
    {
        return false;
    }
    return ToLowerAscii(Path.substr(AnimSlash + 1, KindSlash - AnimSlash - 1)) == "anim";
}

// Ground and water get bias 0 and roof gets 64. Any other kind gets 32, including an object number
// beyond ObjectKinds.
int32_t DepthBiasOf(const FLevel& Level, size_t ObjectNumber)
{
    const ETerrainKind Kind =
        ObjectNumber < Level.ObjectKinds.size() ? Level.ObjectKinds[ObjectNumber] : ETerrainKind::None;
    if (Kind == ETerrainKind::Ground || Kind == ETerrainKind::Water)
    {
        return 0;
    }
    return Kind == ETerrainKind::Roof ? 64 : 32;
}

struct FSceneryEntry
{
    int32_t GafNumber = 0;
    uint64_t AnimationIndex = 0;
};

using FGafCache = std::map<int32_t, std::vector<FGafAnimation>>;

// Object number n at element n; each GAF is read once, failed or not.
std::vector<std::optional<FSceneryEntry>> FindAnimatedObjects(const FLevel& Level, const FResourceArchive& Archive,
                                                              FRandom& Random, FGafCache& Cache)
{
    // The table has one extra element so that object number Position + 1 indexes it directly.
    // Element 0 stays empty, matching a layer slot of 0 that names no object.
    std::vector<std::optional<FSceneryEntry>> Table(Level.Objects.size() + 1);
    for (size_t Position = 0; Position < Level.Objects.size(); ++Position)
    {
        const FLevelObject& Object = Level.Objects[Position];
        const int32_t Gaf = Object.GafNumber;
        // GAF numbers are 1-based into GafPaths; 0, negative or too-large numbers skip the object.
        if (Gaf < 1 || static_cast<size_t>(Gaf) > Level.GafPaths.size() || !IsAnimatedPath(Level.GafPaths[Gaf - 1]))
        {
            continue;
        }
        auto Cached = Cache.find(Gaf);
        if (Cached == Cache.end())
        {
            Cached = Cache.emplace(Gaf, ReadGafAnimations(Archive, Level.GafPaths[Gaf - 1])).first;
        }
        const std::vector<FGafAnimation>& Animations = Cached->second;
        for (size_t Index = 0; Index < Animations.size(); ++Index)
        {
            // Only the first animation with the object's exact name is kept, and Random is drawn
            // only when a match is found.
            if (Animations[Index].Name == Object.Name)
            {
                Random.Next();
                Table[Position + 1] = FSceneryEntry{Gaf, Index};
                break;
            }
        }
    }
    return Table;
}
} // namespace

std::vector<FAnimatedScenery> LoadAnimatedScenery(const FLevel& Level, const FResourceArchive& Archive, FRandom& Random)
{
    FGafCache Cache;
    const std::vector<std::optional<FSceneryEntry>> Table = FindAnimatedObjects(Level, Archive, Random, Cache);
    std::vector<FAnimatedScenery> Scenery;
    // MapRows divides the cell index below, so zero rows yields no decorations. The object pass
    // above has already consumed its draws by then.
    if (Level.MapRows == 0)
    {
        return Scenery;
    }
    for (size_t Cell = 0; Cell < Level.Cells.size(); ++Cell)
    {
        for (const int16_t Slot : Level.Cells[Cell].Layers)
        {
            // A negative number never names an object.
            const size_t Number = static_cast<size_t>(static_cast<int64_t>(Slot));
            if (Slot == 0 || Number >= Table.size() || !Table[Number])
            {
                continue;
            }
            const FSceneryEntry& Entry = *Table[Number];
            // The cache always holds this GAF, because a table entry is only written after its GAF
            // was inserted.
            const FGafAnimation& Animation = Cache.at(Entry.GafNumber)[Entry.AnimationIndex];
            FAnimatedScenery Decoration;
            // Cells run column-major: the quotient gives the column (64 pixels wide) and the
            // remainder the row (32 high). Example: with MapRows 10, cell 23 gives X 128 and Y 96.
            Decoration.X = static_cast<float>((Cell / Level.MapRows) * 64);
            Decoration.Y = static_cast<float>((Cell % Level.MapRows) * 32);
            Decoration.GafPath = Level.GafPaths[Entry.GafNumber - 1];
            Decoration.AnimationIndex = Entry.AnimationIndex;
            Decoration.DepthBias = DepthBiasOf(Level, Number);
            Decoration.StartTime = Random.Draw(10000);
            Decoration.State = FAnimationState(Animation);
            Scenery.push_back(std::move(Decoration));
        }
    }
    return Scenery;
}
