#pragma once

// This process's side of a co-operative game: the host (player 0), which runs
// the simulation, or a client (1 to 3), which steers only its own craft. It
// numbers the players, announces levels with serials and buffers what
// arrives until the game takes it. Game thread only; Poll never blocks.

#include "Coop/Discovery/LanDiscovery.h"
#include "Coop/Messages/CoopMessages.h"
#include "Coop/Transport/CoopTransport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A peer that has not introduced itself within this time is dropped, so that
// idle connections cannot hold the three player slots. A joining game on a
// busy machine may take seconds between two frames, the frame that answers
// the connection and the one that sends its introduction, so it gets as long
// as a silent peer does.
inline constexpr uint32_t CoopAdmitTimeoutMs = CoopPeerTimeoutMs;
// The most spawns, floating messages and voice events kept unread; the
// oldest go first when a peer sends more.
inline constexpr size_t CoopSpawnLimit = 4096;
inline constexpr size_t CoopPlayerMessageLimit = 1024;
inline constexpr size_t CoopVoiceEventLimit = 1024;

struct FCoopHostOptions
{
    uint16_t Port = CoopPort;
    uint16_t LanPort = LanDiscoveryPort;
};

class FCoopLink
{
public:
    static std::unique_ptr<FCoopLink> Host(std::string_view PlayerName, const FCoopHostOptions& Options = {});
    static std::unique_ptr<FCoopLink> Join(std::string_view HostText, uint16_t Port, std::string_view PlayerName);
    ~FCoopLink();
    FCoopLink(const FCoopLink&) = delete;
    FCoopLink& operator=(const FCoopLink&) = delete;

    void Poll();
    // Decodes and acts on one received message; Poll calls it for every
    // message the transport delivers.
    void OnMessage(int32_t PeerId, std::span<const uint8_t> Bytes);

    // Host.
    void StartLevel(std::string_view LevelName, std::optional<FCoopLevelData> Data);
    std::optional<FCoopCraftState> TakeCraftState(uint32_t PlayerNumber);
    void SendSnapshot(FCoopSnapshot Snapshot);
    void SendSpawns(std::optional<int32_t> PeerId, std::span<const FCoopSpawn> Spawns);
    void SendPlayerMessages(uint32_t PlayerNumber, std::span<const FCoopPlayerMessage> Messages);
    void SendVoiceEvents(uint32_t PlayerNumber, std::span<const FVoiceEvent> Events);
    std::vector<uint8_t> TakeJoinedPlayers();
    std::vector<uint8_t> TakeLeftPlayers();
    uint32_t TakePauseToggles();

    // Client.
    std::optional<std::string> TakeLevelStart();
    void SendCraftState(const FCoopCraftState& State);
    void SendPauseToggle();
    std::optional<FCoopSnapshot> TakeSnapshot();
    std::vector<FCoopSpawn> TakeSpawns();
    std::vector<FCoopPlayerMessage> TakePlayerMessages();
    std::vector<FVoiceEvent> TakeVoiceEvents();

    bool IsHost() const { return bHost; }
    uint32_t GetPlayerNumber() const { return PlayerNumber; }
    const std::vector<FCoopPlayer>& GetPlayers() const { return Players; }
    uint32_t GetLevelSerial() const { return LevelSerial; }
    // Client: the host has started a level that the game has not taken yet.
    bool HasPendingLevel() const { return PendingLevel.has_value(); }
    uint16_t BoundPort() const { return Transport.BoundPort(); }
    uint16_t LanBoundPort() const { return Lan.BoundPort(); }
    size_t ConnectedPeerCount() const { return Transport.PeerCount(); }
    uint64_t ReceivedBytes() const { return Transport.ReceivedBytes(); }

    bool bJoined = false;
    bool bEnded = false;
    std::string EndText;
    std::optional<FCoopLevelData> LevelData;
    // The clock that times out silent peers; tests drive it.
    std::function<uint32_t()> NowMs;

private:
    FCoopLink();

    struct FPeerNumber
    {
        int32_t PeerId = 0;
        uint8_t Number = 0;
    };
    struct FWaitingPeer
    {
        int32_t PeerId = 0;
        uint32_t SinceMs = 0;
    };

    void OnConnected(int32_t PeerId);
    void OnDisconnected(int32_t PeerId);
    void OnHostMessage(int32_t PeerId, ECoopMessage Type, FNetReader& Reader);
    void OnClientMessage(ECoopMessage Type, FNetReader& Reader);
    void Admit(int32_t PeerId, FNetReader& Reader);
    void AcceptCraftState(int32_t PeerId, FNetReader& Reader);
    void AcceptLevelStart(FNetReader& Reader);
    void DropSilentPeers();
    void SendToPlayers(const FCoopBytes& Bytes, uint8_t Channel);
    std::optional<uint8_t> NumberOfPeer(int32_t PeerId) const;
    std::optional<int32_t> PeerOfNumber(uint32_t Number) const;

    FCoopTransport Transport;
    FLanDiscovery Lan;
    bool bHost = false;
    uint32_t PlayerNumber = 0;
    std::string PlayerName;
    std::string LevelName;
    uint32_t LevelSerial = 0;
    uint32_t PendingSerial = 0;
    std::vector<FCoopPlayer> Players;
    std::vector<FPeerNumber> PeerNumbers;
    std::vector<FWaitingPeer> WaitingPeers;
    std::array<std::optional<FCoopCraftState>, CoopMaxPlayers> CraftStates;
    std::optional<std::string> PendingLevel;
    std::optional<FCoopSnapshot> NewestSnapshot;
    std::vector<FCoopSpawn> ReceivedSpawns;
    std::vector<FCoopPlayerMessage> PlayerMessages;
    std::vector<FVoiceEvent> VoiceEvents;
    std::vector<FCoopSpawn> StoredSpawns;
    uint32_t PauseToggles = 0;
    std::vector<uint8_t> JoinedNumbers;
    std::vector<uint8_t> LeftNumbers;
};
