#pragma once

// What a replayed recording hands the level step in one sub-step: the
// recorded input bits and where the recorded craft stood.

#include <cstdint>
#include <optional>

struct FMotionState;

struct FRecordedPose
{
    // Level pixels.
    float X = 0.0f;
    float Y = 0.0f;
    // 0..23; any other value leaves the direction alone.
    uint32_t Direction = 24;
};

struct FRecordedSubStep
{
    // 0x02 fire, 0x04/0x08 thrust, 0x10/0x20 turn, 0x40/0x80 strafe.
    uint32_t InputBits = 0;
    // The record applied last, when one has applied.
    std::optional<FRecordedPose> Pose;
    // The recording's end mark was reached: the level ends.
    bool bEnd = false;
};

inline constexpr uint32_t RecordedFireBit = 0x02;
inline constexpr uint32_t RecordedThrustBit = 0x04;

// Pins the craft to the recorded pose. A position that is not finite is
// never applied (it could not become a tile or a pixel), and the motion
// then keeps its own.
void ApplyRecordedPose(FMotionState& Motion, const FRecordedPose& Pose);
