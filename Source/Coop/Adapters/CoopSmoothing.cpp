/*
 * GetSmoothedPosition gives where an object is drawn at a time, and SetSmoothTarget starts a new
 * glide from that point when an update arrives.
 */
#include "Coop/Adapters/CoopSmoothing.h"

#include <algorithm>
#include <cmath>

FVector2 GetSmoothedPosition(const FSmoothedPosition& Entry, uint32_t NowMs)
{
    // Unsigned subtraction keeps the elapsed time right across a clock wrap; a time before TimeMs
    // wraps to a huge value, which puts the object at its target.
    const float Elapsed = static_cast<float>(NowMs - Entry.TimeMs);
    // The duration is at least 1, so there is no division by zero. T runs from 0 to 1: 50 ms into
    // a 100 ms glide is halfway.
    const float T = std::min(Elapsed / static_cast<float>(std::max(Entry.DurationMs, 1u)), 1.0f);
    return {Entry.From.X + (Entry.To.X - Entry.From.X) * T, Entry.From.Y + (Entry.To.Y - Entry.From.Y) * T};
}

void SetSmoothTarget(FSmoothingTable& Table, uint64_t PlacedIndex, FVector2 Target, uint32_t NowMs)
{
    const auto Found = Table.find(PlacedIndex);
    if (Found == Table.end())
    {
        // A first target has From equal to To, so the object appears there at once.
        Table.emplace(PlacedIndex, FSmoothedPosition{Target, Target, NowMs, 1});
        return;
    }
    FSmoothedPosition& Entry = Found->second;
    const FVector2 Current = GetSmoothedPosition(Entry, NowMs);
    const uint32_t Elapsed = NowMs - Entry.TimeMs;
    const bool bJump = std::hypot(Target.X - Current.X, Target.Y - Current.Y) > CoopJumpDistance;
    // More than 160 units from where it is drawn, the object jumps to the target.
    Entry.From = bJump ? Target : Current;
    Entry.To = Target;
    Entry.TimeMs = NowMs;
    // The glide lasts as long as the time since the previous target, from 1 to 250 ms: 40 ms gives
    // 40 and 600 ms gives 250.
    Entry.DurationMs = Elapsed > CoopLongestGlideMs ? CoopLongestGlideMs : std::max(Elapsed, 1u);
}
