/*
 * Wraps an ENet host and gives each peer a small integer id kept in the peer's user data. Service
 * drains ENet events without blocking and turns them into FNetEvent values with copied bytes.
 * Sends look peers up by id; channel 0 is reliable and every other channel is unreliable. Listen
 * and Connect both close any earlier host first, and Close disconnects peers gracefully before
 * destroying the host and releasing the network.
 */
#include "Coop/Transport/CoopTransport.h"

#include "Coop/Transport/NetworkStart.h"
#include "Coop/Transport/ResolveHost.h"

#include <algorithm>
#include <cstdio>
#include <enet/enet.h>
#include <string>

struct FCoopTransport::FState
{
    ENetHost* Host = nullptr;
    bool bListening = false;
    bool bNetworkStarted = false;
    // These are the peers that currently hold an id, in the order they received it.
    std::vector<ENetPeer*> Peers;
    // Ids start at 1 because an id of 0 in the peer data means none has been assigned.
    uint32_t NextPeerId = 1;
};

namespace
{
// Peer ids live in ENet's per-peer user data; 0 there means "no id yet".
int32_t PeerIdOf(const ENetPeer* Peer)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(Peer->data));
}

void SetPeerId(ENetPeer* Peer, int32_t Id)
{
    Peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(Id));
}
} // namespace

FCoopTransport::FCoopTransport() : State(std::make_unique<FState>()) {}

FCoopTransport::~FCoopTransport()
{
    Close();
}

bool FCoopTransport::Listen(uint16_t Port)
{
    // Closing first lets the transport be reused without leaking an earlier host or network start.
    Close();
    State->bNetworkStarted = StartNetwork();
    if (!State->bNetworkStarted)
    {
        return false;
    }
    ENetAddress Address{};
    Address.host = ENET_HOST_ANY;
    Address.port = Port;
    State->Host = enet_host_create(&Address, CoopHostPeerSlots, CoopChannelCount, 0, 0);
    if (State->Host == nullptr)
    {
        std::fprintf(stderr, "Cannot listen on UDP port %u\n", static_cast<unsigned>(Port));
        return false;
    }
    // This caps the size of packets the host accepts from peers.
    State->Host->maximumPacketSize = CoopHostMaxIncomingPacket;
    State->bListening = true;
    return true;
}

bool FCoopTransport::Connect(std::string_view HostText, uint16_t Port)
{
    Close();
    State->bNetworkStarted = StartNetwork();
    if (!State->bNetworkStarted)
    {
        return false;
    }
    State->Host = enet_host_create(nullptr, CoopClientPeerSlots, CoopChannelCount, 0, 0);
    if (State->Host == nullptr)
    {
        return false;
    }
    const std::string Host(HostText);
    const auto Resolved = ResolveHostIpv4(Host, HostResolveTimeoutMs);
    if (!Resolved)
    {
        std::fprintf(stderr, "Cannot resolve %s\n", Host.c_str());
        return false;
    }
    ENetAddress Address{};
    Address.host = *Resolved;
    Address.port = Port;
    // This only queues the handshake; the connect event arrives later through Service.
    ENetPeer* Peer = enet_host_connect(State->Host, &Address, CoopChannelCount, 0);
    if (Peer == nullptr)
    {
        return false;
    }
    RegisterPeer(Peer);
    return true;
}

int32_t FCoopTransport::RegisterPeer(ENetPeer* Peer)
{
    // An id is assigned once per connection, and later calls for the same peer return the stored
    // id.
    if (PeerIdOf(Peer) == 0)
    {
        SetPeerId(Peer, static_cast<int32_t>(State->NextPeerId++));
        State->Peers.push_back(Peer);
        // The minimum and maximum timeouts are both set to CoopPeerTimeoutMs, so a peer that stops
        // acknowledging for that long is disconnected.
        enet_peer_timeout(Peer, 0, CoopPeerTimeoutMs, CoopPeerTimeoutMs);
    }
    return PeerIdOf(Peer);
}

std::vector<FNetEvent> FCoopTransport::Service()
{
    std::vector<FNetEvent> Events;
    if (State->Host == nullptr)
    {
        return Events;
    }
    ENetEvent Event;
    // A zero timeout makes this non-blocking: it drains the queued events and returns.
    while (enet_host_service(State->Host, &Event, 0) > 0)
    {
        switch (Event.type)
        {
        case ENET_EVENT_TYPE_CONNECT:
            Events.push_back({ENetEventKind::Connected, RegisterPeer(Event.peer), {}});
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
        {
            // RegisterPeer gives an id even to a peer that disconnects before any other event, so
            // the event always carries one. The id is then removed and zeroed so that a reused
            // ENet peer slot gets a fresh id.
            const int32_t Id = RegisterPeer(Event.peer);
            std::erase(State->Peers, Event.peer);
            SetPeerId(Event.peer, 0);
            Events.push_back({ENetEventKind::Disconnected, Id, {}});
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
        {
            const uint8_t* Data = Event.packet->data;
            // The bytes are copied because the packet is destroyed right after.
            Events.push_back({ENetEventKind::Received, RegisterPeer(Event.peer),
                              std::vector<uint8_t>(Data, Data + Event.packet->dataLength)});
            enet_packet_destroy(Event.packet);
            break;
        }
        default:
            break;
        }
    }
    return Events;
}

namespace
{
ENetPacket* CreatePacket(const std::vector<uint8_t>& Bytes, uint8_t Channel)
{
    // Channels other than 0 send large packets as unreliable fragments, so those packets are not
    // made reliable.
    const uint32_t Flags = Channel == 0 ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    return enet_packet_create(Bytes.data(), Bytes.size(), Flags);
}

ENetPeer* FindPeer(const std::vector<ENetPeer*>& Peers, int32_t PeerId)
{
    const auto Found =
        std::find_if(Peers.begin(), Peers.end(), [PeerId](const ENetPeer* Peer) { return PeerIdOf(Peer) == PeerId; });
    return Found == Peers.end() ? nullptr : *Found;
}
} // namespace

void FCoopTransport::SendToPeer(int32_t PeerId, const std::vector<uint8_t>& Bytes, uint8_t Channel)
{
    if (State->Host == nullptr)
    {
        return;
    }
    ENetPeer* Peer = FindPeer(State->Peers, PeerId);
    // An unknown id, such as one already dropped or disconnected, is ignored.
    if (Peer == nullptr)
    {
        return;
    }
    ENetPacket* Packet = CreatePacket(Bytes, Channel);
    // A failed send that no peer holds a reference to would otherwise never be freed.
    if (Packet != nullptr && enet_peer_send(Peer, Channel, Packet) < 0 && Packet->referenceCount == 0)
    {
        enet_packet_destroy(Packet);
    }
}

void FCoopTransport::DropPeer(int32_t PeerId)
{
    ENetPeer* Peer = FindPeer(State->Peers, PeerId);
    if (Peer == nullptr)
    {
        return;
    }
    // The id is removed before the disconnect, so FindPeer no longer reaches this peer.
    std::erase(State->Peers, Peer);
    SetPeerId(Peer, 0);
    enet_peer_disconnect_now(Peer, 0);
}

void FCoopTransport::Broadcast(const std::vector<uint8_t>& Bytes, uint8_t Channel)
{
    if (State->Host == nullptr)
    {
        return;
    }
    ENetPacket* Packet = CreatePacket(Bytes, Channel);
    if (Packet == nullptr)
    {
        return;
    }
    // ENet frees the packet itself when no connected peer took it.
    enet_host_broadcast(State->Host, Channel, Packet);
}

void FCoopTransport::Close()
{
    if (State->Host != nullptr)
    {
        const size_t Waiting = State->Peers.size();
        for (ENetPeer* Peer : State->Peers)
        {
            enet_peer_disconnect(Peer, 0);
        }
        if (Waiting > 0)
        {
            size_t CountedOff = 0;
            const enet_uint32 Start = enet_time_get();
            ENetEvent Event;
            // This waits until a disconnect is seen for each peer or CoopCloseWaitMs passes,
            // servicing with 1 ms waits and freeing any packets that still arrive.
            while (CountedOff < Waiting && enet_time_get() - Start < CoopCloseWaitMs)
            {
                if (enet_host_service(State->Host, &Event, 1) <= 0)
                {
                    continue;
                }
                if (Event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    enet_packet_destroy(Event.packet);
                }
                else if (Event.type == ENET_EVENT_TYPE_DISCONNECT)
                {
                    ++CountedOff;
                }
            }
        }
        // The ids of peers that did not answer are zeroed before the host is destroyed.
        for (ENetPeer* Peer : State->Peers)
        {
            SetPeerId(Peer, 0);
        }
        enet_host_destroy(State->Host);
        State->Host = nullptr;
    }
    State->Peers.clear();
    State->bListening = false;
    if (State->bNetworkStarted)
    {
        ReleaseNetwork();
        State->bNetworkStarted = false;
    }
}

bool FCoopTransport::IsOpen() const
{
    return State->Host != nullptr;
}

bool FCoopTransport::IsListening() const
{
    return State->bListening;
}

size_t FCoopTransport::PeerCount() const
{
    return State->Peers.size();
}

uint16_t FCoopTransport::BoundPort() const
{
    if (State->Host == nullptr)
    {
        return 0;
    }
    ENetAddress Address{};
    // The socket's actual address is read; the port is 0 when the host is closed or the query
    // fails.
    if (enet_socket_get_address(State->Host->socket, &Address) != 0)
    {
        return 0;
    }
    return Address.port;
}

uint64_t FCoopTransport::ReceivedBytes() const
{
    return State->Host == nullptr ? 0 : State->Host->totalReceivedData;
}
