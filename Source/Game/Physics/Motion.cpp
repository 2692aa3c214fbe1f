/*
 * Reads a body's motion properties from its class block, builds its starting state, and advances
 * that state by one sub-step through Propel. ParseMotionProperties fills an FMotionProperties from
 * required keys of the class and of its Thrust and Weight children. MakeMotionState places the
 * body, derives its heading from the placed direction, and then lets ApplyMotionOverrides restore
 * saved inertia, thrust and headings. Propel reads those properties on each call, updates Thrust,
 * InertiaSpeed and bInertiaActive, and returns the ground-plane displacement; it does not write
 * Inertia.
 */
#include "Game/Physics/Motion.h"

#include "Core/Directions.h"
#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Values/ValueParsers.h"

#include <cmath>
#include <fmt/format.h>

namespace
{
// The motion math is done in double and stored back through this, so each intermediate value is
// rounded to float.
float Rounded(double Value)
{
    return static_cast<float>(Value);
}

// A negative strafe is raised to ThrustMin, a positive one lowered to ThrustMax.
float LimitStrafe(float Strafe, const FMotionProperties& Props)
{
    if (Strafe < 0.0f && Strafe < Props.ThrustMin)
    {
        return Props.ThrustMin;
    }
    if (Strafe > 0.0f && Strafe > Props.ThrustMax)
    {
        return Props.ThrustMax;
    }
    return Strafe;
}

// True only for a nonzero velocity whose magnitude is strictly above the threshold, so a velocity
// equal to the threshold is dropped.
bool AboveThreshold(float Velocity, double Threshold)
{
    return Velocity != 0.0f && std::fabs(static_cast<double>(Velocity)) > Threshold;
}
} // namespace

// Moves Thrust one Step toward 0 and snaps to 0 once it is within a step: with Step 0.5, 2 becomes
// 1.5, while 0.3 and -0.4 both become 0.
float ThrustTowardZero(float Thrust, float Step)
{
    if (Thrust > Step)
    {
        return Rounded(static_cast<double>(Thrust) - Step);
    }
    if (Thrust < -Step)
    {
        return Rounded(static_cast<double>(Thrust) + Step);
    }
    return 0.0f;
}

FVector2 FMotionState::Propel(const FMotionProperties& Props, const FControlCommand& Command, float K)
{
    const float Strafe = LimitStrafe(Command.Strafe, Props);
    // Recorded on entry; the flag is cleared at the end only if it was set here and the resulting
    // speed is below 1.
    const bool bWasInertiaActive = bInertiaActive != 0;

    FVector2 Velocity;
    float CarriedSpeed = 0.0f;
    // Velocity starts from the carried inertia when a collision set the flag or the class uses
    // inertia. With bUseInertia the inertia is also scaled by Grip, so (4, -2) with Grip 0.5 gives
    // (2, -1). With neither, CarriedSpeed stays 0.
    if (bInertiaActive)
    {
        Velocity = Inertia;
        CarriedSpeed = InertiaSpeed;
    }
    if (Props.bUseInertia)
    {
        Velocity = Inertia;
        if (Props.Grip != 1.0f)
        {
            Velocity = {Rounded(static_cast<double>(Inertia.X) * Props.Grip),
                        Rounded(static_cast<double>(Inertia.Y) * Props.Grip)};
        }
        CarriedSpeed = InertiaSpeed;
    }

    bool bThrusting = false;
    // Forward adds AccelerationStep and clamps to ThrustMax: 4.5 plus a step of 1 with a max of 5
    // gives 5.5, clamped to 5. Reverse subtracts three DecelerationSteps and clamps to ThrustMin.
    // With no command, thrust eases toward 0 and the body does not count as thrusting.
    if (Command.Thrust == 1)
    {
        if (Thrust < Props.ThrustMax)
        {
            Thrust = Rounded(static_cast<double>(Thrust) + Props.AccelerationStep);
        }
        Thrust = std::min(Thrust, Props.ThrustMax);
        bThrusting = true;
    }
    else if (Command.Thrust == 2)
    {
        if (Thrust > Props.ThrustMin)
        {
            Thrust = Rounded(static_cast<double>(Thrust) - 3.0 * Props.DecelerationStep);
        }
        Thrust = std::max(Thrust, Props.ThrustMin);
        bThrusting = true;
    }
    else
    {
        Thrust = ThrustTowardZero(Thrust, Props.DecelerationStep);
    }

    // Thrust adds velocity only while the carried speed is below a tenth of SpeedMax: with
    // SpeedMax 80 it pushes until InertiaSpeed reaches 8, and with SpeedMax 0 it never pushes.
    const double SpeedCap = static_cast<double>(Props.SpeedMax) * 0.1;
    // A weightless body that is not legged cannot be driven: dividing by its
    // weight would fill the velocity with infinities.
    const float Mass = Props.bLegged ? 1.0f : Props.Weight;
    if (bThrusting && CarriedSpeed < SpeedCap && Thrust != 0.0f && Mass != 0.0f)
    {
        // Thrust is applied along the facing direction and divided by the mass, so a heavier body
        // gains less per step.
        const FVector2 Ahead = RotatedDirectionVector(Direction, 0);
        Velocity.X = Rounded(Velocity.X + static_cast<double>(Ahead.X) * Thrust / Mass);
        Velocity.Y = Rounded(Velocity.Y + static_cast<double>(Ahead.Y) * Thrust / Mass);
    }
    // The limited strafe is added along the offset-18 direction vector and is not divided by the
    // mass.
    if (Strafe != 0.0f)
    {
        const FVector2 Side = RotatedDirectionVector(Direction, 18);
        Velocity.X = Rounded(Velocity.X + static_cast<double>(Side.X) * Strafe);
        Velocity.Y = Rounded(Velocity.Y + static_cast<double>(Side.Y) * Strafe);
    }

    // The external push is added before the per-axis friction factor, so a factor of 0 on an axis
    // cancels the push there too.
    FVector2 Friction{Rounded((static_cast<double>(Command.Push.X) + Velocity.X) * Props.FrictionFactor[0]),
                      Rounded((static_cast<double>(Command.Push.Y) + Velocity.Y) * Props.FrictionFactor[1])};
    double ThresholdX = Props.FrictionThreshold[0];
    double ThresholdY = Props.FrictionThreshold[1];
    // K = 14 / elapsed ms, so a 7-ms sub-step gives K = 2 and halves both thresholds.
    if (K != 1.0f)
    {
        ThresholdX /= K;
        ThresholdY /= K;
    }

    float Speed = 0.0f;
    // If either axis clears its threshold, the whole vector is kept and its length becomes
    // InertiaSpeed. Otherwise both axes are zeroed and InertiaSpeed becomes 0.
    if (AboveThreshold(Friction.X, ThresholdX) || AboveThreshold(Friction.Y, ThresholdY))
    {
        Speed = Rounded(
            std::sqrt(static_cast<double>(Friction.X) * Friction.X + static_cast<double>(Friction.Y) * Friction.Y));
    }
    else
    {
        Friction = {};
    }
    InertiaSpeed = Speed;
    if (bWasInertiaActive && Speed < 1.0f)
    {
        bInertiaActive = 0;
    }

    // The per-frame velocity is scaled to the sub-step: K = 2 turns (4, 0) into (2, 0).
    if (K == 1.0f)
    {
        return Friction;
    }
    return {Rounded(Friction.X / static_cast<double>(K)), Rounded(Friction.Y / static_cast<double>(K))};
}

// An absent or unparsable key gives an error that names the class and the key.
std::expected<float, std::string> ReadRequiredFloat(std::string_view ClassName, const FBlock& Block,
                                                    std::string_view Key)
{
    if (const auto Value = ParseFloat(Block.Get(Key)))
    {
        return *Value;
    }
    return std::unexpected(fmt::format("{}: missing or invalid {}", ClassName, Key));
}

std::expected<FMotionProperties, std::string> ParseMotionProperties(const FBlock& ClassBlock,
                                                                    std::string_view ClassName, int32_t Radius,
                                                                    bool bWeightRequired)
{
    // The child blocks and both friction pairs are checked first, so the key table below can
    // dereference its blocks.
    const FBlock* ThrustBlock = ClassBlock.FindChild("Thrust");
    const FBlock* WeightBlock = ClassBlock.FindChild("Weight");
    const auto FrictionFactor = ParseFloatPair(ClassBlock.Get("Friction-factor"));
    const auto FrictionThreshold = ParseFloatPair(ClassBlock.Get("Friction-threshold"));
    if (ThrustBlock == nullptr || WeightBlock == nullptr || !FrictionFactor || !FrictionThreshold)
    {
        return std::unexpected(fmt::format("{}: missing Thrust, Weight or friction properties", ClassName));
    }

    struct FRequiredKey
    {
        const FBlock* Block;
        std::string_view Key;
        float* Field;
    };
    FMotionProperties Props;
    float TurnTimeout = 0.0f;
    float UseInertia = 0.0f;
    // Each row gives the block, the key and the field to fill. The loop returns the first bad
    // key's error. Turn-timeout and Use-inertia go into float locals and are converted afterwards.
    const FRequiredKey Keys[] = {
        {ThrustBlock, "Initial", &Props.ThrustInitial},
        {ThrustBlock, "Min", &Props.ThrustMin},
        {ThrustBlock, "Max", &Props.ThrustMax},
        {WeightBlock, "Initial", &Props.Weight},
        {&ClassBlock, "Acceleration-step", &Props.AccelerationStep},
        {&ClassBlock, "Decceleration-step", &Props.DecelerationStep},
        {&ClassBlock, "Speed-max", &Props.SpeedMax},
        {&ClassBlock, "Elasticity", &Props.Elasticity},
        {&ClassBlock, "Grip", &Props.Grip},
        {&ClassBlock, "Turn-timeout", &TurnTimeout},
        {&ClassBlock, "Use-inertia", &UseInertia},
    };
    for (const FRequiredKey& Required : Keys)
    {
        const auto Value = ReadRequiredFloat(ClassName, *Required.Block, Required.Key);
        if (!Value)
        {
            return std::unexpected(Value.error());
        }
        *Required.Field = *Value;
    }
    // Zero weight is rejected only when the caller requires a weight; otherwise Propel skips
    // thrust for such a body unless it is legged.
    if (Props.Weight == 0.0f && bWeightRequired)
    {
        return std::unexpected(fmt::format("{}: zero Weight", ClassName));
    }

    Props.FrictionFactor = {FrictionFactor->first, FrictionFactor->second};
    Props.FrictionThreshold = {FrictionThreshold->first, FrictionThreshold->second};
    // The timeout is truncated to whole milliseconds and any nonzero Use-inertia becomes 1.
    // bLegged, bHeavy and bOverWater keep their default 0 here.
    Props.TurnTimeout = TruncateToInt32(TurnTimeout);
    Props.bUseInertia = UseInertia != 0.0f ? 1 : 0;
    Props.Radius = Radius != 0 ? static_cast<float>(Radius) : 20.0f;
    return Props;
}

std::expected<FMotionProperties, std::string> ParsePlacedMotionProperties(const FPlacedObject& Placed)
{
    return ParseMotionProperties(Placed.Class, Placed.ClassName, Placed.BoundingBoxSize, true);
}

// Each key overrides only when it is present and parses. Inter-frame applies only when both
// headings are nonzero.
void ApplyMotionOverrides(const FBlock& Block, FMotionState& State)
{
    if (const auto Inertia = ParseFloatPair(Block.Get("Inertia")))
    {
        State.Inertia = {Inertia->first, Inertia->second};
    }
    if (const auto Thrust = ParseFloat(Block.Get("Thrust")))
    {
        State.Thrust = *Thrust;
    }
    const auto Headings = ParseFloatPair(Block.Get("Inter-frame"));
    if (Headings && Headings->first != 0.0f && Headings->second != 0.0f)
    {
        State.Heading = TruncateToInt32(Headings->first);
        State.TargetHeading = TruncateToInt32(Headings->second);
    }
}

FMotionState MakeMotionState(const FPlacedObject& Placed, float InitialThrust)
{
    FMotionState State;
    State.Position = {Placed.X, Placed.Y};
    State.PrevPosition = State.Position;
    State.WorldPosition = ScreenToWorld(State.Position);
    State.Thrust = InitialThrust;
    // A direction outside 0..23 falls back to 0. The settled heading is the odd half-step 2 *
    // Direction + 1, so direction 5 gives heading 11.
    State.Direction = Placed.Dir >= 0 && Placed.Dir <= 23 ? Placed.Dir : 0;
    State.Heading = 2 * State.Direction + 1;
    State.TargetHeading = State.Heading;
    // Overrides run last, so a saved body's inertia, thrust and headings replace the values set
    // above.
    ApplyMotionOverrides(Placed.Class, State);
    return State;
}

FMotionState MakeMotionState(const FPlacedObject& Placed, const FMotionProperties& Props)
{
    return MakeMotionState(Placed, Props.ThrustInitial);
}
