/*
 * Pins a craft's motion to a replayed pose: a changed finite position moves the craft and sets its
 * inertia as the world step from its previous position, and a direction below 24 sets its facing
 * and both headings.
 */
#include "Flow/Level/RecordedPose.h"

#include "Core/Directions.h"
#include "Game/Physics/MotionTypes.h"

#include <cmath>

void ApplyRecordedPose(FMotionState& Motion, const FRecordedPose& Pose)
{
    const bool bFinite = std::isfinite(Pose.X) && std::isfinite(Pose.Y);
    if (bFinite && (Motion.Position.X != Pose.X || Motion.Position.Y != Pose.Y))
    {
        Motion.Position = {Pose.X, Pose.Y};
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        const FVector2 Previous = ScreenToWorld(Motion.PrevPosition);
        Motion.Inertia = {Motion.WorldPosition.X - Previous.X, Motion.WorldPosition.Y - Previous.Y};
    }
    if (Pose.Direction < 24)
    {
        Motion.Direction = static_cast<int32_t>(Pose.Direction);
        // The heading is always odd: direction 5 gives heading 11.
        Motion.Heading = static_cast<int32_t>(2 * Pose.Direction + 1);
        Motion.TargetHeading = Motion.Heading;
    }
}
