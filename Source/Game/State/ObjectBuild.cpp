/*
 * Turns a level's placed objects into runtime FObject records. BuildAllObjects walks the
 * placements in order and BuildObject filters each one: it must have a bounding box or
 * destructible energy, a kind from the static or mobile lists, and must not be a player-only item.
 * A kept object gets static motion properties, class-block fields, optional mine and generator
 * parts and its starting position. Mobile objects then go through MakeMobile, which parses the
 * behaviour text and the full motion properties and builds the patrol, random-move and seeker
 * sub-states. ParseBehaviour turns behaviour words into EBehaviourFlags bits.
 */
#include "Game/State/ObjectBuild.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ClassKeys.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <array>

namespace
{
// "burner" and "roller" are in both lists, so either one gets an object even when its behaviour
// does not make it mobile.
constexpr std::array<std::string_view, 9> StaticKinds = {"item",   "thing", "turret", "staticgen", "burner",
                                                         "roller", "lift",  "gate",   "ammo"};
constexpr std::array<std::string_view, 8> MobileKinds = {"cop",    "jeep", "tank",   "walker",
                                                         "spider", "heli", "burner", "roller"};

template <size_t N>
bool IsOneOf(std::string_view Kind, const std::array<std::string_view, N>& Kinds)
{
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}

// Only the five movement or player words are matched here; any other word returns nothing, so
// ParseBehaviour can then test it as a target or guardian word.
std::optional<uint32_t> BaseWordValue(std::string_view Word)
{
    static constexpr std::pair<std::string_view, uint32_t> BaseWords[] = {
        {"player", BehaviourPlayer}, {"random", BehaviourRandom},     {"fixed", BehaviourFixed},
        {"patrol", BehaviourPatrol}, {"straight", BehaviourStraight},
    };
    for (const auto& [Text, Value] : BaseWords)
    {
        if (Word == Text)
        {
            return Value;
        }
    }
    return std::nullopt;
}

// A "thing" is mobile only when its behaviour parses and its movement bits are patrol (12) or
// random (4). For example, "thing" with "fixed" gives 8, so it is not mobile, but it still passes
// the kind filter as a static kind.
bool IsMobile(std::string_view Kind, const std::optional<EBehaviourFlags>& Behaviour)
{
    if (IsOneOf(Kind, MobileKinds))
    {
        return true;
    }
    if (Kind != "thing" || !Behaviour)
    {
        return false;
    }
    const uint32_t Movement = MovementBits(*Behaviour);
    return Movement == BehaviourPatrol || Movement == BehaviourRandom;
}

// Lets an object with no bounding box still get a record: it needs an Energy child whose Initial
// is above 0, and the class must not be indestructible.
bool HasEnergy(const FBlock& Class)
{
    const FBlock* Energy = Class.FindChild("Energy");
    return Energy != nullptr && ReadBlockFloat(Energy, "Initial") > 0.0f && !ReadBlockFlag(&Class, "Indestructible");
}

int32_t DirectionOf(const FPlacedObject& Placed)
{
    // There are 24 directions; a Dir outside 0..23 falls back to 0.
    return Placed.Dir >= 0 && Placed.Dir < 24 ? Placed.Dir : 0;
}

// An unparseable pair gives (0, 0) instead of failing the build.
std::array<float, 2> FloatPairOrZero(std::string_view Text)
{
    const auto Pair = ParseFloatPair(Text);
    return Pair ? std::array<float, 2>{Pair->first, Pair->second} : std::array<float, 2>{0.0f, 0.0f};
}

// The properties of an object that does not drive itself: only what pushes
// and bounces need.
FMotionProperties StaticProperties(const FBlock& Class, int32_t BoundingBoxSize)
{
    FMotionProperties Props;
    Props.Weight = ReadChildFloat(Class, "Weight", "Initial");
    Props.DecelerationStep = ReadBlockFloat(&Class, "Decceleration-step");
    Props.Elasticity = ReadBlockFloat(&Class, "Elasticity");
    Props.Grip = ReadBlockFloat(&Class, "Grip");
    Props.FrictionFactor = FloatPairOrZero(Class.Get("Friction-factor"));
    Props.FrictionThreshold = FloatPairOrZero(Class.Get("Friction-threshold"));
    Props.bUseInertia = ReadBlockFlag(&Class, "Use-inertia") ? 1 : 0;
    // The contact radius is the placement's bounding-box size.
    Props.Radius = static_cast<float>(BoundingBoxSize);
    return Props;
}

std::vector<FExplosionSpec> ParseExplosions(const FBlock& Class)
{
    std::vector<FExplosionSpec> Explosions;
    for (const FBlock& Child : Class.Children)
    {
        if (Child.Keyword == "TYPE" && Child.Name == "Explosion")
        {
            Explosions.push_back({ToLowerAscii(Child.Get("Boom-fx")), ReadBlockFloat(&Child, "Damage"),
                                  ReadBlockFloat(&Child, "Damage-zone")});
        }
    }
    return Explosions;
}

// A class key wins over the Initial of the random-timeout child.
int32_t TimeoutOf(const FBlock& Class, std::string_view Key, const FBlock* RandomChild)
{
    // The key's value is parsed as a float and truncated, so "1500.7" gives 1500.
    if (const auto Value = ParseFloat(Class.Get(Key)))
    {
        return TruncateToInt32(*Value);
    }
    return ReadBlockInt(RandomChild, "Initial");
}

FMinePart ParseMinePart(const FBlock& Class, const FBlock& AmmoType)
{
    const FBlock* RandomOn = Class.FindChild("Random-on-timeout");
    const FBlock* RandomOff = Class.FindChild("Random-off-timeout");
    FMinePart Mine;
    // DamageAfter comes from the class's Ammo type block; every other timing comes from the class
    // itself.
    Mine.DamageAfter = ReadBlockInt(&AmmoType, "Damage-after");
    Mine.OnTimeout = TimeoutOf(Class, "On-timeout", RandomOn);
    Mine.OffTimeout = TimeoutOf(Class, "Off-timeout", RandomOff);
    Mine.RandomOnMin = ReadBlockInt(RandomOn, "Min");
    Mine.RandomOnMax = ReadBlockInt(RandomOn, "Max");
    Mine.RandomOffMin = ReadBlockInt(RandomOff, "Min");
    Mine.RandomOffMax = ReadBlockInt(RandomOff, "Max");
    Mine.bKeepBoxWhenInvisible = ReadBlockFlag(&Class, "Keep-bb-when-invisible") ? 1 : 0;
    return Mine;
}

FGeneratorPart ParseGeneratorPart(const FBlock& Generator)
{
    FGeneratorPart Part;
    Part.Product = ToLowerAscii(Generator.Get("Product"));
    Part.MaxBirths = ReadBlockInt(&Generator, "Max-births");
    Part.BirthDelay = ReadBlockInt(&Generator, "Birth-delay");
    Part.BirthDuration = ReadBlockInt(&Generator, "Birth-duration");
    Part.bStressable = ReadBlockFlag(&Generator, "Stressable") ? 1 : 0;
    Part.bActive = ReadBlockFlag(&Generator, "Active") ? 1 : 0;
    Part.bStablePopulation = ReadBlockFlag(&Generator, "Stable-population") ? 1 : 0;
    return Part;
}

// The later of two paths with the same Id wins.
std::optional<uint64_t> FindPatrolPath(const FLevel& Level, int32_t Id)
{
    std::optional<uint64_t> Found;
    for (uint64_t Index = 0; Index < Level.PatrolPaths.size(); ++Index)
    {
        if (Level.PatrolPaths[Index].Id == Id)
        {
            Found = Index;
        }
    }
    return Found;
}

// The route-end distance is 4 for spiders, 5 for walkers and 64 for every other kind.
int32_t PatrolArriveDistance(std::string_view Kind)
{
    if (Kind == "spider")
    {
        return 4;
    }
    return Kind == "walker" ? 5 : 64;
}

FPatrolState ParsePatrolState(const FLevel& Level, const FBlock& Patrol, std::string_view Kind)
{
    FPatrolState State;
    State.PathIndex = FindPatrolPath(Level, ReadBlockInt(&Patrol, "Path-ID"));
    State.bReverse = ReadBlockFlag(&Patrol, "Reverse") ? 1 : 0;
    State.bClosed = ReadBlockFlag(&Patrol, "Closed") ? 1 : 0;
    State.Follower.ScanDelay = ReadBlockInt(&Patrol, "Scan-delay");
    State.Follower.ArriveDistance = PatrolArriveDistance(Kind);
    return State;
}

FRandomMoveState ParseRandomMoveState(const FBlock& Random)
{
    FRandomMoveState State;
    State.Range = ReadBlockFloat(&Random, "Range");
    State.Follower.ScanDelay = ReadBlockInt(&Random, "Delay");
    return State;
}

FSeekerPart ParseSeekerPart(const FBlock& Seeker, bool bTracker, const FBlock* Guardian, FVector2 Position)
{
    FSeekerPart Part;
    Part.bTracker = bTracker ? 1 : 0;
    Part.VisionSector = DegreesToSector(ReadBlockFloat(&Seeker, "Vision-Angle"));
    Part.SensorRange = ReadBlockFloat(&Seeker, "Sensor-Range");
    Part.Follower.ScanDelay = ReadBlockInt(&Seeker, "Scan-Delay");
    Part.Follower.ArriveDistance = ReadBlockInt(&Seeker, "Min-distance");
    if (Guardian != nullptr)
    {
        Part.bGuardian = 1;
        Part.GuardianRange = ReadBlockFloat(Guardian, "Range");
        // A missing Location or a negative coordinate falls back to the object's own placement.
        // For example, Location "-1 200" gives Position.
        const auto Location = ParseFloatPair(Guardian->Get("Location"));
        Part.GuardianLocation = Location ? FVector2{Location->first, Location->second} : FVector2{-1.0f, -1.0f};
        if (Part.GuardianLocation.X < 0.0f || Part.GuardianLocation.Y < 0.0f)
        {
            Part.GuardianLocation = Position;
        }
    }
    return Part;
}

// Returns a part only for seeker or tracker target bits, so "player" (3) gets none. It also needs
// the matching Seeker or Tracker type block. A guardian range and location are added only when the
// guardian bit is set and a Guardian block exists.
std::optional<FSeekerPart> ParseSeekerIfAny(const FBlock& Class, EBehaviourFlags Behaviour, FVector2 Position)
{
    const uint32_t Target = TargetBits(Behaviour);
    if (Target != BehaviourSeeker && Target != BehaviourTracker)
    {
        return std::nullopt;
    }
    const bool bTracker = Target == BehaviourTracker;
    const FBlock* Seeker = Class.FindType(bTracker ? "Tracker" : "Seeker");
    if (Seeker == nullptr)
    {
        return std::nullopt;
    }
    const FBlock* Guardian = (Behaviour & BehaviourGuardian) != 0 ? Class.FindType("Guardian") : nullptr;
    return ParseSeekerPart(*Seeker, bTracker, Guardian, Position);
}

bool UsesTwoHeadingsPerDirection(std::string_view Kind)
{
    return Kind == "cop" || Kind == "burner" || Kind == "thing";
}

bool IsDriftDamped(std::string_view Kind)
{
    return Kind == "tank" || Kind == "walker" || Kind == "spider";
}

FMobilePart MakeMobilePart(const FLevel& Level, const FPlacedObject& Placed, std::string_view Kind,
                           EBehaviourFlags Behaviour, const FMotionState& Motion)
{
    const FBlock& Class = Placed.Class;
    // Only TurnTimeout prefers the level's class named by ClassName; every other field here reads
    // the placement's own class block.
    const FBlock* OwnClass = Level.FindClass(Placed.ClassName);
    FMobilePart Mobile;
    Mobile.Behaviour = Behaviour;
    Mobile.bCanTurnOnPlace = ReadBlockFlag(&Class, "Can-turn-on-place") ? 1 : 0;
    Mobile.TurnTimeout = ReadBlockInt(OwnClass != nullptr ? OwnClass : &Class, "Turn-timeout");
    Mobile.HeadingsPerDirection = UsesTwoHeadingsPerDirection(Kind) ? 2 : 1;
    Mobile.bTwoPieces = ReadBlockFlag(&Class, "Two-pieces") ? 1 : 0;
    // Tanks, walkers and spiders damp drift to 0.01; other kinds keep 1.
    Mobile.DriftDamping = IsDriftDamped(Kind) ? 0.01f : 1.0f;
    Mobile.bSpider = Kind == "spider" ? 1 : 0;
    // The upper piece starts at the body's heading, which MakeMobile set before this call.
    Mobile.TopHeading = Motion.Heading;
    Mobile.TopTargetHeading = Motion.TargetHeading;
    Mobile.TurretTurnTimeout = ReadBlockInt(&Class, "Turret-turn-timeout");
    Mobile.BankingLevel = ReadBlockInt(&Class, "Banking-level");

    const uint32_t Movement = MovementBits(Behaviour);
    // A sub-state is built only when its type block exists and the movement bits match. A Patrol
    // block on a random mover is ignored.
    if (const FBlock* Patrol = Class.FindType("Patrol"); Patrol != nullptr && Movement == BehaviourPatrol)
    {
        Mobile.Patrol = ParsePatrolState(Level, *Patrol, Kind);
    }
    if (const FBlock* Random = Class.FindType("Random"); Random != nullptr && Movement == BehaviourRandom)
    {
        Mobile.Random = ParseRandomMoveState(*Random);
    }
    Mobile.Seeker = ParseSeekerIfAny(Class, Behaviour, Motion.Position);
    return Mobile;
}

// Drive, direction and headings of a mobile object; false when its class
// cannot move it.
bool MakeMobile(const FLevel& Level, const FPlacedObject& Placed, std::string_view Kind, FObject& Object)
{
    // If either the behaviour or the motion properties fail to parse, BuildObject drops the whole
    // object.
    const auto Behaviour = ParseBehaviour(Placed.Behaviour);
    const auto Props = ParseMotionProperties(Placed.Class, Placed.ClassName, Placed.BoundingBoxSize, true);
    if (!Behaviour || !Props)
    {
        return false;
    }
    // Replaces the static properties that BuildObject set earlier.
    Object.Props = *Props;
    Object.Props.bLegged = Kind == "walker" || Kind == "spider" ? 1 : 0;
    Object.Props.bHeavy = IsDriftDamped(Kind) ? 1 : 0;
    Object.Props.bOverWater = ReadBlockFlag(&Placed.Class, "Over-water") ? 1 : 0;

    const int32_t HeadingsPerDirection = UsesTwoHeadingsPerDirection(Kind) ? 2 : 1;
    FMotionState& Motion = Object.Motion;
    Motion.Thrust = Object.Props.ThrustInitial;
    Motion.Direction = DirectionOf(Placed);
    // Example: a cop with Dir 5 gets heading 2*5+1 = 11; a tank with Dir 5 gets 6.
    Motion.Heading = HeadingsPerDirection * Motion.Direction + 1;
    Motion.TargetHeading = Motion.Heading;
    // This runs again after the heading is set from the direction, and before MakeMobilePart
    // copies the heading into TopHeading.
    ApplyMotionOverrides(Placed.Class, Motion);

    Object.Mobile = MakeMobilePart(Level, Placed, Kind, *Behaviour, Motion);
    return true;
}

void FillRecord(const FBlock& Class, FObject& Object)
{
    Object.Energy = ReadChildFloat(Class, "Energy", "Initial");
    Object.bIndestructible = ReadBlockFlag(&Class, "Indestructible") ? 1 : 0;
    Object.Shield = ReadChildFloat(Class, "Shield", "Initial");
    Object.ShieldMax = ReadChildFloat(Class, "Shield", "Max");
    Object.ShieldMin = ReadChildFloat(Class, "Shield", "Min");
    Object.Reward = ReadBlockFloat(&Class, "Reward");
    Object.bPlayerDirectFireOnly = ReadBlockFlag(&Class, "Player-direct-fire-only") ? 1 : 0;
    Object.bIgnoreSameClass = ReadBlockFlag(&Class, "Ignore-same-class-objects") ? 1 : 0;
    Object.bInvisible = ReadBlockFlag(&Class, "Invisible") ? 1 : 0;
    Object.bVisibleWhenFiring = ReadBlockFlag(&Class, "Visible-when-firing") ? 1 : 0;
    Object.bFinalObject = ReadBlockFlag(&Class, "Final-object") ? 1 : 0;
    Object.ShieldUpStep = ReadBlockFloat(&Class, "Shield-up-step");
    Object.Absorption = ParseAbsorptionTable(Class);
    Object.Explosions = ParseExplosions(Class);
}

// Player-only items never become runtime objects.
bool IsPlayerOnlyItem(std::string_view Kind, const FBlock& Class)
{
    const FBlock* Item = Class.FindType("Item");
    return Kind == "item" && Item != nullptr && ReadBlockFlag(Item, "Only-for-player");
}
} // namespace

// Words are separated by spaces and compared in lower case; repeated spaces give empty words,
// which are skipped. At most one base word is allowed, and it must come first. A seeker or tracker
// word needs a non-player base word before it and may appear once. Guardian needs a target word
// before it and may appear once. For example, "Patrol Seeker Guardian" gives 12|1|0x20 = 0x2D,
// while "seeker patrol" fails.
std::optional<EBehaviourFlags> ParseBehaviour(std::string_view Text)
{
    uint32_t Value = 0;
    bool bTargetWord = false;
    bool bGuardian = false;
    size_t Begin = 0;
    // Using <= lets the final word, which has no trailing space, be read. The loop ends once Begin
    // passes the end.
    while (Begin <= Text.size())
    {
        // find returns npos when no space is left; min clamps that to the end of the text.
        const size_t End = std::min(Text.find(' ', Begin), Text.size());
        const std::string Word = ToLowerAscii(Text.substr(Begin, End - Begin));
        Begin = End + 1;
        if (Word.empty())
        {
            continue;
        }
        if (const auto Base = BaseWordValue(Word))
        {
            if (Value != 0)
            {
                return std::nullopt;
            }
            Value = *Base;
        }
        else if (Word == "seeker" || Word == "tracker")
        {
            if (Value == 0 || Value == BehaviourPlayer || bTargetWord)
            {
                return std::nullopt;
            }
            Value |= Word == "seeker" ? BehaviourSeeker : BehaviourTracker;
            bTargetWord = true;
        }
        else if (Word == "guardian")
        {
            if (!bTargetWord || bGuardian)
            {
                return std::nullopt;
            }
            Value |= BehaviourGuardian;
            bGuardian = true;
        }
        else
        {
            return std::nullopt;
        }
    }
    return static_cast<EBehaviourFlags>(Value);
}

// One entry per Absorption type child, in order, with the class name in lower case.
std::vector<FAbsorption> ParseAbsorptionTable(const FBlock& ClassBlock)
{
    std::vector<FAbsorption> Table;
    for (const FBlock& Child : ClassBlock.Children)
    {
        if (Child.Keyword == "TYPE" && Child.Name == "Absorption")
        {
            Table.push_back({ToLowerAscii(Child.Get("Class-name")), ReadBlockFloat(&Child, "Coeff")});
        }
    }
    return Table;
}

std::optional<FObject> BuildObject(const FLevel& Level, uint64_t PlacedIndex)
{
    if (PlacedIndex >= Level.PlacedObjects.size())
    {
        return std::nullopt;
    }
    const FPlacedObject& Placed = Level.PlacedObjects[PlacedIndex];
    const FBlock& Class = Placed.Class;
    const std::string Kind = ToLowerAscii(Placed.SubType);
    // If the behaviour is malformed, only a kind in MobileKinds counts as mobile.
    const bool bMobile = IsMobile(Kind, ParseBehaviour(Placed.Behaviour));
    // A placement with no bounding box needs positive, destructible energy to be kept.
    if (Placed.BoundingBoxSize < 1 && !HasEnergy(Class))
    {
        return std::nullopt;
    }
    if ((!bMobile && !IsOneOf(Kind, StaticKinds)) || IsPlayerOnlyItem(Kind, Class))
    {
        return std::nullopt;
    }

    FObject Object;
    Object.PlacedIndex = PlacedIndex;
    // Every object starts with static properties; MakeMobile replaces them later for mobile
    // objects.
    Object.Props = StaticProperties(Class, Placed.BoundingBoxSize);
    FillRecord(Class, Object);
    // A mine part is built only for the "ammo" kind with an Ammo type block; its facing is kept in
    // Motion.Direction.
    if (const FBlock* AmmoType = Class.FindType("Ammo"); Kind == "ammo" && AmmoType != nullptr)
    {
        Object.Mine = ParseMinePart(Class, *AmmoType);
        Object.Motion.Direction = DirectionOf(Placed);
    }
    Object.Altitude = Placed.Altitude;
    // A plain Energy or Shield key on the class wins over the Initial of the child block that
    // FillRecord read.
    if (const auto Energy = ParseFloat(Class.Get("Energy")))
    {
        Object.Energy = *Energy;
    }
    if (const auto Shield = ParseFloat(Class.Get("Shield")))
    {
        Object.Shield = *Shield;
    }
    Object.Motion.Position = {Placed.X, Placed.Y};
    // PrevPosition starts equal to Position; WorldPosition is the ground-plane form of the
    // placement point.
    Object.Motion.PrevPosition = Object.Motion.Position;
    Object.Motion.WorldPosition = ScreenToWorld(Object.Motion.Position);
    ApplyMotionOverrides(Class, Object.Motion);

    if (bMobile && !MakeMobile(Level, Placed, Kind, Object))
    {
        return std::nullopt;
    }
    // bProductIsEnemy stays 0 here.
    if (const FBlock* Generator = Class.FindType("Generator"))
    {
        Object.Generator = ParseGeneratorPart(*Generator);
    }
    return Object;
}

// Skipped placements leave gaps, so an object's index in the vector can differ from its
// PlacedIndex.
std::vector<FObject> BuildAllObjects(const FLevel& Level)
{
    std::vector<FObject> Objects;
    Objects.reserve(Level.PlacedObjects.size());
    for (uint64_t Index = 0; Index < Level.PlacedObjects.size(); ++Index)
    {
        if (auto Object = BuildObject(Level, Index))
        {
            Objects.push_back(std::move(*Object));
        }
    }
    return Objects;
}
