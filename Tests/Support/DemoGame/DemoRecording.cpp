#include "Support/DemoGame/DemoRecording.h"

#include "Core/Directions.h"
#include "Core/LittleEndian.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoLevels.h"

#include <array>
#include <bit>
#include <cmath>

namespace DemoGame
{
namespace
{
constexpr uint32_t FireBit = 0x2;
constexpr uint32_t ForwardBit = 0x4;
constexpr uint32_t FirstWeaponBit = 0x10000;
constexpr uint32_t EndBit = 0x8000;
constexpr uint32_t StepMs = 10;
constexpr float PixelsPerStep = 1.5f;
constexpr uint32_t FirstTime = 1000;

// The route in level pixels, from the player start.
constexpr std::array<FVector2, 6> Route{
    {{PlayerStartX, PlayerStartY}, {360, 96}, {560, 200}, {600, 330}, {420, 380}, {300, 300}}};
} // namespace

std::vector<FRecordedStep> DemoSteps()
{
    std::vector<FRecordedStep> Steps;
    uint32_t Time = FirstTime;
    // The first record picks weapon 1 while the craft still stands.
    Steps.push_back({Time, FirstWeaponBit, Route[0].X, Route[0].Y, 6});
    for (size_t Leg = 1; Leg < Route.size(); ++Leg)
    {
        const FVector2 From = Route[Leg - 1];
        const FVector2 To = Route[Leg];
        const float Length = std::hypot(To.X - From.X, To.Y - From.Y);
        const auto Count = static_cast<uint32_t>(std::ceil(Length / PixelsPerStep));
        const int Direction = FindDirection(ScreenToWorld({To.X - From.X, To.Y - From.Y}));
        for (uint32_t Step = 1; Step <= Count; ++Step)
        {
            Time += StepMs;
            const float Along = static_cast<float>(Step) / static_cast<float>(Count);
            // A burst of fire every second, held for a fifth of it.
            const uint32_t Fire = (Time / 200) % 5 == 0 ? FireBit : 0;
            Steps.push_back({Time, ForwardBit | Fire, From.X + (To.X - From.X) * Along,
                             From.Y + (To.Y - From.Y) * Along, Direction});
        }
    }
    const FRecordedStep Last = Steps.back();
    Steps.push_back({Last.Time + 500, EndBit, Last.X, Last.Y, Last.Direction});
    return Steps;
}

std::vector<uint8_t> WriteDemoRecording(const std::vector<FRecordedStep>& Steps)
{
    std::vector<uint8_t> Bytes;
    AppendU32(Bytes, static_cast<uint32_t>(Steps.size()));
    for (const FRecordedStep& Step : Steps)
    {
        AppendU32(Bytes, Step.Time);
        AppendU32(Bytes, Step.Input);
        AppendU32(Bytes, std::bit_cast<uint32_t>(Step.X));
        AppendU32(Bytes, std::bit_cast<uint32_t>(Step.Y));
        AppendU32(Bytes, static_cast<uint32_t>(Step.Direction));
    }
    return Bytes;
}

void AddDemoRecording(FEntrySet& Entries)
{
    Entries.Add(DemoRecordingEntry, WriteDemoRecording(DemoSteps()));
}
} // namespace DemoGame
