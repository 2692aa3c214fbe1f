/*
 * Advances one body by one sub-step. The steps run in order: turn on a timer, propel by the
 * command, clamp the new screen position to the level, find the first contact with terrain,
 * objects or a player, then resolve it. The contact cases are tried in order: mine triggering, a
 * moving mine's impact, touch-and-destroy, impact damage, then a momentum exchange with an object
 * or a bounce off a wall. The two public StepMotion overloads differ only in searching a plain
 * span or a FBodyGrid. The grid overload re-buckets the mover afterwards.
 */
#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Motion/BodyGrid.h"
#include "Game/Physics/Motion.h"
#include "Game/Physics/MotionContacts.h"
#include "Game/State/ObjectTypes.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Text/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
float Rounded(double Value)
{
    return static_cast<float>(Value);
}

// Keeps the low 32 bits of the value as a two's-complement int32.
int32_t WrapToInt32(int64_t Value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Value)));
}

// One half-step on the heading ring 1..48, the short way round; at exactly
// half the ring it goes the wrap-around way. Held in 64 bits so that a
// heading read from a damaged saved level cannot overflow.
int32_t StepHeading(int32_t Heading, int32_t Target)
{
    const int64_t From = Heading;
    const int64_t To = Target;
    if (From < To)
    {
        // E.g. from 1 toward 30 the gap is 29, not under 24, so the step goes down and wraps from
        // 1 to 48.
        return WrapToInt32(To - From < 24 ? From + 1 : (From == 1 ? 48 : From - 1));
    }
    // E.g. from 46 toward 3 the gap is 43, so the step goes up the short way, to 47.
    return WrapToInt32(From - To < 24 ? From - 1 : (From == 48 ? 1 : From + 1));
}

// Spends the elapsed time on a countdown. Each time the countdown drops below 1 it is refilled by
// TurnTimeout, and one half-step of Heading toward TargetHeading is taken. When Heading meets its
// target while a turn is held, Direction moves one step and TargetHeading becomes 2*Direction+1.
// E.g. countdown 10, 35 ms elapsed, TurnTimeout 20: -25 becomes -5, then 15, which is two
// iterations unless the heading settles first.
void StepTurning(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                 uint32_t ElapsedMs)
{
    int64_t Countdown = static_cast<int64_t>(State.TurnCountdown) - ElapsedMs;
    if (Countdown < 1)
    {
        do
        {
            Countdown += Props.TurnTimeout;
            bool bSettled = false;
            if (State.Heading != State.TargetHeading)
            {
                State.Heading = StepHeading(State.Heading, State.TargetHeading);
                // Settling ends the loop early, and the countdown is stored as it stands, possibly
                // still negative.
                bSettled = State.Heading == State.TargetHeading && Command.Turn == 0;
            }
            // The direction step can follow in the same iteration as the half-step that reached
            // the target.
            if (Command.Turn != 0 && State.Heading == State.TargetHeading)
            {
                State.Direction = WrapDirection(Command.Turn == 1 ? State.Direction + 1 : State.Direction - 1);
                State.TargetHeading = 2 * State.Direction + 1;
            }
            if (bSettled)
            {
                break;
            }
        } while (Countdown < 0);
    }
    // The 64-bit countdown is clamped into int32 range before it is stored.
    State.TurnCountdown = static_cast<int32_t>(
        std::clamp<int64_t>(Countdown, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Screen positions stay inside the level so that no body leaves the terrain
// grid; a NaN position counts as below the edge.
float KeepInsideLevel(float Value, float Extent)
{
    if (!(Value >= 1.0f))
    {
        return 1.0f;
    }
    // A value at or past the extent goes to Extent-2. E.g. 640 in a level 640 wide becomes 638.
    if (Value >= Extent)
    {
        return Rounded(static_cast<double>(Extent) - 2.0);
    }
    return Value;
}

std::string_view PlacedClassName(const FLevel& Level, uint64_t PlacedIndex)
{
    // An out-of-range placed index yields an empty view instead of reading past the list.
    if (PlacedIndex >= Level.PlacedObjects.size())
    {
        return {};
    }
    return Level.PlacedObjects[PlacedIndex].ClassName;
}

bool IsSameClass(const FLevel& Level, const FObject& A, const FObject& B)
{
    return EqualsIgnoreCaseAscii(PlacedClassName(Level, A.PlacedIndex), PlacedClassName(Level, B.PlacedIndex));
}

// The first contact of the candidate position: terrain, then objects, then
// the player, each taken only when nearer than the one held.
struct FHeldContact
{
    // The contact point held so far; it stays empty until terrain, an object or the player is
    // touched.
    std::optional<FVector2> Point;
    // The object touched at Point; null for terrain or the player.
    FObject* Hit = nullptr;
};

// The objects a contact search looks at: every one of the span, or those a
// grid finds near the candidate position, in span order either way.
struct FContactBodies
{
    // Must be the grid's own span, since Near returns indices into it.
    std::span<FObject> Objects;
    // Null means every object of the span is searched.
    FBodyGrid* Grid = nullptr;
};

template <typename FVisit>
void ForEachBodyNear(const FContactBodies& Bodies, FVector2 Centre, float Radius, FVisit&& Visit)
{
    // Falls back to every body when there is no grid, or when Near returns none.
    if (Bodies.Grid != nullptr)
    {
        if (const auto Near = Bodies.Grid->Near(Centre, Radius))
        {
            for (const uint32_t Index : *Near)
            {
                Visit(Bodies.Objects[Index]);
            }
            return;
        }
    }
    for (FObject& Other : Bodies.Objects)
    {
        Visit(Other);
    }
}

FHeldContact FindFirstContact(const FMotionState& State, const FMotionProperties& Props, FVector2 Candidate,
                              const FTerrainCollision& Terrain, const FLevel& Level, const FContactBodies& Bodies,
                              FObject* Mover, FPlayerContact* Player)
{
    FHeldContact Held;
    const FCircle From{State.WorldPosition.X, State.WorldPosition.Y, Props.Radius};
    const FCircle To{Candidate.X, Candidate.Y, Props.Radius};
    // The terrain sweep from the current to the candidate circle is taken unconditionally, because
    // nothing is held yet.
    if (const auto Wall = FindTerrainContact(Terrain, From, To, Props.bOverWater))
    {
        Held.Point = Wall->Point;
    }
    // On a tie the contact met first stays: a later one must be strictly
    // nearer to the candidate position.
    const auto IsNearer = [&](FVector2 Point)
    { return !Held.Point || CurrentContactIsCloser(Point, *Held.Point, Candidate); };
    ForEachBodyNear(Bodies, Candidate, Props.Radius,
                    [&](FObject& Other)
                    {
                        // Skips the mover itself, inactive objects, and bodies without a positive
                        // radius; a NaN radius fails that test too.
                        if (&Other == Mover || Other.bInactive || !(Other.Props.Radius > 0.0f))
                        {
                            return;
                        }
                        // Movers that ignore their own class pass through objects whose placed
                        // class name matches, compared case-insensitively.
                        if (Mover != nullptr && Mover->bIgnoreSameClass && IsSameClass(Level, *Mover, Other))
                        {
                            return;
                        }
                        const auto Point =
                            BodyTouchPoint(Candidate, Props.Radius, Other.Motion.WorldPosition, Other.Props.Radius);
                        if (Point && IsNearer(*Point))
                        {
                            Held.Point = Point;
                            Held.Hit = &Other;
                        }
                    });
    if (Player != nullptr)
    {
        // bTouched is cleared on every search. It is set only when the player is nearer than every
        // earlier contact, and Hit is then cleared so that the caller sees a point with no object.
        Player->bTouched = 0;
        const auto Point = BodyTouchPoint(Candidate, Props.Radius, {Player->X, Player->Y}, Player->Radius);
        if (Point && IsNearer(*Point))
        {
            Held.Point = Point;
            Held.Hit = nullptr;
            Player->bTouched = 1;
        }
    }
    return Held;
}

void CountTouch(FMinePart& Mine, bool bByEnemy)
{
    if (bByEnemy)
    {
        ++Mine.EnemyTouches;
    }
    else
    {
        ++Mine.OtherTouches;
    }
}

void SpendObject(FObject& Object)
{
    // Being inactive makes every later contact search skip this object.
    Object.bInactive = 1;
    Object.bHit = 1;
    Object.Energy = 0.0f;
}

// A moving mine loses the strength of what it ran into: shield first, then
// energy, which does not fall below 0 by more than it already was.
void DrainMine(FObject& Mine, float Strength)
{
    if (!(Strength > 0.0f))
    {
        return;
    }
    // E.g. shield 3, energy 5, strength 10: the shield falls to 0, leaving 7. That is more than
    // the energy, so the energy becomes min(0,5) = 0. With energy -2 instead, it stays -2.
    if (Strength > Mine.Shield)
    {
        if (Mine.Shield > 0.0f)
        {
            Strength = Rounded(static_cast<double>(Strength) - Mine.Shield);
            Mine.Shield = 0.0f;
        }
    }
    else
    {
        Mine.Shield = Rounded(static_cast<double>(Mine.Shield) - Strength);
        Strength = 0.0f;
    }
    if (Strength > 0.0f)
    {
        Mine.Energy =
            Strength > Mine.Energy ? std::min(0.0f, Mine.Energy) : Rounded(static_cast<double>(Mine.Energy) - Strength);
    }
}

FVector2 Scaled(FVector2 Vector, float K)
{
    return {Rounded(static_cast<double>(Vector.X) * K), Rounded(static_cast<double>(Vector.Y) * K)};
}

// Momentum is InertiaSpeed times Weight. A contact with terrain costs only the mover a tenth of
// it. A contact with an object or the player gives half to the mover, half to the object and half
// to the player's damage, each gated by the direct-fire-only flags. E.g. speed 4, weight 5: 2
// against a wall, 10 each otherwise.
void ApplyImpactDamage(const FMotionState& State, const FMotionProperties& Props, FObject* Mover, FObject* Hit,
                       FPlayerContact* Player)
{
    const bool bPlayerTouched = Player != nullptr && Player->bTouched;
    const double Momentum = static_cast<double>(State.InertiaSpeed) * Props.Weight;
    if (Hit == nullptr && !bPlayerTouched)
    {
        if (Mover != nullptr && !Mover->bPlayerDirectFireOnly)
        {
            Mover->ApplyDamage(Rounded(Momentum * 0.1));
        }
        return;
    }
    const float Share = Rounded(Momentum * 0.5);
    // A direct-fire-only mover is still hurt when it touches the player.
    if (Mover != nullptr && (!Mover->bPlayerDirectFireOnly || bPlayerTouched))
    {
        Mover->ApplyDamage(Share);
    }
    // A direct-fire-only object is hurt only when the mover is not an object.
    if (Hit != nullptr && (!Hit->bPlayerDirectFireOnly || Mover == nullptr))
    {
        Hit->ApplyDamage(Share);
    }
    if (bPlayerTouched)
    {
        Player->Damage = Rounded(static_cast<double>(Player->Damage) + Share);
    }
}

FVector2 Negated(FVector2 Vector, float Elasticity)
{
    // Elasticity 1 skips the multiply so the exact values are kept.
    if (Elasticity == 1.0f)
    {
        return {-Vector.X, -Vector.Y};
    }
    return {Rounded(-static_cast<double>(Vector.X) * Elasticity), Rounded(-static_cast<double>(Vector.Y) * Elasticity)};
}

FVector2 Difference(FVector2 A, FVector2 B)
{
    return {Rounded(static_cast<double>(A.X) - B.X), Rounded(static_cast<double>(A.Y) - B.Y)};
}

// Resolves a contact with an object and always returns that object. Only the velocity components
// along the line through the contact take part.
FObject* RespondToObject(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                         FVector2 Contact, FVector2 Candidate, FObject& Hit)
{
    FVector2 Velocity = State.Inertia;
    // A body whose screen position has not changed since the last step uses its thrust along its
    // heading as its velocity.
    if (State.Position == State.PrevPosition && Command.Thrust != 0)
    {
        const FVector2 Ahead = RotatedDirectionVector(State.Direction, 0);
        Velocity = {Rounded(static_cast<double>(Ahead.X) * State.Thrust),
                    Rounded(static_cast<double>(Ahead.Y) * State.Thrust)};
    }
    // A body moving away from the object passes through to the candidate.
    if (IsMovingAway(Velocity, Difference(Contact, State.WorldPosition)))
    {
        State.WorldPosition = Candidate;
        return &Hit;
    }
    const FVector2 Normal = NormalComponent(Velocity, Difference(State.WorldPosition, Contact));

    // An object whose first friction factor is 0 acts as immovable, so only the mover's normal
    // velocity is reflected.
    if (Hit.Props.FrictionFactor[0] == 0.0f)
    {
        State.Inertia = Negated(Normal, Props.Elasticity);
        return &Hit;
    }
    // A still object contributes no normal velocity.
    const FVector2 OtherNormal =
        Hit.Motion.Inertia == FVector2{}
            ? FVector2{}
            : NormalComponent(Hit.Motion.Inertia, Difference(Hit.Motion.WorldPosition, Contact));
    // A mover whose first friction factor is 0 leaves its own inertia as set by the caller, and
    // reflects the object's own normal velocity back at it.
    if (Props.FrictionFactor[0] == 0.0f)
    {
        Hit.Motion.Inertia = Negated(OtherNormal, Hit.Props.Elasticity);
        Hit.Motion.bInertiaActive = 1;
        return &Hit;
    }
    // Both weights are taken at a tenth for the exchange; TotalWeight is filled in just below.
    FMomentumExchange Exchange{Rounded(static_cast<double>(Props.Weight) * 0.1),
                               Rounded(static_cast<double>(Hit.Props.Weight) * 0.1), 0.0, &Props, &Hit};
    Exchange.TotalWeight = static_cast<double>(Exchange.MoverWeight) + Exchange.OtherWeight;
    // Two weightless bodies have no momentum to share: the object stands firm
    // and the mover bounces off it.
    if (Exchange.TotalWeight == 0.0)
    {
        State.Inertia = Negated(Normal, Props.Elasticity);
        return &Hit;
    }
    ExchangeMomentum(Exchange, Normal.X, OtherNormal.X, State.Inertia.X, Hit.Motion.Inertia.X);
    ExchangeMomentum(Exchange, Normal.Y, OtherNormal.Y, State.Inertia.Y, Hit.Motion.Inertia.Y);
    Hit.Motion.bInertiaActive = 1;
    return &Hit;
}

FObject* StepMotionAmong(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                         uint32_t ElapsedMs, const FTerrainCollision& Terrain, const FLevel& Level,
                         const FContactBodies& Bodies, FObject* Mover, FPlayerContact* Player)
{
    State.Contact.reset();
    // Turning runs for a null or non-mobile mover, and only with a positive TurnTimeout, which
    // StepTurning's loop needs in order to end.
    if ((Mover == nullptr || !Mover->Mobile) && Props.TurnTimeout > 0)
    {
        StepTurning(State, Props, Command, ElapsedMs);
    }
    // ThrustTimer restarts at 1000 while thrusting forward; otherwise it counts down by the
    // elapsed time without going below 0.
    State.ThrustTimer = Command.Thrust == 1 ? 1000 : State.ThrustTimer - std::min(ElapsedMs, State.ThrustTimer);

    // With no command and no inertia the body rests: thrust eases toward 0 and no contact is
    // searched.
    if (Command.Thrust == 0 && Command.Strafe == 0.0f && State.Inertia == FVector2{})
    {
        State.PrevPosition = State.Position;
        State.Thrust = ThrustTowardZero(State.Thrust, Props.DecelerationStep);
        return nullptr;
    }

    // E.g. 14 ms gives K = 1 and 28 ms gives K = 0.5.
    const float K = Rounded(14.0 / ElapsedMs);
    const FVector2 Displacement = State.Propel(Props, Command, K);
    // With no displacement and a settled heading the body stops and its inertia is cleared.
    if (Displacement == FVector2{} && State.Heading == State.TargetHeading)
    {
        State.PrevPosition = State.Position;
        State.Inertia = {};
        return nullptr;
    }

    const FVector2 Start = State.WorldPosition;
    // PrevPosition holds the screen position from before the move, which the contact cases below
    // fall back to.
    State.PrevPosition = WorldToScreen(Start);
    FVector2 Screen = WorldToScreen({Rounded(static_cast<double>(Start.X) + Displacement.X),
                                     Rounded(static_cast<double>(Start.Y) + Displacement.Y)});
    Screen.X = KeepInsideLevel(Screen.X, static_cast<float>(Level.Width));
    Screen.Y = KeepInsideLevel(Screen.Y, static_cast<float>(Level.Height));
    State.Position = Screen;
    // The candidate is round-tripped through clamped screen coordinates, so it never lies outside
    // the level.
    const FVector2 Candidate = ScreenToWorld(Screen);
    // Inertia is provisionally the actual move; each outcome below may replace it.
    State.Inertia = Difference(Candidate, Start);

    const FHeldContact Held = FindFirstContact(State, Props, Candidate, Terrain, Level, Bodies, Mover, Player);
    if (!Held.Point)
    {
        // With no contact the body takes the candidate. Heavy bodies keep no inertia; others carry
        // the displacement scaled by K.
        State.Inertia = Props.bHeavy ? FVector2{} : Scaled(Displacement, K);
        State.WorldPosition = Candidate;
        return nullptr;
    }
    const FVector2 Contact = *Held.Point;
    FObject* Hit = Held.Hit;
    const bool bPlayerTouched = Player != nullptr && Player->bTouched;

    // A body that is not itself a mine sets off an untriggered mine it touches. The mine's touch
    // is counted by whether the mover is an enemy, the mine is spent and placed at the contact
    // point, and the mover's inertia is kicked along the mine's direction.
    if (Hit != nullptr && Hit->Mine && !Hit->Mine->bTriggered && !(Mover != nullptr && Mover->Mine))
    {
        Hit->Mine->bTriggered = 1;
        CountTouch(*Hit->Mine, Mover != nullptr && Mover->IsEnemy());
        SpendObject(*Hit);
        Hit->Motion.Position = WorldToScreen(Contact);
        KickAlong(State.Inertia, Hit->Motion.Direction, 40.0, Props.Weight);
        return Hit;
    }

    // An untriggered moving mine that reaches the player or terrain pushes a touched player 40
    // along its heading, then triggers and spends itself. One that reaches an object kicks the
    // object along the mine's direction and is drained by the object's shield plus energy. It is
    // then marked hit if its energy is gone, or else goes on to the candidate.
    if (Mover != nullptr && Mover->Mine && !Mover->Mine->bTriggered)
    {
        State.Position = WorldToScreen(Contact);
        if (Hit == nullptr)
        {
            if (bPlayerTouched)
            {
                const FVector2 Ahead = RotatedDirectionVector(State.Direction, 0);
                Player->Push = {Rounded(Ahead.X * 40.0), Rounded(Ahead.Y * 40.0)};
            }
            Mover->Mine->bTriggered = 1;
            CountTouch(*Mover->Mine, false);
            SpendObject(*Mover);
            return nullptr;
        }
        CountTouch(*Mover->Mine, Hit->IsEnemy());
        KickAlong(Hit->Motion.Inertia, State.Direction, 40.0, Hit->Props.Weight);
        DrainMine(*Mover, Rounded(static_cast<double>(Hit->Shield) + Hit->Energy));
        if (Mover->Energy <= 0.0f)
        {
            Mover->bHit = 1;
        }
        else
        {
            State.Inertia = Scaled(Displacement, K);
            State.WorldPosition = Candidate;
        }
        return Hit;
    }

    // Every remaining case first puts the screen position back where the step started.
    State.Position = State.PrevPosition;
    // A touch-and-destroy mover wipes out any destructible object it hits.
    if (Hit != nullptr && State.bTouchAndDestroy && !Hit->bIndestructible)
    {
        Hit->Energy = 0.0f;
        Hit->bHit = 1;
        return Hit;
    }
    // A touch-and-destroy player likewise wipes out a destructible mover.
    if (bPlayerTouched && Player->bTouchAndDestroy && Mover != nullptr && !Mover->bIndestructible)
    {
        Mover->Energy = 0.0f;
        Mover->bHit = 1;
        return nullptr;
    }

    // Damage and the reported contact point come only from a body that is moving by IsMoving's
    // measure; the response below happens either way.
    if (State.IsMoving(Props, Displacement))
    {
        ApplyImpactDamage(State, Props, Mover, Hit, Player);
        State.Contact = WorldToScreen(Contact);
    }

    if (Hit != nullptr)
    {
        return RespondToObject(State, Props, Command, Contact, Candidate, *Hit);
    }
    // A result of 2 means the body was moving away from the wall, so it is let through to the
    // candidate.
    if (State.BounceOffWall(Props, Command, Contact) == 2)
    {
        State.WorldPosition = Candidate;
    }
    return nullptr;
}
} // namespace

FObject* StepMotion(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                    uint32_t ElapsedMs, const FTerrainCollision& Terrain, const FLevel& Level,
                    std::span<FObject> Objects, FObject* Mover, FPlayerContact* Player)
{
    return StepMotionAmong(State, Props, Command, ElapsedMs, Terrain, Level, {Objects, nullptr}, Mover, Player);
}

FObject* StepMotion(FMotionState& State, const FMotionProperties& Props, const FControlCommand& Command,
                    uint32_t ElapsedMs, const FTerrainCollision& Terrain, const FLevel& Level, FBodyGrid& Bodies,
                    FObject* Mover, FPlayerContact* Player)
{
    FObject* Hit =
        StepMotionAmong(State, Props, Command, ElapsedMs, Terrain, Level, {Bodies.Objects(), &Bodies}, Mover, Player);
    if (Mover != nullptr)
    {
        // Re-bucketing after the step lets the next search in this pass see the mover's new
        // position; a mover outside the grid's span is ignored.
        Bodies.Update(*Mover);
    }
    return Hit;
}
