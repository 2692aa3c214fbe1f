#pragma once

// The link that the command line asks for: --host hosts a game, --join with
// "host" or "host:port" joins one.

#include "Coop/Session/CoopLink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// None when neither is asked for, when the join text is not a host and
// port, or when the link cannot be opened.
std::unique_ptr<FCoopLink> OpenCoopLink(bool bHost, const std::optional<std::string>& JoinText,
                                        std::string_view PlayerName);
