#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr uint16_t CoopPort = 47210;

struct FHostPort
{
    std::string Host;
    uint16_t Port = CoopPort;
};

// "host" or "host:port" as the player types it; the last colon splits, so
// "a:b:123" is host "a:b" on port 123. Ports run 1 to 65535.
std::optional<FHostPort> ParseHostPort(std::string_view Text);
