#pragma once

// The records of the world state's FX classes, live and attached FX, things,
// vertical bounces and animated scenery. Live records refer to their class
// by index; the class list only grows while a level runs.

#include "Game/Physics/MotionTypes.h"
#include "Game/State/WorldRecords.h"
#include "Resources/Gaf/GafTypes.h"
#include "Sound/Positional/AnimationState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// When an attached FX shows.
enum ECheckEvent : uint8_t
{
    CheckEventNone = 0,
    // The owner is protected.
    CheckEventInvulnerability = 1,
    // The owning player destroys what it touches.
    CheckEventTouchAndDestroy = 2,
    // The owning player's current surprise is the banana malus.
    CheckEventBanana = 3,
    // Always.
    CheckEventAlways = 4,
};

// The "Check-event" word in any letter case; 0 for no match.
uint8_t ParseCheckEvent(std::string_view Word);

// Built once per class name and never changed afterwards.
struct FFxClass
{
    // The name asked for, as given.
    std::string Name;
    std::string GafPath;
    // 1-based animation number in the GAF.
    int32_t GafIndex = 0;
    bool bUniqAtXy = false;
    // Its sound list is shared with the GAF's other animations.
    FGafAnimation Animation;
    // Channel mask and priority of its frame sounds.
    uint32_t SoundChannels = 0;
    uint32_t SoundPriority = 0;
    // 1-based copy of the animation's loop start.
    int32_t LoopStart = 0;
    bool bLoop = false;
    float StretchRatio = 1.0f;
    // Copies attached at once.
    int32_t Count = 0;
    bool bCircular = false;
    // Radians per ms of world time.
    float AngularSpeed = 0.0f;
    // Orbit radius in ground-plane units.
    float Ray = 0.0f;
    // Radians.
    float Phase = 0.0f;
    float VerticalAmplitude = 0.0f;
    // Radians per ms.
    float VerticalPulsation = 0.0f;
    // Radians.
    float VerticalPhase = 0.0f;
    // An ECheckEvent value.
    uint8_t CheckEvent = 0;
    // Milliseconds.
    int32_t OnTimeout = 0;
    int32_t OffTimeout = 0;
    int32_t Altitude = 0;
    std::vector<FCreateSpec> Creates;
};

// One free-standing live FX.
struct FFx
{
    // Into the world's FX classes.
    uint64_t ClassIndex = 0;
    // Level pixels.
    float X = 0.0f;
    float Y = 0.0f;
    float Altitude = 0.0f;
    FAnimationState Animation;
    // Pending explosion damage; 0 when none or applied.
    float Damage = 0.0f;
    // Its radius in ground-plane units.
    float DamageZone = 0.0f;
    // Milliseconds before the damage is applied; -1 after.
    int32_t DamageDelay = 500;
    // Milliseconds since spawn.
    int32_t Age = 0;
    std::vector<FCreateTimer> CreateTimers;
    // Placed index of the player whose explosion this is.
    uint64_t Owner = 0;
    bool bHasOwner = false;
};

// An FX bound to an object or a player.
struct FAttachedFx
{
    // Its damage fields, age and timers are not used.
    FFx Fx;
    // Placed index of the owning object or player.
    uint64_t Owner = 0;
    // This copy's orbit angle.
    float Angle = 0.0f;
    // Milliseconds left in the On and Off phases.
    int32_t OnLeft = 0;
    int32_t OffLeft = 0;
    // Set while the class's check event does not hold.
    bool bHidden = false;
    // Milliseconds since attaching.
    int32_t Age = 0;
    std::vector<FCreateTimer> CreateTimers;
};

// The motion of a moving thing.
struct FThingMotion
{
    FMotionState State;
    FMotionProperties Properties;
    // The CREATE children of the thing class's prototype.
    std::vector<FCreateSpec> Creates;
    std::vector<FCreateTimer> CreateTimers;
};

// One live thing.
struct FThing
{
    // Lower case.
    std::string Class;
    // Spawner position plus the creation record's offset, level pixels.
    float X = 0.0f;
    float Y = 0.0f;
    float Altitude = 0.0f;
    // Milliseconds since creation.
    int32_t Age = 0;
    // "Life-Time" of the class, 0 when missing.
    int32_t LifeTime = 0;
    // Present only for a moving thing.
    std::optional<FThingMotion> Motion;
};

// The vertical bounce of one placed object.
struct FBounce
{
    float Period = 0.0f;
    float Amplitude = 0.0f;
    // Drawn when built.
    float Phase = 0.0f;
    // Milliseconds.
    int32_t Time = 0;
    int32_t AverageAltitude = 0;
    bool bWhenStatic = false;
    bool bWhenMoving = false;
};

// One animated decoration of the map.
struct FAnimatedScenery
{
    // Level pixels of the terrain cell's corner.
    float X = 0.0f;
    float Y = 0.0f;
    // Archive path of the GAF holding the animation.
    std::string GafPath;
    uint64_t AnimationIndex = 0;
    // Added to Y for the draw order.
    int32_t DepthBias = 0;
    // World time after which it animates, 0..9999, so that equal
    // decorations do not all move in step.
    int32_t StartTime = 0;
    FAnimationState State;
};
