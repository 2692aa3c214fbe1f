/*
 * Runs one side of a co-op session on top of FCoopTransport and FLanDiscovery. Poll must run each
 * frame: it services LAN discovery, turns transport events into OnConnected, OnDisconnected and
 * OnMessage calls, then drops connections that never introduced themselves. The host tracks
 * admitted peers with their numbers, waiting peers and the player list, and fans game state out to
 * admitted players. Received data waits in fields that the Take methods hand over once and then
 * empty.
 */
#include "Coop/Session/CoopLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace
{
// The count is cut to 32 bits and wraps about every 49.7 days; DropSilentPeers only subtracts two
// readings as unsigned values, which stays right across a wrap.
uint32_t SteadyMilliseconds()
{
    const auto Since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Since).count());
}

template <typename T>
std::vector<T> TakeAll(std::vector<T>& From)
{
    // A moved-from vector is valid but its contents are unspecified, so clear leaves the field
    // empty for the next batch.
    std::vector<T> Taken = std::move(From);
    From.clear();
    return Taken;
}
} // namespace

FCoopLink::FCoopLink() : NowMs(SteadyMilliseconds) {}

FCoopLink::~FCoopLink()
{
    Lan.Close();
    Transport.Close();
}

std::unique_ptr<FCoopLink> FCoopLink::Host(std::string_view PlayerName, const FCoopHostOptions& Options)
{
    std::unique_ptr<FCoopLink> Link(new FCoopLink());
    if (!Link->Transport.Listen(Options.Port))
    {
        return nullptr;
    }
    Link->bHost = true;
    Link->PlayerName = std::string(PlayerName.substr(0, CoopNameLimit));
    // Without a responder the game is still joined by address.
    Link->Lan.OpenResponder(Link->PlayerName, Options.LanPort);
    // The host is player 0 and is listed from the start, so LowestFreeNumber hands out numbers
    // from 1 up.
    Link->Players = {{0, Link->PlayerName}};
    std::printf("Co-op: hosting on UDP port %u\n", static_cast<unsigned>(Link->Transport.BoundPort()));
    return Link;
}

std::unique_ptr<FCoopLink> FCoopLink::Join(std::string_view HostText, uint16_t Port, std::string_view PlayerName)
{
    std::unique_ptr<FCoopLink> Link(new FCoopLink());
    // Success only means the connection attempt was queued; a later Poll sees it connect,
    // OnConnected sends Hello, and PlayerNumber stays 0 until Welcome arrives.
    if (!Link->Transport.Connect(HostText, Port))
    {
        return nullptr;
    }
    Link->PlayerName = std::string(PlayerName.substr(0, CoopNameLimit));
    std::printf("Co-op: joining %.*s:%u\n", static_cast<int>(HostText.size()), HostText.data(),
                static_cast<unsigned>(Port));
    return Link;
}

void FCoopLink::Poll()
{
    Lan.Poll(NowMs());
    for (FNetEvent& Event : Transport.Service())
    {
        switch (Event.Kind)
        {
        case ENetEventKind::Connected:
            OnConnected(Event.PeerId);
            break;
        case ENetEventKind::Disconnected:
            OnDisconnected(Event.PeerId);
            break;
        case ENetEventKind::Received:
            OnMessage(Event.PeerId, Event.Bytes);
            break;
        }
    }
    // This runs after the events, so a peer whose Hello arrived in this same Poll has already left
    // WaitingPeers in Admit.
    DropSilentPeers();
}

void FCoopLink::OnConnected(int32_t PeerId)
{
    if (bHost)
    {
        // The peer gets no number until Admit accepts its Hello; until then it only waits here
        // against the admit timeout.
        WaitingPeers.push_back({PeerId, NowMs()});
        return;
    }
    Transport.SendToPeer(PeerId, WriteHello(PlayerName));
}

void FCoopLink::OnDisconnected(int32_t PeerId)
{
    if (!bHost)
    {
        // A client's only peer is the host, so any disconnect ends the session.
        bEnded = true;
        std::printf("Co-op: the host is gone\n");
        std::fflush(stdout);
        return;
    }
    // A peer that disconnects before being admitted is only forgotten, because it has no number or
    // player entry.
    std::erase_if(WaitingPeers, [PeerId](const FWaitingPeer& Peer) { return Peer.PeerId == PeerId; });
    const std::optional<uint8_t> Number = NumberOfPeer(PeerId);
    if (!Number)
    {
        return;
    }
    std::erase_if(PeerNumbers, [PeerId](const FPeerNumber& Entry) { return Entry.PeerId == PeerId; });
    std::erase_if(Players, [Number](const FCoopPlayer& Player) { return Player.Number == *Number; });
    // This frees the number for LowestFreeNumber and drops any unread state, so a later joiner
    // with the same number does not inherit it.
    CraftStates[*Number].reset();
    LeftNumbers.push_back(*Number);
    std::printf("Co-op: player %u left\n", static_cast<unsigned>(*Number));
    std::fflush(stdout);
    // The players who stay would otherwise show the leaver until the next
    // one joins.
    SendToPlayers(WritePlayerList(Players), 0);
}

void FCoopLink::DropSilentPeers()
{
    const uint32_t Now = NowMs();
    std::erase_if(WaitingPeers,
                  [this, Now](const FWaitingPeer& Peer)
                  {
                      // The subtraction is unsigned: with SinceMs 4294967000 and Now 200 after a
                      // wrap, the age is 496.
                      if (Now - Peer.SinceMs < CoopAdmitTimeoutMs)
                      {
                          return false;
                      }
                      Transport.DropPeer(Peer.PeerId);
                      std::printf("Co-op: a connection that never introduced itself was dropped\n");
                      std::fflush(stdout);
                      return true;
                  });
}

std::optional<uint8_t> FCoopLink::NumberOfPeer(int32_t PeerId) const
{
    const auto Found = std::find_if(PeerNumbers.begin(), PeerNumbers.end(),
                                    [PeerId](const FPeerNumber& Entry) { return Entry.PeerId == PeerId; });
    return Found == PeerNumbers.end() ? std::nullopt : std::optional<uint8_t>(Found->Number);
}

std::optional<int32_t> FCoopLink::PeerOfNumber(uint32_t Number) const
{
    const auto Found = std::find_if(PeerNumbers.begin(), PeerNumbers.end(),
                                    [Number](const FPeerNumber& Entry) { return Entry.Number == Number; });
    // Player 0 never has a peer entry, so looking up the host's own number finds nothing.
    return Found == PeerNumbers.end() ? std::nullopt : std::optional<int32_t>(Found->PeerId);
}

void FCoopLink::SendToPlayers(const FCoopBytes& Bytes, uint8_t Channel)
{
    // Only admitted players hear the game; a peer that never said Hello, or
    // was refused, gets nothing.
    for (const FPeerNumber& Entry : PeerNumbers)
    {
        Transport.SendToPeer(Entry.PeerId, Bytes, Channel);
    }
}

void FCoopLink::StartLevel(std::string_view NewLevelName, std::optional<FCoopLevelData> Data)
{
    // LevelName stays set after this call, and Admit uses it to send the running level to each
    // later joiner.
    LevelName = std::string(NewLevelName.substr(0, CoopNameLimit));
    LevelData = std::move(Data);
    StoredSpawns.clear();
    // Clients stamp their craft states with the serial they adopted, so states from the old level
    // fail the serial check in AcceptCraftState.
    ++LevelSerial;
    SendToPlayers(WriteLevelStart(LevelSerial, LevelName, LevelData), 0);
}

std::optional<FCoopCraftState> FCoopLink::TakeCraftState(uint32_t Number)
{
    if (Number >= CoopMaxPlayers)
    {
        return std::nullopt;
    }
    // The state is copied out and then cleared, so each received state is handed over once; a
    // player who sent nothing since the last call yields none.
    std::optional<FCoopCraftState> Taken = CraftStates[Number];
    CraftStates[Number].reset();
    return Taken;
}

void FCoopLink::SendSnapshot(FCoopSnapshot Snapshot)
{
    Snapshot.Serial = LevelSerial;
    // Channel 1 is sent unreliably by the transport, so a lost snapshot is simply replaced by the
    // next one.
    SendToPlayers(WriteSnapshot(Snapshot), 1);
}

void FCoopLink::SendSpawns(std::optional<int32_t> PeerId, std::span<const FCoopSpawn> Spawns)
{
    if (Spawns.empty())
    {
        return;
    }
    const FCoopBytes Bytes = WriteSpawns(Spawns);
    // Admit uses a targeted send to catch a newcomer up from StoredSpawns, so those spawns are not
    // stored a second time.
    if (PeerId)
    {
        Transport.SendToPeer(*PeerId, Bytes);
        return;
    }
    SendToPlayers(Bytes, 0);
    StoredSpawns.insert(StoredSpawns.end(), Spawns.begin(), Spawns.end());
    if (StoredSpawns.size() > CoopSpawnLimit)
    {
        // Only the newest CoopSpawnLimit are kept: 4000 stored plus 200 new makes 4200, and the
        // oldest 104 are erased.
        StoredSpawns.erase(StoredSpawns.begin(), StoredSpawns.end() - CoopSpawnLimit);
    }
}

void FCoopLink::SendPlayerMessages(uint32_t Number, std::span<const FCoopPlayerMessage> Messages)
{
    const std::optional<int32_t> PeerId = PeerOfNumber(Number);
    // Nothing is sent when every entry carries an animation; if any entry is text, the whole span
    // is sent, animated entries included.
    const bool bAnyText =
        std::any_of(Messages.begin(), Messages.end(),
                    [](const FCoopPlayerMessage& Entry) { return !Entry.Message.Animation.has_value(); });
    if (PeerId && bAnyText)
    {
        Transport.SendToPeer(*PeerId, WritePlayerMessages(Messages));
    }
}

void FCoopLink::SendVoiceEvents(uint32_t Number, std::span<const FVoiceEvent> Events)
{
    const std::optional<int32_t> PeerId = PeerOfNumber(Number);
    if (PeerId && !Events.empty())
    {
        Transport.SendToPeer(*PeerId, WriteVoiceEvents(Events));
    }
}

std::vector<uint8_t> FCoopLink::TakeJoinedPlayers()
{
    return TakeAll(JoinedNumbers);
}

std::vector<uint8_t> FCoopLink::TakeLeftPlayers()
{
    return TakeAll(LeftNumbers);
}

uint32_t FCoopLink::TakePauseToggles()
{
    return std::exchange(PauseToggles, 0u);
}

std::optional<std::string> FCoopLink::TakeLevelStart()
{
    if (!PendingLevel)
    {
        return std::nullopt;
    }
    // The serial is adopted only when the game takes the level, so snapshots and craft states
    // carry the old serial until the new level is loaded.
    LevelSerial = PendingSerial;
    return std::exchange(PendingLevel, std::nullopt);
}

void FCoopLink::SendCraftState(const FCoopCraftState& State)
{
    // A client's transport has only the host as a peer, so the broadcast reaches just the host.
    Transport.Broadcast(WriteCraftStateMessage(LevelSerial, State), 1);
}

void FCoopLink::SendPauseToggle()
{
    Transport.Broadcast(WriteTogglePause(), 0);
}

std::optional<FCoopSnapshot> FCoopLink::TakeSnapshot()
{
    return std::exchange(NewestSnapshot, std::nullopt);
}

std::vector<FCoopSpawn> FCoopLink::TakeSpawns()
{
    // Spawns are held back while a level is pending. AcceptLevelStart already cleared the old
    // spawns, so what is held belongs to the new level.
    if (PendingLevel)
    {
        return {};
    }
    return TakeAll(ReceivedSpawns);
}

std::vector<FCoopPlayerMessage> FCoopLink::TakePlayerMessages()
{
    return TakeAll(PlayerMessages);
}

std::vector<FVoiceEvent> FCoopLink::TakeVoiceEvents()
{
    return TakeAll(VoiceEvents);
}
