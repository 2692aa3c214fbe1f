/*
 * Decodes co-op messages for FCoopLink and routes each one to the host or client handler by role.
 * The host admits a peer on Hello by giving it the lowest free number and catching it up on the
 * running level. It accepts craft states and pause toggles only from admitted peers. A client
 * ignores everything except Welcome and Refuse until it is joined; after that it fills the buffers
 * that its Take methods empty.
 */
#include "Coop/Session/CoopLink.h"
#include "Coop/Session/CraftStateChecks.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Appends and keeps only the newest Limit entries.
template <typename T>
void AppendBounded(std::vector<T>& Into, std::vector<T>&& More, size_t Limit)
{
    Into.insert(Into.end(), std::make_move_iterator(More.begin()), std::make_move_iterator(More.end()));
    if (Into.size() > Limit)
    {
        // For example, 1000 held plus 100 more with a Limit of 1024 gives 1100, so the oldest 76
        // are erased.
        Into.erase(Into.begin(), Into.end() - static_cast<ptrdiff_t>(Limit));
    }
}

std::optional<uint8_t> LowestFreeNumber(const std::vector<FCoopPlayer>& Players)
{
    // Number 0 belongs to the host, so the search starts at 1: with players 0, 1 and 3 it returns
    // 2, and it returns none when every number is taken.
    for (uint8_t Number = 1; Number < CoopMaxPlayers; ++Number)
    {
        const bool bTaken = std::any_of(Players.begin(), Players.end(),
                                        [Number](const FCoopPlayer& Player) { return Player.Number == Number; });
        if (!bTaken)
        {
            return Number;
        }
    }
    return std::nullopt;
}
} // namespace

void FCoopLink::OnMessage(int32_t PeerId, std::span<const uint8_t> Bytes)
{
    const std::optional<ECoopMessage> Type = CoopMessageType(Bytes);
    if (!Type)
    {
        return;
    }
    FNetReader Reader(Bytes.data() + 1, Bytes.size() - 1);
    if (bHost)
    {
        OnHostMessage(PeerId, *Type, Reader);
    }
    else
    {
        OnClientMessage(*Type, Reader);
    }
}

void FCoopLink::OnHostMessage(int32_t PeerId, ECoopMessage Type, FNetReader& Reader)
{
    switch (Type)
    {
    case ECoopMessage::Hello:
        // A repeated Hello from an admitted peer is ignored, so the peer cannot claim a second
        // number.
        if (!NumberOfPeer(PeerId))
        {
            Admit(PeerId, Reader);
        }
        break;
    case ECoopMessage::CraftState:
        AcceptCraftState(PeerId, Reader);
        break;
    case ECoopMessage::TogglePause:
        if (NumberOfPeer(PeerId))
        {
            ++PauseToggles;
        }
        break;
    default:
        break;
    }
}

void FCoopLink::Admit(int32_t PeerId, FNetReader& Reader)
{
    const std::optional<FCoopHello> Hello = ReadHello(Reader);
    if (!Hello)
    {
        // A malformed Hello gets no reply; the peer stays waiting until DropSilentPeers removes
        // it.
        return;
    }
    if (Hello->Version != CoopProtocolVersion)
    {
        // Refused peers also stay in WaitingPeers, so the same admit timeout drops them.
        Transport.SendToPeer(PeerId, WriteRefuse(ECoopRefuseReason::OtherVersion));
        return;
    }
    const std::optional<uint8_t> Number = LowestFreeNumber(Players);
    if (!Number)
    {
        Transport.SendToPeer(PeerId, WriteRefuse(ECoopRefuseReason::GameFull));
        return;
    }
    std::erase_if(WaitingPeers, [PeerId](const FWaitingPeer& Peer) { return Peer.PeerId == PeerId; });
    PeerNumbers.push_back({PeerId, *Number});
    Players.push_back({*Number, Hello->PlayerName});
    JoinedNumbers.push_back(*Number);
    std::printf("Co-op: %s joined as player %u\n", Hello->PlayerName.c_str(), static_cast<unsigned>(*Number));
    std::fflush(stdout);
    // Welcome goes first because the client ignores the player list and level messages until
    // Welcome marks it as joined.
    Transport.SendToPeer(PeerId, WriteWelcome(*Number));
    SendToPlayers(WritePlayerList(Players), 0);
    if (!LevelName.empty())
    {
        Transport.SendToPeer(PeerId, WriteLevelStart(LevelSerial, LevelName, LevelData));
        SendSpawns(PeerId, StoredSpawns);
    }
}

void FCoopLink::AcceptCraftState(int32_t PeerId, FNetReader& Reader)
{
    const std::optional<uint8_t> Number = NumberOfPeer(PeerId);
    const std::optional<FCoopCraftStateMessage> Message = ReadCraftStateMessage(Reader);
    // States from unadmitted peers, malformed messages and states stamped with another level's
    // serial are dropped.
    if (!Number || !Message || Message->Serial != LevelSerial)
    {
        return;
    }
    // CheckCraftState is called with its default limits, so only the non-finite check applies and
    // nothing is clamped.
    std::optional<FCoopCraftState> State = CheckCraftState(Message->State);
    if (!State)
    {
        return;
    }
    // The number comes from the peer mapping and not from the message, so a client can only fill
    // its own slot; a newer state overwrites an unread one.
    State->PlayerNumber = *Number;
    CraftStates[*Number] = *State;
}

void FCoopLink::OnClientMessage(ECoopMessage Type, FNetReader& Reader)
{
    if (Type == ECoopMessage::Welcome)
    {
        PlayerNumber = ReadWelcome(Reader);
        // A number outside 1 to CoopMaxPlayers - 1 leaves bJoined false, so the client keeps
        // ignoring everything except Welcome and Refuse.
        bJoined = PlayerNumber >= 1 && PlayerNumber < CoopMaxPlayers;
        std::printf("Co-op: joined as player %u\n", PlayerNumber);
        std::fflush(stdout);
        return;
    }
    if (Type == ECoopMessage::Refuse)
    {
        // Refuse only ends a session that is not yet joined; any reason other than GameFull is
        // shown as a version mismatch.
        if (!bJoined)
        {
            EndText = ReadRefuse(Reader) == static_cast<uint8_t>(ECoopRefuseReason::GameFull)
                          ? "The game is full."
                          : "The host plays another version.";
            bEnded = true;
            std::printf("Co-op: refused, %s\n", EndText.c_str());
            std::fflush(stdout);
        }
        return;
    }
    if (!bJoined)
    {
        return;
    }
    switch (Type)
    {
    case ECoopMessage::PlayerList:
        if (auto List = ReadPlayerList(Reader))
        {
            Players = std::move(*List);
        }
        break;
    case ECoopMessage::LevelStart:
        AcceptLevelStart(Reader);
        break;
    case ECoopMessage::Snapshot:
        // Only the newest snapshot of the current level is kept, and none is kept while a new
        // level waits, because its serial is not adopted yet.
        if (auto Snapshot = ReadSnapshot(Reader); Snapshot && Snapshot->Serial == LevelSerial && !PendingLevel)
        {
            NewestSnapshot = std::move(*Snapshot);
        }
        break;
    case ECoopMessage::Spawns:
        if (auto Spawns = ReadSpawns(Reader))
        {
            AppendBounded(ReceivedSpawns, std::move(*Spawns), CoopSpawnLimit);
        }
        break;
    case ECoopMessage::PlayerMessages:
        if (auto Messages = ReadPlayerMessages(Reader))
        {
            AppendBounded(PlayerMessages, std::move(*Messages), CoopPlayerMessageLimit);
        }
        break;
    case ECoopMessage::VoiceEvents:
        if (auto Events = ReadVoiceEvents(Reader))
        {
            AppendBounded(VoiceEvents, std::move(*Events), CoopVoiceEventLimit);
        }
        break;
    default:
        break;
    }
}

void FCoopLink::AcceptLevelStart(FNetReader& Reader)
{
    std::optional<FCoopLevelStart> Start = ReadLevelStart(Reader);
    if (!Start)
    {
        return;
    }
    // LevelData is replaced at once, while the serial waits in PendingSerial until TakeLevelStart;
    // a second LevelStart before that replaces the pending one.
    LevelData = std::move(Start->Data);
    PendingLevel = std::move(Start->LevelName);
    PendingSerial = Start->Serial;
    // The old level's spawns, snapshot and floating messages are discarded so that none of them
    // leak into the new level.
    ReceivedSpawns.clear();
    NewestSnapshot.reset();
    PlayerMessages.clear();
}
