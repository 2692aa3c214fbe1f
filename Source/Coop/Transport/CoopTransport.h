#pragma once

// The thin transport of a co-op session over ENet: one ENet host, either
// listening for up to three clients or holding one outgoing connection.
// Channel 0 is reliable, channel 1 unreliable. Game thread only.

#include "Coop/Transport/HostPort.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct _ENetPeer;

inline constexpr uint32_t CoopChannelCount = 2;
inline constexpr uint32_t CoopHostPeerSlots = 3;
inline constexpr uint32_t CoopClientPeerSlots = 1;
inline constexpr uint32_t CoopCloseWaitMs = 200;
// A peer whose acknowledgements stay away this long is gone. ENet's own
// limit, five seconds once a connection is fast, is shorter than loading a
// level on a busy machine, while the loading game services no network.
inline constexpr uint32_t CoopPeerTimeoutMs = 20000;
// A host only ever receives small messages (Hello, craft states, pause
// requests): a larger packet is a hostile peer's and is refused by ENet
// before it is buffered.
inline constexpr size_t CoopHostMaxIncomingPacket = 64 * 1024;

enum class ENetEventKind : uint8_t
{
    Connected = 0,
    Disconnected = 1,
    Received = 2,
};

struct FNetEvent
{
    ENetEventKind Kind = ENetEventKind::Connected;
    int32_t PeerId = 0;
    std::vector<uint8_t> Bytes;
};

class FCoopTransport
{
public:
    FCoopTransport();
    ~FCoopTransport();
    FCoopTransport(const FCoopTransport&) = delete;
    FCoopTransport& operator=(const FCoopTransport&) = delete;

    // Opens the listening host of a hosted game. Port 0 takes any free port
    // (tests); BoundPort tells which one.
    bool Listen(uint16_t Port = CoopPort);
    bool Connect(std::string_view HostText, uint16_t Port);
    void Close();

    std::vector<FNetEvent> Service();
    // Channel 0 is reliable, channel 1 unreliable.
    void SendToPeer(int32_t PeerId, const std::vector<uint8_t>& Bytes, uint8_t Channel = 0);
    // Drops a peer at once, freeing its slot; no event follows for it.
    void DropPeer(int32_t PeerId);
    void Broadcast(const std::vector<uint8_t>& Bytes, uint8_t Channel);

    int32_t RegisterPeer(_ENetPeer* Peer);

    bool IsOpen() const;
    bool IsListening() const;
    size_t PeerCount() const;
    uint16_t BoundPort() const;
    // Bytes received by this ENet host so far, protocol overhead included
    // (traffic measurements).
    uint64_t ReceivedBytes() const;

private:
    struct FState;
    std::unique_ptr<FState> State;
};

// How long a host-name lookup may hold the game thread before joining gives
// up; a dotted address never waits.
inline constexpr uint32_t HostResolveTimeoutMs = 3000;
