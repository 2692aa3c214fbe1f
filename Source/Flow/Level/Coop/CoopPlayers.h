#pragma once

// The crafts of a co-op level as the co-op rules see them: counting and
// finding them, their names, the messages every player gets and where each
// craft's voices go.

#include "Flow/Level/LevelPlayers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FLevelState;

// The active craft with that player number, or null.
FLevelPlayer* FindPlayerByNumber(FLevelPlayers& Players, uint32_t Number);
size_t CountActivePlayers(const FLevelPlayers& Players);
bool HasSeveralPlayers(const FLevelPlayers& Players);
// The settings' session name for the local craft, the record's name else.
std::string PlayerDisplayName(const FLevelState& State, const FLevelPlayer& Player);

// One message to every player: OwnText to the concerned craft, OthersText
// (formatted with the concerned player's name) to everybody else. Both texts
// are translated.
void ShowCoopMessage(FLevelState& State, const FLevelPlayer& Concerned, std::string_view OwnText,
                     std::string_view OthersText, uint32_t Colour);

// Where a craft's voices are captured instead of played: every craft but the
// local one has its own list, and the local one too on a client.
std::vector<FVoiceEvent>* VoiceCaptureFor(FLevelState& State, FLevelPlayer& Player);

// A craft driven by a co-op peer, added with its own deferred message list;
// null when the level cannot hold it.
FLevelPlayer* AddRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position);
// The craft leaves the level: inactive, its placed object removed.
void RemovePlayer(FLevelPlayer& Player);
// The enemies' strength for the crafts active now.
void RescaleForPlayers(FLevelState& State);
