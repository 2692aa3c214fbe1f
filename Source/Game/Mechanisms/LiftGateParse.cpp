/*
 * Builds the lift and gate records of a level. ParseLiftsAndGates picks the placed objects of
 * sub-type lift or gate that have a matching TYPE block and a runtime object. It loads each GAF's
 * animations once, reads the flags and numbers from the TYPE block, and sets the doors on the last
 * frame of whichever animation the Open flag selects. The file also holds the tile helpers and the
 * placed-index map that the other mechanisms share.
 */
#include "Game/Mechanisms/LiftGate.h"

#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/WorldBuildGaf.h"
#include "Resources/Text/TextHelpers.h"

#include <cmath>
#include <fmt/format.h>
#include <map>

namespace
{
// A key's number counts once truncated: 0.5 sets nothing, while a number
// too large for an integer or NaN does.
bool ReadFlagKey(const FBlock& Block, std::string_view Key)
{
    const float Value = ReadBlockFloat(&Block, Key);
    return std::isnan(Value) || std::trunc(Value) != 0.0f;
}

uint32_t ReadFlags(const FBlock& Type, bool bLift)
{
    struct FFlagKey
    {
        uint32_t Flag;
        std::string_view LiftKey;
        std::string_view GateKey;
    };
    static constexpr FFlagKey Keys[] = {
        {FLiftGate::Active, "Active", "Active"},
        {FLiftGate::Open, "Present", "Opened"},
        {FLiftGate::Opening, "Going-up", "Closing"},
        {FLiftGate::StayOpen, "Stay-up", "Stay-opened"},
        {FLiftGate::StayClosed, "Stay-down", "Stay-closed"},
        {FLiftGate::Sensor, "", "Sensor"},
        {FLiftGate::KeyAlwaysNeeded, "Key-always-needed", "Key-always-needed"},
        {FLiftGate::DestroyKey, "Destroy-key", "Destroy-key"},
        {FLiftGate::NeedsCode, "Needs-code", "Needs-code"},
    };
    uint32_t Flags = 0;
    for (const FFlagKey& Entry : Keys)
    {
        // Lifts and gates use different names for most flags, and an empty key, as Sensor has for
        // lifts, is never read.
        const std::string_view Key = bLift ? Entry.LiftKey : Entry.GateKey;
        if (!Key.empty() && ReadFlagKey(Type, Key))
        {
            Flags |= Entry.Flag;
        }
    }
    return Flags;
}

// The doors show their resting frame: the last one of the current
// animation.
FAnimationState RestOnLastFrame(const FGafAnimation& Animation, const FSoundSource& Sound)
{
    FAnimationState State(Animation, Sound);
    // An animation with no frames keeps the state as it was constructed.
    if (Animation.Frames.empty())
    {
        return State;
    }
    State.Frame = static_cast<uint32_t>(Animation.Frames.size() - 1);
    State.Advance(Animation, State.TimeLeft, Sound);
    return State;
}

const std::vector<FGafAnimation>& CachedAnimations(std::map<std::string, std::vector<FGafAnimation>>& Cache,
                                                   const FResourceArchive& Archive, const std::string& Path)
{
    // Each GAF path is read once per ParseLiftsAndGates call, and std::map keeps the returned
    // reference valid as later paths are added.
    auto Found = Cache.find(Path);
    if (Found == Cache.end())
    {
        Found = Cache.emplace(Path, ReadGafAnimations(Archive, Path)).first;
    }
    return Found->second;
}

FLiftGate ReadLiftGate(const FPlacedObject& Placed, uint64_t Index, const FBlock& Type, bool bLift,
                       const std::vector<FGafAnimation>& Animations)
{
    FLiftGate Record;
    Record.PlacedIndex = Index;
    Record.bLift = bLift;
    Record.Flags = ReadFlags(Type, bLift);
    Record.Delay = ReadBlockInt(&Type, "Delay");
    Record.Id = ReadBlockInt(&Type, "Id");
    Record.UsageCount = ReadBlockInt(&Type, "Usage-count");
    Record.ThreeDoFile = std::string(Type.Get("3do-file"));
    Record.Scenery = std::string(Type.Get("Scenery"));
    // GAF-index is 1-based, so index 3 uses animations 2 and 3, which the caller's size check (at
    // least 4) guarantees.
    const size_t First = static_cast<size_t>(Placed.GafIndex - 1);
    Record.Animations = {Animations[First], Animations[First + 1]};
    Record.Sound = MakeSoundSource(Placed.X, Placed.Y, Placed.Altitude, Placed.Class.Get("Sample-channel-range"),
                                   Placed.Class.Get("Sample-channel-priority"));
    // An open lift or gate rests on the last frame of its arrive or open animation, and a shut one
    // rests on the last frame of its leave or close animation.
    Record.CurrentAnimation = (Record.Flags & FLiftGate::Open) ? 0 : 1;
    Record.Playback = RestOnLastFrame(Record.Animations[Record.CurrentAnimation], Record.Sound);
    // The countdown starts full, so the first wait lasts the whole Delay.
    Record.Countdown = Record.Delay;
    return Record;
}
} // namespace

std::array<uint32_t, 2> TileOf(float X, float Y)
{
    // Coordinates are truncated and wrapped to unsigned, so X 130 and Y 70 give column 2 and row
    // 2, while negative coordinates wrap to very large tile numbers.
    return {static_cast<uint32_t>(TruncateToInt64(X)) / 64u, static_cast<uint32_t>(TruncateToInt64(Y)) / 32u};
}

bool IsTileNear(std::array<uint32_t, 2> A, std::array<uint32_t, 2> B, int32_t Reach)
{
    // Unsigned differences are cast to signed: columns 3 and 5 give 3 - 5, which wraps and is read
    // back as -2, so the two are near for Reach 2.
    const int32_t Columns = static_cast<int32_t>(A[0] - B[0]);
    const int32_t Rows = static_cast<int32_t>(A[1] - B[1]);
    return std::abs(static_cast<int64_t>(Columns)) <= Reach && std::abs(static_cast<int64_t>(Rows)) <= Reach;
}

FObjectMap MapByPlacedIndex(const FLevel& Level, std::span<FObject> Objects)
{
    FObjectMap Map(Level.PlacedObjects.size(), nullptr);
    for (FObject& Object : Objects)
    {
        // Runtime objects whose placed index is out of range are left out.
        if (Object.PlacedIndex < Map.size())
        {
            Map[Object.PlacedIndex] = &Object;
        }
    }
    return Map;
}

std::string MakeZoneFilePath(std::string_view CurrentLevelPath, const FLiftGate& Lift)
{
    std::string Folder = Lift.Scenery;
    if (Folder.empty())
    {
        const size_t Slash = CurrentLevelPath.find('\\');
        // With no Scenery, the zone is the current path up to its first backslash, so desert\l1
        // and L2 give desert\l2; a path without a backslash gives an empty zone.
        Folder = Slash == std::string_view::npos ? std::string() : std::string(CurrentLevelPath.substr(0, Slash));
    }
    return ToLowerAscii(Folder + '\\' + Lift.ThreeDoFile);
}

std::expected<std::vector<FLiftGate>, std::string> ParseLiftsAndGates(const FLevel& Level,
                                                                      const FResourceArchive& Archive,
                                                                      std::span<FObject> Objects)
{
    const FObjectMap Map = MapByPlacedIndex(Level, Objects);
    std::map<std::string, std::vector<FGafAnimation>> Cache;
    std::vector<FLiftGate> Result;
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        const bool bLift = Placed.SubType == "lift";
        if (!bLift && Placed.SubType != "gate")
        {
            continue;
        }
        const FBlock* Type = Placed.Class.FindType(bLift ? "Lift" : "Gate");
        // Lifts and gates without their TYPE block or without a runtime object are skipped with no
        // error.
        if (Type == nullptr || Map[Index] == nullptr)
        {
            continue;
        }
        const std::vector<FGafAnimation>& Animations = CachedAnimations(Cache, Archive, Placed.GafPath);
        // Two animations are needed, starting from GafIndex - 1, so index 1 requires at least two
        // in the GAF.
        if (Placed.GafIndex < 1 || Animations.size() < static_cast<uint64_t>(Placed.GafIndex) + 1)
        {
            return std::unexpected(fmt::format("{} needs two animations from GAF-index {} of {}", Placed.ClassName,
                                               Placed.GafIndex, Placed.GafPath));
        }
        Result.push_back(ReadLiftGate(Placed, Index, *Type, bLift, Animations));
        // An open lift or gate starts inactive so that its runtime object does not block movement.
        Map[Index]->bInactive = (Result.back().Flags & FLiftGate::Open) ? 1 : 0;
    }
    return Result;
}
