#pragma once

// A level built for a co-op game: this machine's craft takes its player
// number and its place beside the others, and every other player of the
// link gets a craft driven from the network.

struct FLevelState;
struct FCarriedPlayer;
class FCoopLink;

// Also records the level's own placed-object count, which both sides share,
// before any craft is added. Without a link only that.
void SetUpCoopPlayers(FLevelState& State, FCoopLink* Link, const FCarriedPlayer* Carried);
