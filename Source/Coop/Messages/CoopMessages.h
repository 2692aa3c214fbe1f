#pragma once

// Every co-op message written and read byte by byte. Writers produce the
// whole message, type byte first. Readers take the body after the type byte
// and give nothing when the body is damaged: a field past the end, a string
// over its limit or a list count over CoopListLimit. A damaged message must
// change nothing, so callers act only on a value.

#include "Coop/Messages/CoopMessageTypes.h"
#include "Coop/Transport/NetWire.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

using FCoopBytes = std::vector<uint8_t>;

void WriteCraftState(FCoopBytes& Out, const FCoopCraftState& State);
// Fields the message lacks keep their defaults (headings and weapon slot 1).
FCoopCraftState ReadCraftState(FNetReader& Reader);

FCoopBytes WriteHello(std::string_view PlayerName, uint32_t Version = CoopProtocolVersion);
FCoopBytes WriteWelcome(uint8_t PlayerNumber);
FCoopBytes WritePlayerList(std::span<const FCoopPlayer> Players);
FCoopBytes WriteLevelStart(uint32_t Serial, std::string_view LevelName, const std::optional<FCoopLevelData>& Data);
FCoopBytes WriteCraftStateMessage(uint32_t Serial, const FCoopCraftState& State);
FCoopBytes WriteSnapshot(const FCoopSnapshot& Snapshot);
FCoopBytes WriteSpawns(std::span<const FCoopSpawn> Spawns);
// Messages that carry an animation are left out.
FCoopBytes WritePlayerMessages(std::span<const FCoopPlayerMessage> Messages);
FCoopBytes WriteTogglePause();
FCoopBytes WriteVoiceEvents(std::span<const FVoiceEvent> Events);
FCoopBytes WriteRefuse(ECoopRefuseReason Reason);

struct FCoopHello
{
    uint32_t Version = 0;
    std::string PlayerName;
};

struct FCoopCraftStateMessage
{
    uint32_t Serial = 0;
    FCoopCraftState State;
};

std::optional<FCoopHello> ReadHello(FNetReader& Reader);
// A Welcome always yields a number; a missing byte reads as 0.
uint8_t ReadWelcome(FNetReader& Reader);
std::optional<std::vector<FCoopPlayer>> ReadPlayerList(FNetReader& Reader);
std::optional<FCoopLevelStart> ReadLevelStart(FNetReader& Reader);
std::optional<FCoopCraftStateMessage> ReadCraftStateMessage(FNetReader& Reader);
std::optional<FCoopSnapshot> ReadSnapshot(FNetReader& Reader);
std::optional<std::vector<FCoopSpawn>> ReadSpawns(FNetReader& Reader);
std::optional<std::vector<FCoopPlayerMessage>> ReadPlayerMessages(FNetReader& Reader);
std::optional<std::vector<FVoiceEvent>> ReadVoiceEvents(FNetReader& Reader);
// A missing byte reads as 0, which shows as another version.
uint8_t ReadRefuse(FNetReader& Reader);

// The type byte of a message, or none for an empty one.
std::optional<ECoopMessage> CoopMessageType(std::span<const uint8_t> Bytes);
