#pragma once

// A level played over a co-op link: the level step's hooks filled with the
// co-op exchange and rules.

struct FLevelSetUpInput;
struct FCarriedPlayer;
class FCoopLink;

// Marks the level as linked and installs the co-op hooks (the replay hook
// stays). Nothing without a link. The link must outlive the level.
void ApplyCoopLink(FLevelSetUpInput& Input, FCoopLink* Link);
