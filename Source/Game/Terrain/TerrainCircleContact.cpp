/*
 * Finds where a circle moving from a previous to a current position first touches a terrain
 * segment or quad. Each axis-aligned edge is tested on its own, and among the edges that give a
 * point, the candidate kept is the one the shared comparison prefers for the current centre. An
 * edge gives a point when the current circle already reaches it or when the sweep between the two
 * circles crossed the edge's line.
 */
#include "Game/Terrain/TerrainCollision.h"

#include <cmath>

namespace
{

float Distance(FVector2 A, FVector2 B)
{
    const float DX = A.X - B.X;
    const float DY = A.Y - B.Y;
    return std::sqrt(DX * DX + DY * DY);
}

bool IsBetween(float Value, float A, float B)
{
    return (A <= Value && Value <= B) || (B <= Value && Value <= A);
}

// The end nearer to Value, B's on a tie.
float NearerEnd(float Value, float A, float B)
{
    return std::fabs(A - Value) < std::fabs(B - Value) ? A : B;
}

// The candidate point of one edge; all edges are axis-aligned, and any edge
// whose ends differ in x is handled as a horizontal one.
std::optional<FVector2> EdgeContact(const FCircle& Previous, const FCircle& Current, FVector2 A, FVector2 B)
{
    const float CX = Current.X;
    const float CY = Current.Y;
    const float CR = Current.Radius;
    const FVector2 Centre{CX, CY};
    // If the circle already covers an end of the edge, the contact is the centre's projection onto
    // the edge, clamped to the nearer end when it falls outside.
    const bool bNear = Distance(Centre, A) <= CR || Distance(Centre, B) <= CR;
    const bool bVertical = A.X == B.X;
    if (bNear)
    {
        if (bVertical)
        {
            return FVector2{A.X, IsBetween(CY, A.Y, B.Y) ? CY : NearerEnd(CY, A.Y, B.Y)};
        }
        return FVector2{IsBetween(CX, A.X, B.X) ? CX : NearerEnd(CX, A.X, B.X), A.Y};
    }
    const float PX = Previous.X;
    const float PY = Previous.Y;
    const float PR = Previous.Radius;
    if (bVertical)
    {
        // The circle straddles the edge's line and its centre lies within the edge's span, so the
        // contact is directly beside the centre.
        if (CX - CR <= A.X && A.X <= CX + CR && IsBetween(CY, A.Y, B.Y))
        {
            return FVector2{A.X, CY};
        }
        if ((PX + PR <= A.X && A.X <= CX - CR) || (CX + CR <= A.X && A.X <= PX - PR))
        {
            // Moving toward lower x, the circle's left side reaches the line first, so the centre
            // is then CR to the right of it, and the y is read off the centre's straight path at
            // that x. For example, PX=0, CX=100, CR=10 and the line at 50 give XT=40 and
            // y=PY+0.4*(CY-PY). The crossing test above makes |CX-PX| at least PR+CR, so it is
            // never zero.
            const float XT = CX - PX < 0.0f ? A.X + CR : A.X - CR;
            return FVector2{A.X, PY + (XT - PX) * (CY - PY) / (CX - PX)};
        }
        return std::nullopt;
    }
    if (CY - CR <= A.Y && A.Y <= CY + CR && IsBetween(CX, A.X, B.X))
    {
        return FVector2{CX, A.Y};
    }
    if ((PY + PR <= A.Y && A.Y <= CY - CR) || (CY + CR <= A.Y && A.Y <= PY - PR))
    {
        const float YT = CY - PY < 0.0f ? A.Y + CR : A.Y - CR;
        return FVector2{PX + (CX - PX) * (YT - PY) / (CY - PY), A.Y};
    }
    return std::nullopt;
}

} // namespace

std::optional<FVector2> CircleContact(const FCircle& Previous, const FCircle& Current, const FTerrainShape& Shape)
{
    // Only segments and quads are handled. The negated tests reject zero, negative and NaN radii,
    // which keeps the divisors in EdgeContact nonzero.
    if ((Shape.PointCount != 2 && Shape.PointCount != 4) || !(Current.Radius > 0.0f) || !(Previous.Radius > 0.0f))
    {
        return std::nullopt;
    }
    const uint64_t EdgeCount = Shape.PointCount == 2 ? 1 : 4;
    const FVector2 Centre{Current.X, Current.Y};
    std::optional<FVector2> Held;
    for (uint64_t I = 0; I < EdgeCount; ++I)
    {
        // A quad's fourth edge wraps from point 3 back to point 0.
        const auto Candidate =
            EdgeContact(Previous, Current, Shape.Points[I], Shape.Points[(I + 1) % Shape.PointCount]);
        // A candidate replaces the held point unless the comparison reports the held one as
        // closer.
        if (Candidate && (!Held || !CurrentContactIsCloser(*Held, *Candidate, Centre)))
        {
            Held = Candidate;
        }
    }
    return Held;
}
