/*
 * Tests LAN game discovery over loopback UDP. A searcher sends questions to a responder's port and
 * lists each game that answers. The responder replies only to the exact question, with its host
 * name. The tests drive both sides by calling Poll by hand, sleeping briefly so datagrams arrive
 * in between. A few tests send raw datagrams through an ENet socket to see exactly what the
 * responder returns.
 */
#include "Coop/Discovery/LanDiscovery.h"

#include <chrono>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace
{
// Polls both sides until the searcher lists the wanted number of games or a
// number of rounds pass. Each round advances the clock by a full question
// interval so a new question goes out.
void PollBoth(FLanDiscovery& Searcher, std::vector<FLanDiscovery*> Responders, int Rounds, uint32_t& Now)
{
    for (int Round = 0; Round < Rounds; ++Round)
    {
        Searcher.Poll(Now);
        // The short sleeps let each datagram cross loopback before the other side polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (FLanDiscovery* Responder : Responders)
        {
            Responder->Poll(Now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The second searcher poll reads the answers sent during this round.
        Searcher.Poll(Now);
        Now += LanQuestionIntervalMs;
    }
}

// A plain socket that sends one datagram and returns whatever comes back.
std::vector<uint8_t> Exchange(uint16_t Port, std::string_view Datagram, FLanDiscovery& Responder)
{
    ENetSocket Socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    enet_socket_set_option(Socket, ENET_SOCKOPT_NONBLOCK, 1);
    ENetAddress Target{};
    enet_address_set_host_ip(&Target, "127.0.0.1");
    Target.port = Port;
    ENetBuffer Out{const_cast<char*>(Datagram.data()), Datagram.size()};
    enet_socket_send(Socket, &Target, &Out, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The responder answers only inside Poll, so it is polled between the send and the receive.
    Responder.Poll(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    uint8_t Buffer[512];
    ENetBuffer In{Buffer, sizeof(Buffer)};
    ENetAddress From{};
    // The socket is non-blocking, so a missing answer returns at once with no length and becomes
    // an empty vector.
    const int Length = enet_socket_receive(Socket, &From, &In, 1);
    enet_socket_destroy(Socket);
    return Length > 0 ? std::vector<uint8_t>(Buffer, Buffer + Length) : std::vector<uint8_t>{};
}

std::string AsText(const std::vector<uint8_t>& Bytes)
{
    return {Bytes.begin(), Bytes.end()};
}
} // namespace

TEST(LanDiscovery, SearcherFindsAResponderOnLoopbackOnce)
{
    FLanDiscovery Responder;
    // Port 0 lets the responder take a free port, which BoundPort then reports.
    ASSERT_TRUE(Responder.OpenResponder("Jack", 0));
    FLanDiscovery Searcher;
    ASSERT_TRUE(Searcher.OpenSearch("127.0.0.1", Responder.BoundPort()));
    uint32_t Now = 5;
    PollBoth(Searcher, {&Responder}, 4, Now);
    // Four rounds ask four times, yet the same responder is listed once.
    ASSERT_EQ(Searcher.Games().size(), 1u);
    EXPECT_EQ(Searcher.Games()[0].Address, "127.0.0.1");
    EXPECT_EQ(Searcher.Games()[0].HostName, "Jack");

    // Opening the search again empties the list; the next poll asks again.
    ASSERT_TRUE(Searcher.OpenSearch("127.0.0.1", Responder.BoundPort()));
    EXPECT_TRUE(Searcher.Games().empty());
    PollBoth(Searcher, {&Responder}, 2, Now);
    EXPECT_EQ(Searcher.Games().size(), 1u);
}

TEST(LanDiscovery, ResponderAnswersOnlyTheExactQuestion)
{
    FLanDiscovery Responder;
    ASSERT_TRUE(Responder.OpenResponder("Jack", 0));
    const uint16_t Port = Responder.BoundPort();
    // Only the exact "TALOX?" gets "TALOX!" followed by the name. An extra byte, the answer
    // prefix, or a cut question gets nothing back.
    EXPECT_EQ(AsText(Exchange(Port, "TALOX?", Responder)), "TALOX!Jack");
    EXPECT_TRUE(Exchange(Port, "TALOX?!", Responder).empty());
    EXPECT_TRUE(Exchange(Port, "TALOX!", Responder).empty());
    EXPECT_TRUE(Exchange(Port, "TALOX", Responder).empty());
}

TEST(LanDiscovery, EmptyNameAnswersWithThePrefixAlone)
{
    FLanDiscovery Responder;
    ASSERT_TRUE(Responder.OpenResponder("", 0));
    EXPECT_EQ(AsText(Exchange(Responder.BoundPort(), "TALOX?", Responder)), "TALOX!");

    FLanDiscovery Searcher;
    ASSERT_TRUE(Searcher.OpenSearch("127.0.0.1", Responder.BoundPort()));
    uint32_t Now = 0;
    PollBoth(Searcher, {&Responder}, 3, Now);
    ASSERT_EQ(Searcher.Games().size(), 1u);
    EXPECT_EQ(Searcher.Games()[0].HostName, "");
}

TEST(LanDiscovery, AnswersLongerThanTheBufferAreNeverListed)
{
    FLanDiscovery LongName;
    // "TALOX!" plus 251 characters is 257 bytes, and this answer is never listed; with 250
    // characters the answer is 256 bytes and is listed.
    ASSERT_TRUE(LongName.OpenResponder(std::string(251, 'n'), 0));
    FLanDiscovery Searcher;
    ASSERT_TRUE(Searcher.OpenSearch("127.0.0.1", LongName.BoundPort()));
    uint32_t Now = 0;
    PollBoth(Searcher, {&LongName}, 3, Now);
    EXPECT_TRUE(Searcher.Games().empty());

    // A fitting answer in a later poll is still taken.
    FLanDiscovery Fits;
    ASSERT_TRUE(Fits.OpenResponder(std::string(250, 'n'), 0));
    // Reopening points the searcher at the second responder and clears the list.
    ASSERT_TRUE(Searcher.OpenSearch("127.0.0.1", Fits.BoundPort()));
    PollBoth(Searcher, {&Fits}, 3, Now);
    ASSERT_EQ(Searcher.Games().size(), 1u);
    EXPECT_EQ(Searcher.Games()[0].HostName.size(), 250u);
}

TEST(LanDiscovery, ResponderSurvivesRandomDatagrams)
{
    FLanDiscovery Responder;
    ASSERT_TRUE(Responder.OpenResponder("Jack", 0));
    const uint16_t Port = Responder.BoundPort();
    ENetSocket Noise = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress Target{};
    enet_address_set_host_ip(&Target, "127.0.0.1");
    Target.port = Port;
    // A fixed seed makes the noise the same on every run.
    std::mt19937 Random(99);
    for (int Round = 0; Round < 300; ++Round)
    {
        std::vector<uint8_t> Bytes(1 + Random() % 600);
        for (uint8_t& Byte : Bytes)
        {
            Byte = static_cast<uint8_t>(Random());
        }
        ENetBuffer Buffer{Bytes.data(), Bytes.size()};
        enet_socket_send(Noise, &Target, &Buffer, 1);
        // The responder polls only every twentieth datagram, so most of the noise queues in its
        // socket.
        if (Round % 20 == 0)
        {
            Responder.Poll(0);
        }
    }
    enet_socket_destroy(Noise);
    // A datagram too long for the buffer ends a poll, so draining the noise
    // takes a poll per long datagram.
    for (int Round = 0; Round < 400; ++Round)
    {
        Responder.Poll(0);
    }
    // After the noise is drained, the exact question still gets its normal answer.
    EXPECT_EQ(AsText(Exchange(Port, "TALOX?", Responder)), "TALOX!Jack");
}

TEST(LanDiscovery, ClosedDiscoveryDoesNothing)
{
    FLanDiscovery Discovery;
    // Polling a discovery that was never opened leaves it closed and its list empty.
    Discovery.Poll(1000);
    EXPECT_FALSE(Discovery.IsOpen());
    EXPECT_TRUE(Discovery.Games().empty());
}
