#pragma once

// The co-op traffic of one level frame: at its start the host takes in who
// joined and left, pause requests and the clients' crafts and sends each
// player its messages and voices, while a client takes in the host's level
// starts, messages, voices, spawns and snapshot and sends its own craft; at
// its end the host sends its update. Nothing happens without a link.

#include "Flow/Level/LevelPlayers.h"

#include <cstdint>
#include <optional>

struct FLevelState;

inline constexpr uint32_t CoopCraftSendIntervalMs = 16;
inline constexpr uint32_t CoopHostUpdateIntervalMs = 50;

// A level end only when a client's host is gone.
std::optional<FLevelEnd> ExchangeCoopFrameStart(FLevelState& State);
void ExchangeCoopFrameEnd(FLevelState& State);
