#pragma once

// The sprites of a running level's placed objects: one sheet and one
// animation list per GAF file, one entry per drawable part of an object
// (shadow, body, a tank's gun, a turret's base, a generator's moving part),
// each with the frame to show and a depth key that orders the drawing. The
// terrain is drawn elsewhere.

#include "Render/DrawCommand.h"
#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"
#include "Sound/Positional/AnimationState.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FRenderer;
class FResourceArchive;
struct FAnimatedScenery;
// An animated scenery object of the world, as the scene plays it.
using FSceneryAnimation = FAnimatedScenery;
struct FLevel;
struct FLiftGate;
struct FObject;
struct FPlacedObject;

// The placed index of an animated scenery entry.
inline constexpr uint64_t SceneryPlacedIndex = 0xFFFFFFFFFFFFFFFFull;

struct FSceneSprite
{
    uint32_t Specular = 0;
    uint64_t GafIndex = 0;
    uint64_t PlacedIndex = 0;
    bool bShadow = false;
    // A tank's gun, drawn from the 25th animation by aim direction.
    bool bAimPart = false;
    // The static first frame under a lift or gate whose frames are deltas.
    bool bDeltaBase = false;
    // A turret's base: the first frame of the 25th animation.
    bool bTurretBase = false;
    // A static generator's moving part, from its shadow GAF.
    bool bGeneratorPart = false;
    // Bitmap 0 shows nothing.
    FGafFrame Frame;
    float X = 0.0f;
    float Y = 0.0f;
    // (row << 2) | layer.
    uint64_t DepthKey = 0;
    EDrawMode Mode = EDrawMode::Normal;
    float Scale = 1.0f;
    uint32_t Diffuse = 0xFFFFFF;
    float Alpha = 1.0f;
    float Rotation = 0.0f;
};

struct FLevelScene
{
    std::vector<FSpriteSheet> Sheets;
    // Parallel to Sheets.
    std::vector<std::vector<FGafAnimation>> Animations;
    std::vector<FSceneSprite> Sprites;
    // Keyed by the exact bytes of the path.
    std::unordered_map<std::string, uint64_t> GafIndexByPath;

    FLevelScene() { GafIndexByPath.max_load_factor(1.0f); }

    // The scene's index of a GAF file, loading it when new; none when it
    // cannot be read or decoded.
    std::optional<uint64_t> FindOrLoadGaf(const FResourceArchive& Archive, FRenderer& Renderer,
                                          const std::string& Path);
    // Index of an already loaded GAF.
    std::optional<uint64_t> FindGaf(const std::string& Path) const;
};

// Walker and spider leg states and the frames chosen for one mobile object.
struct FLegAnimations
{
    std::vector<FAnimationState> States;
    int32_t LastHeading = 0;
    // Processed this frame.
    bool bActive = false;
    uint64_t Animation = 0;
    // 1-based; 0 = none.
    uint32_t FrameNumber = 0;
    uint64_t ShadowAnimation = 0;
    uint32_t ShadowFrame = 0;
};

using FLegAnimationList = std::vector<std::optional<FLegAnimations>>;

// An animation that plays by itself.
struct FSceneAnimator
{
    uint64_t PlacedIndex = 0;
    uint64_t GafIndex = 0;
    uint64_t Animation = 0;
    // The class asks for updates even out of view.
    bool bUpdateDriven = false;
    // A generator part, held while its object is spent.
    bool bFollowsObject = false;
    bool bHeld = false;
    FAnimationState State;
};

// Tiles; Min inclusive, Max exclusive.
struct FTileWindow
{
    int32_t MinX = 0;
    int32_t MinY = 0;
    int32_t MaxX = 0;
    int32_t MaxY = 0;

    bool Contains(float X, float Y) const;
};

// Where the level map overlay shows the used part of the level.
struct FMapFit
{
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    uint32_t SourceX = 0;
    uint32_t SourceY = 0;
    float SourceWidth = 0.0f;
    float SourceHeight = 0.0f;
};

std::expected<FLevelScene, std::string> BuildLevelScene(const FResourceArchive& Archive, FRenderer& Renderer,
                                                        const FLevel& Level);
std::expected<void, std::string> AddObjectSprites(FLevelScene& Scene, const FResourceArchive& Archive,
                                                  FRenderer& Renderer, const FLevel& Level, uint64_t PlacedIndex);
void UpdateSceneSprites(FLevelScene& Scene, const FLevel& Level, const FLegAnimationList& Legs,
                        std::span<const FLiftGate> LiftsAndGates, std::span<const FSceneAnimator> Animators);
// In-ground entries first, then by ascending key; equal keys keep their order.
void SortSceneSprites(std::vector<FSceneSprite>& Sprites);

uint32_t CountDirectionFrames(const FPlacedObject& Placed, bool bShadow);
uint64_t PickObjectAnimation(const FPlacedObject& Placed, bool bShadow);
uint32_t AnimationFrameAt(const FGafAnimation& Animation, uint32_t ElapsedMs);

FTileWindow GetVisibleTileWindow(int32_t X, int32_t Y, int32_t ViewWidth, const FLevel& Level);
FMapFit FitLevelMap(const FLevel& Level, float ViewWidth);

void QueueMapAnimations(std::vector<FSceneSprite>& DrawList, std::span<const FAnimatedScenery> Scenery,
                        const FLevelScene& Scene, const FTileWindow& Window);
void AdvanceMapAnimations(std::span<FAnimatedScenery> Scenery, const FLevelScene& Scene, const FTileWindow& Window,
                          uint32_t WorldTimeMs, uint32_t ElapsedMs);

std::optional<FLegAnimations> StartLegAnimations(const FObject& Object, std::span<const FPlacedObject> Placed,
                                                 const FLevelScene& Scene);
FLegAnimationList StartAllLegAnimations(std::span<const FObject> Objects, std::span<const FPlacedObject> Placed,
                                        const FLevelScene& Scene);
void UpdateObjectFrames(FLegAnimationList& Legs, std::span<FObject> Objects, const FLevel& Level,
                        const FLevelScene& Scene, const FTileWindow& Window, uint32_t ElapsedMs);

std::optional<FSceneAnimator> MakeSceneAnimator(const FSceneSprite& Sprite, const FLevelScene& Scene,
                                                const FLevel& Level, const FLegAnimationList& Legs);
std::vector<FSceneAnimator> CollectSceneAnimators(const FLevelScene& Scene, const FLevel& Level,
                                                  const FLegAnimationList& Legs);
void SyncSceneAnimators(std::span<FSceneAnimator> Animators, const FLevelScene& Scene,
                        std::span<const FObject> Objects);
void AdvanceSceneAnimators(std::span<FSceneAnimator> Animators, const FLevelScene& Scene, const FLevel& Level,
                           const FTileWindow& Window, uint32_t ElapsedMs, bool bSkipUpdateDriven);
