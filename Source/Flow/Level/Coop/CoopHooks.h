#pragma once

// A level played over a co-op link: the level step's hooks filled with the
// co-op exchange and rules.

struct FLevelSetUpInput;
struct FLevelStepHooks;
class FCoopLink;

// Marks the level as linked and installs the co-op hooks (the replay hook
// stays). Nothing without a link. The link must outlive the level.
void ApplyCoopLink(FLevelSetUpInput& Input, FCoopLink* Link);

// The rules of a level shared by several crafts: the downed rule, revive,
// respawn and wipe, and the lift that waits for everybody. A link brings
// them; so does the co-op dummy without one.
void ApplyCoopRules(FLevelStepHooks& Hooks);
