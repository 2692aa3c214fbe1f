#pragma once

// The co-op link that --host or --join asks for at start-up, with the
// process-wide flags that a link sets: the game keeps running in the
// background, and a client leaves the simulation to its host.

#include "Coop/Session/CoopLink.h"

#include <memory>
#include <string_view>

struct FPlayingOptions;

// None without --host or --join, or when the link cannot be opened (the
// reason has been printed); the game then plays alone.
std::unique_ptr<FCoopLink> OpenCommandLineCoopLink(const FPlayingOptions& Options, std::string_view PlayerName);
// Sets the flags for a link just made (or dropped, with null).
void PublishCoopLink(const FCoopLink* Link);
