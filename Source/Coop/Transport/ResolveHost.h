#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The IPv4 address (network byte order, as ENet keeps it) of a host name or
// dotted address. A name lookup runs on a helper thread so that a dead name
// server holds the game thread for at most TimeoutMs; a late answer is dropped.
std::optional<uint32_t> ResolveHostIpv4(const std::string& HostText, uint32_t TimeoutMs);
