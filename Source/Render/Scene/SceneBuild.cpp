/*
 * Builds a level scene's sprite list from placed objects, loading each GAF once into a shared
 * table of sheets and animations. Each object gets a shadow pass and then a body pass. A pass
 * checks that its GAF has every direction animation with supported blends, picks the animation for
 * the object's direction, and adds a sprite plus kind-specific extras. Any error stops the build,
 * and the finished list is sorted by depth key.
 */
#include "Render/Scene/LevelScene.h"

#include "Game/Level/Level.h"
#include "Render/Renderer.h"
#include "Render/Scene/SceneDepth.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>

namespace
{
// The blend modes a scene sprite may use: normal, additive, inverse source.
bool IsSupportedBlend(const FGafFrame& Frame)
{
    // Bit 0 is masked off, so it never affects whether a blend is supported.
    const uint32_t Blend = Frame.DrawFlags & 0xFE;
    return Blend == 0 || Blend == 6 || Blend == 8;
}

bool HasNonZeroNumber(const FPlacedObject& Placed, std::string_view Key)
{
    const std::optional<float> Value = ParseFloat(Placed.Class.Get(Key));
    return Value && *Value != 0.0f;
}

// One draw pass of a placed object: shadow or body, a pointer to that pass's GAF path inside the
// placed object, and its 1-based first animation.
struct FPass
{
    bool bShadow = false;
    const std::string* Path = nullptr;
    int32_t Index = 0;
};

// Requires animations Index through Index+Count-1 (1-based) to exist, and every frame with a
// bitmap in them to use a supported blend. A GAF with no animations and no frames yields false, so
// the pass is skipped without error. Example: Index 5 with 24 directions needs 28 animations and
// checks animations 4 to 27 (0-based).
std::expected<bool, std::string> CheckPassAnimations(const std::vector<FGafAnimation>& Animations,
                                                     const FSpriteSheet& Sheet, const FPlacedObject& Placed,
                                                     const FPass& Pass)
{
    const uint32_t Count = CountDirectionFrames(Placed, Pass.bShadow);
    const uint64_t Needed = static_cast<uint64_t>(Pass.Index) + Count - 1;
    if (Animations.size() < Needed)
    {
        if (Animations.empty() && Sheet.Frames.empty())
        {
            return false;
        }
        return std::unexpected("Invalid animation index for " + Placed.ClassName + " in " + *Pass.Path);
    }
    for (uint64_t A = static_cast<uint64_t>(Pass.Index) - 1; A < Needed; ++A)
    {
        for (const FGafFrame& Frame : Animations[A].Frames)
        {
            if (Frame.Bitmap != 0 && !IsSupportedBlend(Frame))
            {
                return std::unexpected("Unsupported sprite blend for " + Placed.ClassName + " in " + *Pass.Path);
            }
        }
    }
    return true;
}

// Relies on the body sprite having just been pushed as Sprites.back(). The delta and turret bases
// are inserted before it, so they draw first on equal keys under the stable sort, while the tank
// gun is pushed after it.
void AddBodyExtras(FLevelScene& Scene, const FPlacedObject& Placed, const std::vector<FGafAnimation>& Animations,
                   uint64_t Chosen)
{
    std::vector<FSceneSprite>& Sprites = Scene.Sprites;
    const std::string& Kind = Placed.SubType;
    if ((Kind == "lift" || Kind == "gate") && HasNonZeroNumber(Placed, "Use-delta-packing"))
    {
        FSceneSprite Base = Sprites.back();
        Base.bDeltaBase = true;
        Sprites.insert(Sprites.end() - 1, Base);
    }
    // The aim animation directly follows the 24 direction animations. Example: for a 24-direction
    // tank with GafIndex 3 and Dir 5, Chosen is 7, so the gun uses aim frame 7+1-3 = 5, matching
    // the body's direction.
    const uint64_t AimAnimation = static_cast<uint64_t>(Placed.GafIndex) + 23;
    if (AimAnimation >= Animations.size())
    {
        return;
    }
    const std::vector<FGafFrame>& AimFrames = Animations[AimAnimation].Frames;
    if (Kind == "tank" && AimFrames.size() == 24)
    {
        FSceneSprite Gun = Sprites.back();
        Gun.bAimPart = true;
        Gun.Frame = AimFrames[Chosen + 1 - static_cast<uint64_t>(Placed.GafIndex)];
        Gun.Mode = DrawModeFromFlags(Gun.Frame);
        Sprites.push_back(Gun);
    }
    else if (Kind == "turret" && !AimFrames.empty())
    {
        FSceneSprite Base = Sprites.back();
        Base.bTurretBase = true;
        Base.Frame = AimFrames.front();
        Base.Mode = DrawModeFromFlags(Base.Frame);
        Sprites.insert(Sprites.end() - 1, Base);
    }
}

std::expected<void, std::string> AddPassSprites(FLevelScene& Scene, const FResourceArchive& Archive,
                                                FRenderer& Renderer, const FPlacedObject& Placed, uint64_t PlacedIndex,
                                                const FPass& Pass)
{
    const std::optional<uint64_t> Gaf = Scene.FindOrLoadGaf(Archive, Renderer, *Pass.Path);
    if (!Gaf)
    {
        return std::unexpected("Cannot decode object GAF " + *Pass.Path);
    }
    const std::vector<FGafAnimation>& Animations = Scene.Animations[*Gaf];
    const std::expected<bool, std::string> bUsable = CheckPassAnimations(Animations, Scene.Sheets[*Gaf], Placed, Pass);
    if (!bUsable || !*bUsable)
    {
        return bUsable ? std::expected<void, std::string>{} : std::unexpected(bUsable.error());
    }
    const uint64_t Chosen = PickObjectAnimation(Placed, Pass.bShadow);
    // An empty chosen animation, or one whose first frame has no bitmap, adds nothing and is not
    // an error.
    if (Chosen >= Animations.size() || Animations[Chosen].Frames.empty() ||
        Animations[Chosen].Frames.front().Bitmap == 0)
    {
        return {};
    }
    const FGafFrame& First = Animations[Chosen].Frames.front();
    if (!IsSupportedBlend(First))
    {
        return std::unexpected("Unsupported sprite blend for " + Placed.ClassName + " in " + *Pass.Path);
    }
    FSceneSprite Entry;
    Entry.GafIndex = *Gaf;
    Entry.PlacedIndex = PlacedIndex;
    Entry.bShadow = Pass.bShadow;
    Entry.Frame = First;
    Entry.X = static_cast<float>(SceneDepth::Round(Placed.X));
    Entry.Y = Pass.bShadow ? static_cast<float>(SceneDepth::Round(Placed.Y)) : SceneDepth::BodyY(Placed);
    Entry.DepthKey = SceneDepth::PartKey(Placed, Pass.bShadow);
    Entry.Mode = DrawModeFromFlags(First);
    Scene.Sprites.push_back(Entry);

    // A static generator gets its part from the shadow pass: the first frame of animation 0, keyed
    // at the body key plus GeneratorKeyOffset.
    if (Pass.bShadow && Placed.SubType == "staticgen" && !Animations.front().Frames.empty())
    {
        FSceneSprite Part = Entry;
        Part.bShadow = false;
        Part.bGeneratorPart = true;
        Part.DepthKey = SceneDepth::BodyKey(Placed) + SceneDepth::GeneratorKeyOffset;
        Part.Frame = Animations.front().Frames.front();
        Part.Mode = DrawModeFromFlags(Part.Frame);
        Scene.Sprites.push_back(Part);
    }
    if (!Pass.bShadow)
    {
        AddBodyExtras(Scene, Placed, Animations, Chosen);
    }
    return {};
}
} // namespace

std::optional<uint64_t> FLevelScene::FindGaf(const std::string& Path) const
{
    const auto Found = GafIndexByPath.find(Path);
    return Found == GafIndexByPath.end() ? std::nullopt : std::optional<uint64_t>(Found->second);
}

// Loaded GAFs are cached by path. The sheet and the animations are pushed together, so one index
// addresses both, and a failed load is not cached and is tried again on the next call.
std::optional<uint64_t> FLevelScene::FindOrLoadGaf(const FResourceArchive& Archive, FRenderer& Renderer,
                                                   const std::string& Path)
{
    if (const std::optional<uint64_t> Known = FindGaf(Path))
    {
        return Known;
    }
    std::optional<FGafSprites> Sprites = LoadGafSprites(Archive, Path);
    if (!Sprites)
    {
        return std::nullopt;
    }
    const uint64_t Index = Sheets.size();
    Sheets.push_back(Renderer.CreateSpriteSheet(Sprites->Bitmaps, Path));
    Animations.push_back(std::move(Sprites->Animations));
    GafIndexByPath.emplace(Path, Index);
    return Index;
}

// Spiders have 4 animations in both passes. Other shadows have 1, helicopters 4, actors 24 and all
// other objects 1.
uint32_t CountDirectionFrames(const FPlacedObject& Placed, bool bShadow)
{
    if (Placed.SubType == "spider")
    {
        return 4;
    }
    if (bShadow)
    {
        return 1;
    }
    if (Placed.SubType == "heli")
    {
        return 4;
    }
    return Placed.bActor ? 24 : 1;
}

// Returns a 0-based index: the 1-based base plus Dir's slice of the 24 directions, with Dir
// outside 0..23 treated as 0. Helicopters always take the base. Example: 4 animations and Dir 13
// give slice 13/6 = 2, so the result is Base+1.
uint64_t PickObjectAnimation(const FPlacedObject& Placed, bool bShadow)
{
    const uint32_t Count = CountDirectionFrames(Placed, bShadow);
    const int64_t Base = bShadow ? Placed.ShadowIndex : Placed.GafIndex;
    int64_t Part = 0;
    if (Count >= 2 && Placed.SubType != "heli")
    {
        const int64_t Dir = (Placed.Dir >= 0 && Placed.Dir < 24) ? Placed.Dir : 0;
        Part = Dir / (24 / Count);
    }
    return static_cast<uint64_t>(std::max<int64_t>(Base + Part - 1, 0));
}

std::expected<void, std::string> AddObjectSprites(FLevelScene& Scene, const FResourceArchive& Archive,
                                                  FRenderer& Renderer, const FLevel& Level, uint64_t PlacedIndex)
{
    const FPlacedObject& Placed = Level.PlacedObjects[PlacedIndex];
    // The shadow pass runs first, so the shadow sprite sits before the body in the list and stays
    // first when keys tie.
    const FPass Passes[] = {{true, &Placed.ShadowGafPath, Placed.ShadowIndex},
                            {false, &Placed.GafPath, Placed.GafIndex}};
    for (const FPass& Pass : Passes)
    {
        if (Pass.Path->empty() || Pass.Index <= 0)
        {
            continue;
        }
        if (auto Added = AddPassSprites(Scene, Archive, Renderer, Placed, PlacedIndex, Pass); !Added)
        {
            return Added;
        }
    }
    return {};
}

std::expected<FLevelScene, std::string> BuildLevelScene(const FResourceArchive& Archive, FRenderer& Renderer,
                                                        const FLevel& Level)
{
    FLevelScene Scene;
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (auto Added = AddObjectSprites(Scene, Archive, Renderer, Level, Index); !Added)
        {
            // The first object that fails aborts the whole build.
            return std::unexpected(Added.error());
        }
    }
    SortSceneSprites(Scene.Sprites);
    return Scene;
}

// Sprites whose key ends in binary 11 are ground and come first; all others follow by ascending
// key. The stable sort keeps insertion order on equal keys.
void SortSceneSprites(std::vector<FSceneSprite>& Sprites)
{
    std::ranges::stable_sort(Sprites,
                             [](const FSceneSprite& A, const FSceneSprite& B)
                             {
                                 const bool bGroundA = (A.DepthKey & 3) == 3;
                                 const bool bGroundB = (B.DepthKey & 3) == 3;
                                 if (bGroundA != bGroundB)
                                 {
                                     return bGroundA;
                                 }
                                 return A.DepthKey < B.DepthKey;
                             });
}
