// Feeds arbitrary messages to a co-op host or a joined client, as a hostile
// peer would: the first byte picks the side and the peer, the rest is a run
// of messages, each a two-byte little-endian length and that many bytes.
// Nothing may crash, and the buffers must stay within their limits. The two
// links live for the whole run, as a real game's would under a flood.
#include "Coop/Session/CoopLink.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace
{
std::unique_ptr<FCoopLink> MakeLink(bool bHost)
{
    if (bHost)
    {
        return FCoopLink::Host("Host", {.Port = 0, .LanPort = 0});
    }
    // Never polled, so nothing is sent to this address.
    std::unique_ptr<FCoopLink> Client = FCoopLink::Join("127.0.0.1", 9, "Client");
    if (Client)
    {
        Client->OnMessage(1, WriteWelcome(1));
    }
    return Client;
}

void CheckBounds(FCoopLink& Link)
{
    if (Link.GetPlayers().size() > CoopMaxPlayers && Link.IsHost())
    {
        __builtin_trap();
    }
    if (Link.TakeSpawns().size() > CoopSpawnLimit || Link.TakePlayerMessages().size() > CoopPlayerMessageLimit ||
        Link.TakeVoiceEvents().size() > CoopVoiceEventLimit)
    {
        __builtin_trap();
    }
    for (uint32_t Number = 0; Number < CoopMaxPlayers; ++Number)
    {
        const auto State = Link.TakeCraftState(Number);
        if (State && (State->PlayerNumber != Number || State->WeaponSlot < 1 || State->WeaponSlot > 9))
        {
            __builtin_trap();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
    {
        return 0;
    }
    const bool bHost = (Data[0] & 1) != 0;
    const int32_t PeerId = 1 + (Data[0] >> 1) % 4;
    static const std::unique_ptr<FCoopLink> Host = MakeLink(true);
    static const std::unique_ptr<FCoopLink> Client = MakeLink(false);
    FCoopLink* Link = bHost ? Host.get() : Client.get();
    if (Link == nullptr)
    {
        return 0;
    }
    size_t Position = 1;
    while (Position + 2 <= Size)
    {
        const size_t Length = std::min<size_t>(Data[Position] | Data[Position + 1] << 8, Size - Position - 2);
        Link->OnMessage(PeerId, std::span<const uint8_t>(Data + Position + 2, Length));
        Position += 2 + Length;
    }
    CheckBounds(*Link);
    return 0;
}
