/*
 * Makes placed objects hover up and down. ParseBounce reads each object's bounce keys, draws a
 * phase for it and sets its starting altitude, and UpdateBounce then steps the objects in view on
 * each frame. The altitude is the average plus the truncated value of sin(phase + Time / Period)
 * times the amplitude. The FBounce vector is indexed by placed index, and each new altitude is
 * written to both the placed object and its runtime object.
 */
#include "Game/Mechanisms/Bounce.h"

#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

namespace
{
constexpr double TwoPi = 6.2831854820251465;
// A quarter turn as a float, widened.
constexpr double QuarterTurn = 1.5707963705062866;

FBounce ReadBounce(const FPlacedObject& Placed)
{
    FBounce Bounce;
    Bounce.Period = ReadBlockFloat(&Placed.Class, "Bounce-period");
    Bounce.Amplitude = ReadBlockFloat(&Placed.Class, "Bounce-amplitude");
    Bounce.AverageAltitude = ReadBlockInt(&Placed.Class, "Bounce-average-altitude");
    // A zero average altitude falls back to the placed altitude, truncated.
    if (Bounce.AverageAltitude == 0)
    {
        Bounce.AverageAltitude = TruncateToInt32(Placed.Altitude);
    }
    Bounce.bWhenStatic = ReadBlockFlag(&Placed.Class, "Vertical-bounce-when-static");
    Bounce.bWhenMoving = ReadBlockFlag(&Placed.Class, "Vertical-bounce-when-moving");
    return Bounce;
}

int32_t BounceAltitude(const FBounce& Bounce, double Elapsed)
{
    const double Offset = std::sin(static_cast<double>(Bounce.Phase) + Elapsed) * Bounce.Amplitude;
    // For example, an average of 100, an amplitude of 20 and an angle whose sine is 0.5 give an
    // offset of 10 and an altitude of 110. The sum is taken in 64 bits and then wrapped to 32 bits
    // through unsigned casts.
    const int64_t Sum = int64_t{Bounce.AverageAltitude} + TruncateToInt64(Offset);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Sum)));
}

double SwingTime(const FBounce& Bounce)
{
    // Time counts milliseconds and goes negative when it is stepped backward; Period scales it
    // into the sine's argument.
    return static_cast<double>(Bounce.Time) / static_cast<double>(Bounce.Period);
}

// Placed indices by tile row, then tile column, then index.
std::vector<uint64_t> BounceOrder(const FLevel& Level)
{
    std::vector<uint64_t> Order(Level.PlacedObjects.size());
    std::iota(Order.begin(), Order.end(), uint64_t{0});
    const auto Key = [&Level](uint64_t Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        const std::array<uint32_t, 2> Tile = TileOf(Placed.X, Placed.Y);
        return std::make_tuple(Tile[1], Tile[0], Index);
    };
    // The random phases are drawn in this order, so an object's phase depends on where it sits on
    // the map and not only on its index.
    std::sort(Order.begin(), Order.end(), [&Key](uint64_t A, uint64_t B) { return Key(A) < Key(B); });
    return Order;
}

bool IsInView(std::array<uint32_t, 2> Tile, FTileRect View)
{
    const int32_t Column = static_cast<int32_t>(Tile[0]);
    const int32_t Row = static_cast<int32_t>(Tile[1]);
    return View.ColumnMin <= Column && Column < View.ColumnEnd && View.RowMin <= Row && Row < View.RowEnd;
}
} // namespace

std::vector<FBounce> ParseBounce(FLevel& Level, std::span<FObject> Objects, FRandom& Random)
{
    const FObjectMap Map = MapByPlacedIndex(Level, Objects);
    std::vector<FBounce> Bounces(Level.PlacedObjects.size());
    for (uint64_t Index : BounceOrder(Level))
    {
        FPlacedObject& Placed = Level.PlacedObjects[Index];
        FBounce& Bounce = Bounces[Index];
        Bounce = ReadBounce(Placed);
        // A draw of 4 gives a phase of TwoPi / 4, while a draw of 0 is given an infinite phase
        // instead of being divided by.
        const int32_t Draw = Random.Draw(257);
        Bounce.Phase = Draw == 0 ? std::numeric_limits<float>::infinity() : static_cast<float>(TwoPi / Draw);
        Bounce.Time = 0;
        const float Altitude = static_cast<float>(BounceAltitude(Bounce, SwingTime(Bounce)));
        Placed.Altitude = Altitude;
        if (Map[Index] != nullptr)
        {
            Map[Index]->Altitude = Altitude;
        }
    }
    return Bounces;
}

std::optional<int32_t> StepBounce(FBounce& Bounce, int32_t Direction, int32_t ElapsedMs)
{
    const double Elapsed = SwingTime(Bounce);
    const int32_t Altitude = BounceAltitude(Bounce, Elapsed);
    if (Direction == 0)
    {
        Bounce.Time += ElapsedMs;
        return Altitude;
    }
    if (Direction > 0)
    {
        // The test is written as a negation so that a NaN time also counts as the end of the
        // swing; Time is then left unchanged.
        if (!(Elapsed < QuarterTurn))
        {
            return std::nullopt;
        }
        Bounce.Time += ElapsedMs;
        return Altitude;
    }
    if (!(Elapsed > -QuarterTurn))
    {
        return std::nullopt;
    }
    Bounce.Time -= ElapsedMs;
    return Altitude;
}

void UpdateBounce(FWorld& World, FLevel& Level, std::span<FObject> Objects, int32_t ElapsedMs, FTileRect View)
{
    const FObjectMap Map = MapByPlacedIndex(Level, Objects);
    // Bounces can be shorter than the placed list, so only the indices both lists cover are
    // stepped.
    const size_t Count = std::min(Level.PlacedObjects.size(), World.Bounces.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        FPlacedObject& Placed = Level.PlacedObjects[Index];
        FObject* Object = Map[Index];
        FBounce& Bounce = World.Bounces[Index];
        const FVector2 Position = Object != nullptr ? Object->Motion.Position : FVector2{Placed.X, Placed.Y};
        // Objects that are removed, out of view, or have a zero period or amplitude keep both
        // their altitude and their time.
        if (Placed.bRemoved || !IsInView(TileOf(Position.X, Position.Y), View) || Bounce.Period == 0.0f ||
            Bounce.Amplitude == 0.0f)
        {
            continue;
        }
        const float Thrust = Object != nullptr ? Object->Motion.Thrust : 0.0f;
        std::optional<int32_t> Altitude;
        if (Thrust == 0.0f)
        {
            // An object at rest either keeps hovering or runs its time backward until it passes
            // minus a quarter turn, and then it stays there.
            Altitude = StepBounce(Bounce, Bounce.bWhenStatic ? 0 : -1, ElapsedMs);
        }
        else if (Bounce.bWhenMoving)
        {
            // A moving object with bWhenMoving runs forward to the top of the swing; a moving
            // object without it is left as it is.
            Altitude = StepBounce(Bounce, 1, ElapsedMs);
        }
        if (Altitude)
        {
            Placed.Altitude = static_cast<float>(*Altitude);
            if (Object != nullptr)
            {
                Object->Altitude = static_cast<float>(*Altitude);
            }
        }
    }
}
