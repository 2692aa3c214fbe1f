/*
 * Keeps one listener position and measures every source against it by the largest per-axis
 * difference. Volume falls linearly between 400 and 800 units, and low-pass grows over the same
 * band. Pan comes from the X offset. MakeSoundSource turns a class's channel-range and priority
 * texts into a channel mask and a priority clamped to 0..255.
 */
#include "Sound/Positional/SoundSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace
{
struct FListener
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// File-local and shared by every FSoundSource; only SetListenerPosition changes it.
FListener gListener;

// Full volume up to this distance, silence from twice it.
constexpr float NearDistance = 400.0f;
constexpr float FarDistance = 800.0f;

void SkipBlanks(std::string_view& Text)
{
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
    {
        Text.remove_prefix(1);
    }
}

// A leading decimal integer as scanf's %d reads it (blanks, sign, digits);
// saturates far beyond any value the callers keep.
std::optional<int64_t> ReadInteger(std::string_view& Text)
{
    SkipBlanks(Text);
    bool bNegative = false;
    if (!Text.empty() && (Text.front() == '-' || Text.front() == '+'))
    {
        bNegative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    if (Text.empty() || !std::isdigit(static_cast<unsigned char>(Text.front())))
    {
        return std::nullopt;
    }
    int64_t Value = 0;
    while (!Text.empty() && std::isdigit(static_cast<unsigned char>(Text.front())))
    {
        // The cap keeps a long run of digits from overflowing int64. Callers clamp the value to
        // small ranges afterwards anyway.
        Value = std::min<int64_t>(Value * 10 + (Text.front() - '0'), int64_t{1} << 40);
        Text.remove_prefix(1);
    }
    return bNegative ? -Value : Value;
}

uint32_t ReadChannelMask(std::string_view Text)
{
    const std::optional<int64_t> First = ReadInteger(Text);
    SkipBlanks(Text);
    // The first integer must be followed by a comma: "3,5" parses, while "3 5" or "3" gives mask
    // 0.
    if (!First || Text.empty() || Text.front() != ',')
    {
        return 0;
    }
    Text.remove_prefix(1);
    const std::optional<int64_t> Second = ReadInteger(Text);
    if (!Second)
    {
        return 0;
    }
    // The ends are ordered and clamped to channels 1..16. For example, "9,6" covers channels 6..9,
    // which is bits 5..8 = 0x1E0, and "0,20" gives 0xFFFF.
    const int64_t Low = std::clamp<int64_t>(std::min(*First, *Second), 1, 16);
    const int64_t High = std::clamp<int64_t>(std::max(*First, *Second), 1, 16);
    uint32_t Mask = 0;
    for (int64_t Channel = Low; Channel <= High; ++Channel)
    {
        Mask |= 1u << (Channel - 1);
    }
    return Mask;
}
} // namespace

void SetListenerPosition(float X, float Y, float Z)
{
    gListener = FListener{X, Y, Z};
}

FSoundSource MakeSoundSource(float X, float Y, float Z, std::string_view ChannelRange, std::string_view Priority)
{
    // A missing or unreadable priority counts as 0; values are clamped to 0..255.
    const int64_t PriorityValue = ReadInteger(Priority).value_or(0);
    return FSoundSource{X, Y, Z, ReadChannelMask(ChannelRange),
                        static_cast<uint32_t>(std::clamp<int64_t>(PriorityValue, 0, 255))};
}

float FSoundSource::DistanceToListener() const
{
    // Chebyshev distance: a source 300 units off on X and 500 on Z is at 500.
    return std::max({std::fabs(gListener.X - X), std::fabs(gListener.Y - Y), std::fabs(gListener.Z - Z)});
}

int32_t FSoundSource::VolumeAt(int32_t BaseVolume) const
{
    const float Distance = DistanceToListener();
    if (Distance <= NearDistance)
    {
        return BaseVolume;
    }
    if (Distance >= FarDistance)
    {
        return 0;
    }
    // A linear fall from BaseVolume at 400 to 0 at 800: at 600 it gives half the base volume.
    return static_cast<int32_t>((FarDistance - Distance) * static_cast<float>(BaseVolume) / NearDistance);
}

int32_t FSoundSource::PanAt() const
{
    const float Dx = X - gListener.X;
    const float Dy = Y - gListener.Y;
    const float Dz = Z - gListener.Z;
    // The 160-px floor under the root keeps a source beside the listener from
    // being panned hard to one side.
    const float Spread = std::sqrt(Dx * Dx + Dy * Dy + Dz * Dz + 25600.0f);
    // Positive when the source's X is larger than the listener's. Magnitude stays below 0.8 ×
    // 32767 ≈ 26213. For Dx 160 with the other offsets 0, Spread is about 226 and the pan about
    // 18536.
    return static_cast<int32_t>(Dx / Spread * 0.8f * 32767.0f);
}

float FSoundSource::LowPassAt() const
{
    // 0 up to 400, 1 from 800, and 0.5 at 600.
    return std::clamp((DistanceToListener() - NearDistance) / NearDistance, 0.0f, 1.0f);
}
