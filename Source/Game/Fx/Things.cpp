/*
 * Creates and steps things, the items spawned by CREATE entries. SpawnThing walks CREATE specs
 * alongside their timers. For each timer that is armed and due at the given age, it rearms or
 * disarms the timer and builds a thing at the given point plus the spec's offset. A thing gets its
 * own motion only when its class has a prototype and the spec asks for a random direction or a set
 * speed. StepThing ages a thing, lets a moving thing create further things into the pass's
 * new-things list, propels it, and reports its end when its life time runs out or it leaves the
 * level.
 */
#include "Game/Fx/Fx.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/BlockText/BlockText.h"

namespace
{
// Things that keep creating things could otherwise grow without end.
constexpr size_t MaxLiveThings = 4096;

// Wraps instead of overflowing, as the timers always did.
int32_t AddWrapping(int32_t A, int32_t B)
{
    // The sum is taken in unsigned arithmetic, so INT32_MAX plus 1 becomes INT32_MIN instead of
    // overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B));
}

// Returns nothing when the motion properties cannot be parsed, which leaves the thing without
// motion. A set speed also becomes the speed limit; otherwise the class's initial thrust is used.
// The direction is 0 unless random, in which case it is drawn from 24 values.
std::optional<FThingMotion> MakeThingMotion(FWorld& WorldState, const FPlacedObject& Prototype, const FCreateSpec& Spec,
                                            const FThing& Thing)
{
    const int32_t Direction = Spec.bRandomDir ? WorldState.ShakeRandom.Draw(24) : 0;
    auto Props = ParseMotionProperties(Prototype.Class, Thing.Class, 0, false);
    if (!Props)
    {
        return std::nullopt;
    }
    FThingMotion Motion;
    Motion.Properties = *Props;
    float Speed = Props->ThrustInitial;
    if (Spec.bSetSpeed)
    {
        Speed = Spec.Speed;
        Motion.Properties.SpeedMax = Spec.Speed;
    }
    FMotionState& State = Motion.State;
    State.Position = {Thing.X, Thing.Y};
    State.PrevPosition = State.Position;
    State.WorldPosition = ScreenToWorld(State.Position);
    const FVector2 Unit = RotatedDirectionVector(Direction, 0);
    State.Inertia = {MulF(Unit.X, Speed), MulF(Unit.Y, Speed)};
    State.Thrust = Speed;
    State.Direction = Direction;
    State.Heading = 1;
    State.TargetHeading = 1;
    // The prototype's own CREATE entries let a moving thing spawn further things as it ages.
    for (const FBlock& Child : Prototype.Class.Children)
    {
        if (Child.Keyword == "CREATE")
        {
            Motion.Creates.push_back(ParseCreateSpec(Child));
        }
    }
    Motion.CreateTimers = MakeCreateTimers(Motion.Creates);
    return Motion;
}

FThing MakeThing(FWorld& WorldState, const FLevel& Level, const FCreateSpec& Spec, float X, float Y, float Altitude)
{
    FThing Thing;
    Thing.Class = Spec.Name;
    Thing.X = AddF(X, Spec.OffsetX);
    Thing.Y = AddF(Y, Spec.OffsetY);
    Thing.Altitude = Altitude;
    // Life-Time is read from the class block of the spec's name; StepThing ends the thing once its
    // age reaches this value.
    Thing.LifeTime = ReadBlockInt(Level.FindClass(Spec.Name), "Life-Time");
    const auto Prototype = Level.Prototypes.find(Spec.Name);
    if (Prototype != Level.Prototypes.end() && (Spec.bRandomDir || Spec.bSetSpeed))
    {
        Thing.Motion = MakeThingMotion(WorldState, Prototype->second, Spec, Thing);
    }
    return Thing;
}
} // namespace

// Specs and timers are paired by index, and only the shorter length is walked. Ages compare
// unsigned, so a wrapped negative age counts as very late. A repeating spec moves its due age
// forward by one repeat per firing, so after a long gap it fires once per call until it catches
// up. For example, with due 100 and repeat 50, age 220 fires now and fires again at the next call.
void SpawnThing(FWorld& WorldState, const FLevel& Level, const std::vector<FCreateSpec>& Specs,
                std::vector<FCreateTimer>& Timers, int32_t Age, float X, float Y, float Altitude,
                std::vector<FThing>& Out)
{
    const size_t Count = std::min(Specs.size(), Timers.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        FCreateTimer& Timer = Timers[Index];
        if (!Timer.bArmed || static_cast<uint32_t>(Age) < static_cast<uint32_t>(Timer.DueAge))
        {
            continue;
        }
        const FCreateSpec& Spec = Specs[Index];
        if (Spec.RepeatTimeout != 0)
        {
            Timer.DueAge = AddWrapping(Timer.DueAge, Spec.RepeatTimeout);
        }
        else
        {
            Timer.bArmed = false;
        }
        // Timers advance even when the live-thing cap drops the thing, so a capped creation is
        // skipped, not deferred.
        if (WorldState.Things.size() + Out.size() >= MaxLiveThings)
        {
            continue;
        }
        Out.push_back(MakeThing(WorldState, Level, Spec, X, Y, Altitude));
    }
}

bool StepThing(FThing& Thing, FPassContext& Context)
{
    // Ageing comes first, so a thing with Life-Time 0 ends on its first step, and a thing without
    // motion only ages.
    Thing.Age = AddWrapping(Thing.Age, Context.ElapsedMs);
    if (static_cast<uint32_t>(Thing.Age) >= static_cast<uint32_t>(Thing.LifeTime))
    {
        return true;
    }
    if (!Thing.Motion)
    {
        return false;
    }
    FThingMotion& Motion = *Thing.Motion;
    // Children go to Context.NewThings, unlike attached FX, which append to World.Things directly.
    SpawnThing(Context.World, Context.Level, Motion.Creates, Motion.CreateTimers, Thing.Age, Thing.X, Thing.Y,
               Thing.Altitude, Context.NewThings);
    FMotionState& State = Motion.State;
    // Propelled with an empty control command. The displacement moves the world position, the
    // screen position follows by conversion, and the inertia is rescaled by TimeFactor.
    const FVector2 Displacement = State.Propel(Motion.Properties, FControlCommand{}, Context.TimeFactor);
    State.PrevPosition = State.Position;
    State.WorldPosition = {AddF(State.WorldPosition.X, Displacement.X), AddF(State.WorldPosition.Y, Displacement.Y)};
    State.Position = WorldToScreen(State.WorldPosition);
    State.Inertia = {MulF(Displacement.X, Context.TimeFactor), MulF(Displacement.Y, Context.TimeFactor)};
    Thing.X = State.Position.X;
    Thing.Y = State.Position.Y;
    // Leaving the level also ends the thing, including X or Y below 1.
    return Thing.X < 1.0f || Thing.X >= static_cast<float>(Context.Level.Width) || Thing.Y < 1.0f ||
           Thing.Y >= static_cast<float>(Context.Level.Height);
}
