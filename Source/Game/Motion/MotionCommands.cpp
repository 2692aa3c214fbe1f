/*
 * Turns held steering keys, with the active surprise effects, or a recorded flag word into the
 * thrust, turn and strafe of one FControlCommand. In both mappings thrust 1 is forward and 2
 * reverse, turn 1 is left and 2 right, and strafe is -2 for left and +2 for right.
 */
#include "Game/Motion/MotionCommands.h"

#include "Game/State/PlayerState.h"

#include <utility>

namespace
{
// The extasy malus drives the craft forward whatever is held.
constexpr uint32_t SurpriseExtasy = 6;
} // namespace

FControlCommand MapInputToCommand(const FSteeringKeys& Keys, const FSurpriseState& Surprise, bool bBlocked)
{
    FControlCommand Command;
    // A blocked craft or blocked motor gets the command exactly as default-constructed, so no key
    // has any effect.
    if (bBlocked || Surprise.bBlockedMotor)
    {
        return Command;
    }
    FSteeringKeys Held = Keys;
    if (Surprise.bReversedCommands)
    {
        // Reversed commands swap the sides before any mapping, so left keys act as right ones.
        std::swap(Held.bTurnLeft, Held.bTurnRight);
        std::swap(Held.bStrafeLeft, Held.bStrafeRight);
    }
    const bool bExtasy = Surprise.CurrentType == SurpriseExtasy;
    // Reverse together with forward gives forward thrust; under the extasy malus reverse is
    // ignored and thrust is always forward.
    if (Held.bReverse && !bExtasy)
    {
        Command.Thrust = Held.bForward ? 1 : 2;
    }
    else
    {
        Command.Thrust = Held.bForward || bExtasy ? 1 : 0;
    }
    Command.Turn = Held.bTurnLeft ? 1 : (Held.bTurnRight ? 2 : 0);
    if (Held.bStrafeLeft)
    {
        Command.Strafe = -2.0f;
    }
    // When both strafe keys are held, the right one is checked last and wins.
    if (Held.bStrafeRight)
    {
        Command.Strafe = 2.0f;
    }
    return Command;
}

bool IsThrustHeld(const FSteeringKeys& Keys, const FSurpriseState& Surprise, bool bBlocked)
{
    return !bBlocked && (Keys.bForward || Surprise.CurrentType == SurpriseExtasy);
}

FControlCommand DecodeCommandFlags(uint32_t Flags)
{
    FControlCommand Command;
    Command.Thrust = (Flags & 0x04) != 0 ? 1 : ((Flags & 0x08) != 0 ? 2 : 0);
    Command.Turn = (Flags & 0x10) != 0 ? 1 : ((Flags & 0x20) != 0 ? 2 : 0);
    Command.Strafe = (Flags & 0x80) != 0 ? 2.0f : ((Flags & 0x40) != 0 ? -2.0f : 0.0f);
    // In a recorded command a strafe cancels any turn.
    if (Command.Strafe != 0.0f)
    {
        Command.Turn = 0;
    }
    return Command;
}
