/*
 * Checks the assets of one loaded level. Every placed object's sprite and shadow sprite files are
 * decoded through a cache the caller shares. Each is checked for enough animations and for a first
 * frame with a drawable blend. Sprite files of animated map decorations are decoded once per path.
 * Each placed object's behaviour is parsed while patrollers are counted. A problem prints a FAIL
 * line and the check goes on, so one call lists every problem it finds.
 */
#include "Verify/Levels/LevelAssetChecks.h"

#include "Game/Level/Level.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Render/Scene/LevelScene.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace
{
// The blends the scene draws object sprites with.
bool IsObjectBlend(uint32_t DrawFlags)
{
    // Bit 0 is masked off before comparing, so flags 7 and 6 both give mode 6.
    const uint32_t Mode = DrawFlags & 0xFE;
    return Mode == 0 || Mode == 6 || Mode == 8;
}

// Gives the cached animations for the path, loading them on first use. A failed load is not
// stored, so each later call for that path tries again. The returned pointer stays valid while
// other paths are added, because std::map entries do not move.
const std::vector<FGafAnimation>* CachedAnimations(const FResourceArchive& Archive, const std::string& GafPath,
                                                   FGafAnimationCache& Cache)
{
    if (const auto Found = Cache.find(GafPath); Found != Cache.end())
    {
        return &Found->second;
    }
    std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, GafPath);
    if (!Sprites)
    {
        return nullptr;
    }
    return &Cache.emplace(GafPath, std::move(Sprites->Animations)).first->second;
}

// One of the object's two sprite files; false when it made the level bad.
bool CheckSprite(const FResourceArchive& Archive, const FPlacedObject& Placed, bool bShadow, const std::string& Path,
                 FGafAnimationCache& Cache)
{
    const std::string& GafPath = bShadow ? Placed.ShadowGafPath : Placed.GafPath;
    if (GafPath.empty())
    {
        return true;
    }
    const std::vector<FGafAnimation>* Animations = CachedAnimations(Archive, GafPath, Cache);
    if (Animations == nullptr)
    {
        std::printf("FAIL %s: object GAF %s\n", Path.c_str(), GafPath.c_str());
        return false;
    }
    const int64_t Index = bShadow ? Placed.ShadowIndex : Placed.GafIndex;
    // An index below 1 picks no animation, so there is no range or blend to check.
    if (Index < 1)
    {
        return true;
    }
    const uint64_t Needed = CountDirectionFrames(Placed, bShadow);
    // Indices count from 1: index 3 with 4 direction frames uses entries 2 to 5, so the file needs
    // at least 6 animations (2 + 4).
    if (static_cast<uint64_t>(Index - 1) + Needed > Animations->size())
    {
        std::printf("FAIL %s: animation range for %s in %s\n", Path.c_str(), Placed.ClassName.c_str(), GafPath.c_str());
        return false;
    }
    const FGafAnimation& Animation = (*Animations)[PickObjectAnimation(Placed, bShadow)];
    // Only a first frame with a non-zero bitmap is tested; an animation with no frames passes.
    if (!Animation.Frames.empty() && Animation.Frames.front().Bitmap != 0 &&
        !IsObjectBlend(Animation.Frames.front().DrawFlags))
    {
        std::printf("FAIL %s: sprite blend for %s in %s\n", Path.c_str(), Placed.ClassName.c_str(), GafPath.c_str());
        return false;
    }
    return true;
}

// Map decorations live in sprite files under an "anim" folder two levels
// above the file ("...\anim\<kind>\<file>.gaf").
bool IsAnimatedMapPath(std::string_view GafPath)
{
    // For data\anim\tree\oak.gaf the three slashes from the end frame the folder anim, which is
    // compared without regard to case. A path with no slash before that folder starts it at 0, so
    // anim\tree\oak.gaf also counts. A slash at index 0 is refused before FileSlash - 1 or
    // KindSlash - 1 could wrap around.
    const size_t FileSlash = GafPath.rfind('\\');
    if (FileSlash == std::string_view::npos || FileSlash == 0)
    {
        return false;
    }
    const size_t KindSlash = GafPath.rfind('\\', FileSlash - 1);
    if (KindSlash == std::string_view::npos || KindSlash == 0)
    {
        return false;
    }
    const size_t AnimSlash = GafPath.rfind('\\', KindSlash - 1);
    const size_t AnimStart = AnimSlash == std::string_view::npos ? 0 : AnimSlash + 1;
    return ToLowerAscii(GafPath.substr(AnimStart, KindSlash - AnimStart)) == "anim";
}
} // namespace

bool CheckObjectSprites(const FResourceArchive& Archive, const FLevel& Level, const std::string& Path,
                        FGafAnimationCache& Cache)
{
    bool bGood = true;
    for (const FPlacedObject& Placed : Level.PlacedObjects)
    {
        // CheckSprite stands before && so that it still runs after an earlier failure.
        bGood = CheckSprite(Archive, Placed, false, Path, Cache) && bGood;
        bGood = CheckSprite(Archive, Placed, true, Path, Cache) && bGood;
    }
    return bGood;
}

bool CheckAnimatedMapGafs(const FResourceArchive& Archive, const FLevel& Level, const std::string& Path)
{
    std::set<std::string> Seen;
    bool bGood = true;
    for (const FLevelObject& Object : Level.Objects)
    {
        // GafNumber counts from 1 into GafPaths; numbers outside that range are skipped without a
        // report.
        if (Object.GafNumber < 1 || static_cast<size_t>(Object.GafNumber) > Level.GafPaths.size())
        {
            continue;
        }
        const std::string& GafPath = Level.GafPaths[Object.GafNumber - 1];
        // Seen is local to this call, so a path is decoded and reported at most once per level,
        // unlike the object sprite cache, which lives across levels.
        if (!IsAnimatedMapPath(GafPath) || !Seen.insert(GafPath).second)
        {
            continue;
        }
        // Only whether the bytes decode matters; the decoded sprites are discarded.
        const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(GafPath);
        if (!Bytes || !DecodeGafSprites(*Bytes))
        {
            std::printf("FAIL %s: animated map GAF %s\n", Path.c_str(), GafPath.c_str());
            bGood = false;
        }
    }
    return bGood;
}

std::optional<FPatrolTally> CheckPatrolBehaviours(const FLevel& Level, const std::string& Path)
{
    FPatrolTally Tally;
    bool bGood = true;
    for (const FPlacedObject& Placed : Level.PlacedObjects)
    {
        const FBlock* Patrol = Placed.Class.FindType("Patrol");
        const std::optional<EBehaviourFlags> Behaviour = ParseBehaviour(Placed.Behaviour);
        if (!Behaviour)
        {
            std::printf("FAIL %s: behaviour '%s' of %s\n", Path.c_str(), Placed.Behaviour.c_str(),
                        Placed.ClassName.c_str());
            bGood = false;
            continue;
        }
        // Only objects whose movement bits are patrol and whose class has a Patrol block are
        // counted.
        if (MovementBits(*Behaviour) != BehaviourPatrol || Patrol == nullptr)
        {
            continue;
        }
        ++Tally.Patrollers;
        const std::optional<float> Number = ParseFloat(Patrol->Get("Path-ID"));
        // A missing, unparsable, non-finite or too large Path-ID becomes 0, which keeps the cast
        // within int32_t. Any other value is truncated, so 12.7 gives path 12.
        const int32_t PathId =
            Number && std::isfinite(*Number) && std::fabs(*Number) < 2.0e9f ? static_cast<int32_t>(*Number) : 0;
        bool bHasPath = false;
        for (const FPatrolPath& Candidate : Level.PatrolPaths)
        {
            // The patroller has a path when any entry has its id and at least one point.
            bHasPath = bHasPath || (Candidate.Id == PathId && !Candidate.Points.empty());
        }
        Tally.WithoutPath += bHasPath ? 0 : 1;
    }
    // Any unparsable behaviour drops the whole tally, even though the counts were made.
    if (!bGood)
    {
        return std::nullopt;
    }
    return Tally;
}
