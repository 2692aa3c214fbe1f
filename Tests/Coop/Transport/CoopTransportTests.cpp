#include "Coop/Transport/CoopTransport.h"
#include "Coop/Transport/NetWire.h"
#include "Coop/Transport/NetworkStart.h"

#include <algorithm>
#include <chrono>
#include <enet/enet.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

namespace
{
using FClock = std::chrono::steady_clock;

struct FEndpoint
{
    FCoopTransport Transport;
    std::vector<FNetEvent> Events;
};

// Services every endpoint until the condition holds or the time runs out.
bool PumpUntil(std::vector<FEndpoint*> Endpoints, const std::function<bool()>& bDone, int TimeoutMs = 3000)
{
    const auto Deadline = FClock::now() + std::chrono::milliseconds(TimeoutMs);
    while (FClock::now() < Deadline)
    {
        for (FEndpoint* Endpoint : Endpoints)
        {
            for (FNetEvent& Event : Endpoint->Transport.Service())
            {
                Endpoint->Events.push_back(std::move(Event));
            }
        }
        if (bDone())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return bDone();
}

size_t CountEvents(const FEndpoint& Endpoint, ENetEventKind Kind)
{
    return static_cast<size_t>(std::count_if(Endpoint.Events.begin(), Endpoint.Events.end(),
                                             [Kind](const FNetEvent& Event) { return Event.Kind == Kind; }));
}

std::vector<uint8_t> Message(std::string_view Text)
{
    std::vector<uint8_t> Bytes;
    WriteNetString(Bytes, Text, 64);
    return Bytes;
}

std::string TextOf(const FNetEvent& Event)
{
    FNetReader Reader(Event.Bytes);
    return Reader.ReadString(64);
}

class CoopTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Host.Transport.Listen(0));
        Port = Host.Transport.BoundPort();
        ASSERT_NE(Port, 0);
    }

    std::unique_ptr<FEndpoint> Join()
    {
        auto Client = std::make_unique<FEndpoint>();
        EXPECT_TRUE(Client->Transport.Connect("127.0.0.1", Port));
        return Client;
    }

    FEndpoint Host;
    uint16_t Port = 0;
};
} // namespace

TEST_F(CoopTransportTest, ThreeClientsConnectAndExchangeMessagesAFourthIsRefused)
{
    std::vector<std::unique_ptr<FEndpoint>> Clients;
    for (int Index = 0; Index < 3; ++Index)
    {
        Clients.push_back(Join());
    }
    std::vector<FEndpoint*> All{&Host};
    for (auto& Client : Clients)
    {
        All.push_back(Client.get());
    }

    ASSERT_TRUE(PumpUntil(All,
                          [&]
                          {
                              return CountEvents(Host, ENetEventKind::Connected) == 3 &&
                                     std::all_of(Clients.begin(), Clients.end(),
                                                 [](auto& Client)
                                                 { return CountEvents(*Client, ENetEventKind::Connected) == 1; });
                          }));
    std::vector<int32_t> Ids;
    for (const FNetEvent& Event : Host.Events)
    {
        Ids.push_back(Event.PeerId);
    }
    EXPECT_EQ(Ids, (std::vector<int32_t>{1, 2, 3}));

    // The host reaches one client reliably and all of them on both channels.
    Host.Transport.SendToPeer(2, Message("only you"));
    Host.Transport.Broadcast(Message("reliable"), 0);
    Host.Transport.Broadcast(Message("unreliable"), 1);
    for (auto& Client : Clients)
    {
        Client->Transport.Broadcast(Message("from client"), 0);
    }
    ASSERT_TRUE(PumpUntil(All,
                          [&]
                          {
                              return CountEvents(Host, ENetEventKind::Received) == 3 &&
                                     std::all_of(Clients.begin(), Clients.end(),
                                                 [](auto& Client)
                                                 { return CountEvents(*Client, ENetEventKind::Received) >= 2; });
                          }));
    for (size_t Index = 0; Index < Clients.size(); ++Index)
    {
        std::vector<std::string> Texts;
        for (const FNetEvent& Event : Clients[Index]->Events)
        {
            if (Event.Kind == ENetEventKind::Received)
            {
                Texts.push_back(TextOf(Event));
            }
        }
        EXPECT_EQ(std::count(Texts.begin(), Texts.end(), "only you"), Index == 1 ? 1 : 0);
        EXPECT_EQ(std::count(Texts.begin(), Texts.end(), "reliable"), 1);
    }

    auto Fourth = Join();
    All.push_back(Fourth.get());
    PumpUntil(
        All, [] { return false; }, 700);
    EXPECT_EQ(CountEvents(*Fourth, ENetEventKind::Connected), 0u);
    EXPECT_EQ(CountEvents(Host, ENetEventKind::Connected), 3u);
    EXPECT_EQ(Host.Transport.PeerCount(), 3u);
}

TEST_F(CoopTransportTest, PeerIdsAreNeverReused)
{
    auto First = Join();
    ASSERT_TRUE(PumpUntil({&Host, First.get()}, [&] { return CountEvents(Host, ENetEventKind::Connected) == 1; }));
    First->Transport.Close();
    ASSERT_TRUE(PumpUntil({&Host}, [&] { return CountEvents(Host, ENetEventKind::Disconnected) == 1; }));
    EXPECT_EQ(Host.Transport.PeerCount(), 0u);

    auto Second = Join();
    ASSERT_TRUE(PumpUntil({&Host, Second.get()}, [&] { return CountEvents(Host, ENetEventKind::Connected) == 2; }));
    EXPECT_EQ(Host.Events.front().PeerId, 1);
    EXPECT_EQ(Host.Events.back().PeerId, 2);
}

TEST_F(CoopTransportTest, CloseIsBoundedWhenPeersDoNotAnswer)
{
    auto Silent = Join();
    ASSERT_TRUE(PumpUntil({&Host, Silent.get()}, [&] { return CountEvents(Host, ENetEventKind::Connected) == 1; }));
    // The client stops servicing: it never acknowledges the goodbye.
    const auto Start = FClock::now();
    Host.Transport.Close();
    const auto Waited = std::chrono::duration_cast<std::chrono::milliseconds>(FClock::now() - Start).count();
    EXPECT_GE(Waited, 190);
    EXPECT_LT(Waited, 2000);
    EXPECT_FALSE(Host.Transport.IsOpen());
}

TEST(CoopTransport, CloseWithoutPeersDoesNotWaitAndReleasesTheNetwork)
{
    const unsigned Before = NetworkStartCount();
    FCoopTransport Transport;
    ASSERT_TRUE(Transport.Listen(0));
    EXPECT_EQ(NetworkStartCount(), Before + 1);
    // Without peers there is no goodbye to wait for: the close returns well
    // before the wait it would give an answering peer, however busy the
    // machine.
    const auto Start = FClock::now();
    Transport.Close();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(FClock::now() - Start).count(), CoopCloseWaitMs);
    EXPECT_EQ(NetworkStartCount(), Before);
    Transport.Close();
    EXPECT_EQ(NetworkStartCount(), Before);
}

TEST(CoopTransport, SendingWhileClosedOrToUnknownPeersIsDropped)
{
    FCoopTransport Transport;
    Transport.SendToPeer(1, {1, 2, 3});
    Transport.Broadcast({1, 2, 3}, 1);
    EXPECT_TRUE(Transport.Service().empty());
    ASSERT_TRUE(Transport.Listen(0));
    Transport.SendToPeer(7, {1});
    Transport.Broadcast({1}, 0);
    EXPECT_TRUE(Transport.Service().empty());
}

TEST(CoopTransport, UnresolvableHostFails)
{
    FCoopTransport Transport;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Transport.Connect("no-such-host.invalid", 47210));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot resolve no-such-host.invalid\n");
}

TEST_F(CoopTransportTest, HostKeepsServingItsPeersUnderRandomPackets)
{
    auto Client = Join();
    ASSERT_TRUE(PumpUntil({&Host, Client.get()}, [&] { return CountEvents(Host, ENetEventKind::Connected) == 1; }));

    ENetSocket Noise = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ASSERT_NE(Noise, ENET_SOCKET_NULL);
    ENetAddress Target{};
    enet_address_set_host_ip(&Target, "127.0.0.1");
    Target.port = Port;
    std::mt19937 Random(1234);
    for (int Round = 0; Round < 500; ++Round)
    {
        std::vector<uint8_t> Bytes(Random() % 300);
        for (uint8_t& Byte : Bytes)
        {
            Byte = static_cast<uint8_t>(Random());
        }
        ENetBuffer Buffer{Bytes.data(), Bytes.size()};
        enet_socket_send(Noise, &Target, &Buffer, 1);
        if (Round % 50 == 0)
        {
            Host.Transport.Service();
        }
    }
    enet_socket_destroy(Noise);

    Client->Transport.Broadcast(Message("still here"), 0);
    ASSERT_TRUE(PumpUntil({&Host, Client.get()},
                          [&]
                          {
                              return std::any_of(Host.Events.begin(), Host.Events.end(),
                                                 [](const FNetEvent& Event) {
                                                     return Event.Kind == ENetEventKind::Received &&
                                                            TextOf(Event) == "still here";
                                                 });
                          }));
    EXPECT_EQ(Host.Transport.PeerCount(), 1u);
}

// A host that services no network for longer than ENet's own five-second
// limit, as while it loads a level on a busy machine, keeps its client; the
// client sends reliably all the while, so every unanswered message counts.
TEST_F(CoopTransportTest, APeerThatIsSilentForSecondsIsNotGivenUp)
{
    std::unique_ptr<FEndpoint> Client = Join();
    ASSERT_TRUE(PumpUntil({&Host, Client.get()}, [&] { return CountEvents(*Client, ENetEventKind::Connected) == 1; }));
    // A while of play first: ENet's retry interval shrinks to the fast round
    // trip it measures, and the limit with it.
    for (int Exchange = 0; Exchange < 200; ++Exchange)
    {
        Client->Transport.Broadcast(Message("craft"), 0);
        Host.Transport.Broadcast(Message("snapshot"), 0);
        PumpUntil(
            {&Host, Client.get()}, [] { return false; }, 10);
    }
    Host.Events.clear();
    const auto Silent = FClock::now() + std::chrono::milliseconds(12000);
    while (FClock::now() < Silent)
    {
        Client->Transport.Broadcast(Message("still here?"), 0);
        for (FNetEvent& Event : Client->Transport.Service())
        {
            Client->Events.push_back(std::move(Event));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The host, back, takes what was sent meanwhile.
    EXPECT_TRUE(PumpUntil({&Host, Client.get()},
                          [&]
                          {
                              return std::any_of(Host.Events.begin(), Host.Events.end(),
                                                 [](const FNetEvent& Event) {
                                                     return Event.Kind == ENetEventKind::Received &&
                                                            TextOf(Event) == "still here?";
                                                 });
                          }));
    EXPECT_EQ(CountEvents(*Client, ENetEventKind::Disconnected), 0u);
    EXPECT_EQ(CountEvents(Host, ENetEventKind::Disconnected), 0u);
}
