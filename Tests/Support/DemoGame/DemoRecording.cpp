#include "Support/DemoGame/DemoRecording.h"

#include "Core/Directions.h"
#include "Core/LittleEndian.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoLevels.h"
#include "Support/TempFolder.h"
#include "Verify/Checks/DemoReplayCheck.h"

#include <array>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace DemoGame
{
namespace
{
constexpr uint32_t FireBit = 0x2;
constexpr uint32_t ForwardBit = 0x4;
constexpr uint32_t FirstWeaponBit = 0x10000;
constexpr uint32_t SecondWeaponBit = 0x20000;
constexpr uint32_t MapBit = 0x400;
constexpr uint32_t EndBit = 0x8000;
constexpr uint32_t StepMs = 10;
constexpr uint32_t FirstTime = 1000;
// At the end of its route the craft stands still, first with weapon 2 in
// hand, then with the map open, long enough for a player to see each; then
// the map closes again, and a moment later the last record ends the demo.
// Closing the map gives the panel back the level it had when the map opened:
// the panel level carries over into the player's next level, and a demo that
// ended with the map open would leave the player only the one-line panel.
constexpr uint32_t WeaponShownMs = 5000;
constexpr uint32_t MapShownMs = 6000;
constexpr uint32_t PanelsShownMs = 2000;
// A waypoint counts as reached this close; the flight gives up after so many
// records should the craft never get there.
constexpr float ReachPx = 24;
constexpr size_t MaxRecords = 900;

// The route in level pixels, from the player start.
constexpr std::array<FVector2, 6> Route{
    {{PlayerStartX, PlayerStartY}, {360, 96}, {560, 200}, {600, 330}, {420, 380}, {300, 300}}};

float DistanceTo(const FRecordedStep& Step, FVector2 Point)
{
    return std::hypot(Point.X - Step.X, Point.Y - Step.Y);
}

// A burst of fire every second, held for a fifth of it.
uint32_t FlightInput(uint32_t Time)
{
    return ForwardBit | ((Time / 200) % 5 == 0 ? FireBit : 0);
}

// Adds the record of the next step, with its input and direction, and flies
// it: its position is where the step from the record before ends.
void FlyNext(const FDemoMotion& Motion, FMotionState& State, std::vector<FRecordedStep>& Steps,
             std::vector<uint32_t>& Times, FRecordedStep Next)
{
    Steps.push_back(Next);
    Times.push_back(StepMs);
    const FVector2 Position = StepGuidedDemo(Motion, State, Steps, Times, Steps.size() - 2);
    Steps.back().X = Position.X;
    Steps.back().Y = Position.Y;
}
} // namespace

std::vector<FRecordedStep> FlyDemoSteps(const FResourceArchive& Archive)
{
    const std::expected<FDemoMotion, std::string> Motion = SetUpDemoMotion(Archive);
    if (!Motion)
    {
        return {};
    }
    FMotionState State = Motion->Start;
    // The first record picks weapon 1 while the craft still stands.
    std::vector<FRecordedStep> Steps{{FirstTime, FirstWeaponBit, Route[0].X, Route[0].Y, 6}};
    std::vector<uint32_t> Times{StepMs};
    size_t Leg = 1;
    while (Leg < Route.size() && Steps.size() < MaxRecords)
    {
        const FRecordedStep& Current = Steps.back();
        const FVector2 To = Route[Leg];
        if (DistanceTo(Current, To) <= ReachPx)
        {
            ++Leg;
            continue;
        }
        const int32_t Direction = FindDirection(ScreenToWorld({To.X - Current.X, To.Y - Current.Y}));
        const uint32_t Time = Current.Time + StepMs;
        FlyNext(*Motion, State, Steps, Times, {Time, FlightInput(Time), 0, 0, Direction});
    }
    // At the end of the route the player picks weapon 2, then opens the map
    // and closes it again.
    const FRecordedStep Arrived = Steps.back();
    FlyNext(*Motion, State, Steps, Times, {Arrived.Time + StepMs, SecondWeaponBit, 0, 0, Arrived.Direction});
    const FRecordedStep Armed = Steps.back();
    FlyNext(*Motion, State, Steps, Times, {Armed.Time + WeaponShownMs, MapBit, 0, 0, Armed.Direction});
    const FRecordedStep Mapped = Steps.back();
    FlyNext(*Motion, State, Steps, Times, {Mapped.Time + MapShownMs, MapBit, 0, 0, Mapped.Direction});
    const FRecordedStep Closed = Steps.back();
    FlyNext(*Motion, State, Steps, Times, {Closed.Time + PanelsShownMs, EndBit, 0, 0, Closed.Direction});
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
    // The motion model reads the level from an archive: the entries so far,
    // written to a private folder for the flight.
    const Fixture::FTempFolder Temp;
    const std::filesystem::path Path = Temp / "flight.rsc";
    FResourceArchive Archive;
    if (!WriteResourceArchive(Path, Entries.Files()) || !Archive.Open(Path))
    {
        throw std::runtime_error("cannot write the demo flight's archive");
    }
    const std::vector<FRecordedStep> Steps = FlyDemoSteps(Archive);
    if (Steps.size() < 2)
    {
        throw std::runtime_error("the demo level has no player to fly");
    }
    Entries.Add(DemoRecordingEntry, WriteDemoRecording(Steps));
}
} // namespace DemoGame
