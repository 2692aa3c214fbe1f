/*
 * Gives the reference version of the terrain sweep query and a comparison for its results.
 * WalkSweepListsInFull checks every entry of both sweep lists in list order, one axis after the
 * other. It keeps one held contact across both axes, so a shape found on the Y pass can replace
 * one found on the X pass. SameContact then compares this result with the fast query's result.
 */
#pragma once

// The terrain contact query at its plainest, for checking the real one and
// measuring it: every shape visited through both sweep lists.

#include "Game/Terrain/TerrainCollision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace Fixture
{
// Same shape, point (NaN equal to NaN) and water flag, or both none.
inline bool SameContact(const std::optional<FTerrainContact>& A, const std::optional<FTerrainContact>& B)
{
    if (A.has_value() != B.has_value())
    {
        return false;
    }
    if (!A)
    {
        return true;
    }
    // Plain == would make any NaN coordinate unequal to itself, so two NaN components count as
    // equal here.
    auto SameFloat = [](float X, float Y) { return X == Y || (std::isnan(X) && std::isnan(Y)); };
    return A->ShapeIndex == B->ShapeIndex && SameFloat(A->Point.X, B->Point.X) && SameFloat(A->Point.Y, B->Point.Y) &&
           A->Water == B->Water;
}

// The query exactly as the game defines it: both sweep lists walked in full,
// entry by entry. Everything faster must agree with it.
inline std::optional<FTerrainContact> WalkSweepListsInFull(const FTerrainCollision& Collision, const FCircle& Prev,
                                                           const FCircle& Cur, uint8_t SkipWater)
{
    // Box around both circles, used below to reject shapes that lie far from the whole move.
    const float MinX = std::min(Prev.X - Prev.Radius, Cur.X - Cur.Radius);
    const float MaxX = std::max(Prev.X + Prev.Radius, Cur.X + Cur.Radius);
    const float MinY = std::min(Prev.Y - Prev.Radius, Cur.Y - Cur.Radius);
    const float MaxY = std::max(Prev.Y + Prev.Radius, Cur.Y + Cur.Radius);
    std::optional<FTerrainContact> Held;
    // Axis 0 sweeps along X, with V taken as Y; axis 1 swaps the roles, so one loop body serves
    // both lists.
    for (int Axis = 0; Axis < 2; ++Axis)
    {
        const float PrevU = Axis == 0 ? Prev.X : Prev.Y;
        const float CurU = Axis == 0 ? Cur.X : Cur.Y;
        const float PrevV = Axis == 0 ? Prev.Y : Prev.X;
        const float CurV = Axis == 0 ? Cur.Y : Cur.X;
        // P and Q are the low edges of the previous and current circles along U; when they are
        // equal, this axis contributes nothing.
        const float P = PrevU - Prev.Radius;
        const float Q = CurU - Cur.Radius;
        if (P == Q)
        {
            continue;
        }
        // The line V = K * U + B0 passes through the current centre; K is forced to 0 when V does
        // not change.
        const float K = (CurV - PrevV) == 0.0f ? 0.0f : (CurV - PrevV) / (CurU - PrevU);
        const float B0 = CurV - K * CurU;
        const auto& List = Collision.SweepLists[Axis];
        for (uint64_t Step = 0; Step < List.size(); ++Step)
        {
            const bool bUp = Q > P;
            // Because equal edges were skipped above, this break is reached only when P or Q is
            // NaN, and then the axis yields no candidates.
            if (!bUp && !(Q < P))
            {
                break;
            }
            const FSweepEntry& Entry = List[bUp ? Step : List.size() - 1 - Step];
            const float C = Entry.Coordinate;
            float T = 0.0f;
            if (bUp)
            {
                // Moving up, an entry counts when it lies from P to two radii past the current
                // centre: with Prev.X 0, Cur.X 10 and both radii 5, P is -5 and C must be in [-5,
                // 20].
                if (!(P <= C && C <= (CurU + Cur.Radius) + Cur.Radius))
                {
                    continue;
                }
                // The probe sits half a radius behind the entry along the move, so in that example
                // C = 12 gives T = 9.5.
                T = C - Cur.Radius * 0.5f;
            }
            else
            {
                if (!((CurU - Cur.Radius) - Cur.Radius <= C && C < PrevU + Prev.Radius))
                {
                    continue;
                }
                T = C + Cur.Radius * 0.5f;
            }
            const FTerrainShape& Shape = Collision.Shapes[Entry.Index];
            const FTerrainBounds Bo = ShapeBounds(Shape);
            const float ProbeX = Axis == 0 ? T : K * T + B0;
            const float ProbeY = Axis == 0 ? K * T + B0 : T;
            const float R = Cur.Radius;
            // Shape bounds must overlap the swept box, with both edges of the box lowered by half
            // a unit.
            if (!(Bo.MinX <= MaxX - 0.5f && Bo.MaxX >= MinX - 0.5f && Bo.MinY <= MaxY - 0.5f && Bo.MaxY >= MinY - 0.5f))
            {
                continue;
            }
            // The probe point must lie within one current radius of the shape bounds on both axes.
            if (!(Bo.MinX <= ProbeX + R && ProbeX - R <= Bo.MaxX && Bo.MinY <= ProbeY + R && ProbeY - R <= Bo.MaxY))
            {
                continue;
            }
            if (Held && Held->ShapeIndex == Entry.Index)
            {
                continue;
            }
            if (SkipWater != 0 && Shape.Water != 0)
            {
                continue;
            }
            const auto Point = CircleContact(Prev, Cur, Shape);
            // The first contact found is always taken. After that, a new contact replaces the held
            // one unless CurrentContactIsCloser, given the held point, the new point and the
            // current centre, returns true.
            if (Point && (!Held || !CurrentContactIsCloser(Held->Point, *Point, {Cur.X, Cur.Y})))
            {
                Held = FTerrainContact{Entry.Index, *Point, Shape.Water};
            }
        }
    }
    return Held;
}
} // namespace Fixture
