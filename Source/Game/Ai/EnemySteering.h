#pragma once

// Driving an enemy along the current leg of its route: turning the hull (and
// the upper piece of a two-pieces vehicle), slowing down near the target,
// the sideways correction toward the leg's line, and the seeker's check
// whether it may fire.

#include <cstdint>

struct FMotionState;
struct FObject;
struct FRouteFollower;
struct FSeekerPart;
struct FWorld;

// One heading step of the hull toward a direction, when its countdown
// allows; the upper piece turns with it when bTopFollows.
void TurnHullToward(FObject& Object, int32_t Direction, int32_t ElapsedMs, bool bTopFollows);

// One heading step of the upper piece alone.
void TurnTopToward(FObject& Object, int32_t Direction, int32_t ElapsedMs);

// The direction a seeker aims in: its upper piece's, else its hull's.
int32_t AimDirection(const FObject& Object);

// Builds the object's command for this tick from its leg and, for a seeker,
// from its target.
void SteerAlongLeg(FWorld* WorldState, FObject& Object, FRouteFollower& Follower, FSeekerPart* Seeker,
                   const FMotionState* Target, int32_t ElapsedMs);
