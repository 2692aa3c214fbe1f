/*
 * Runs LAN discovery on one non-blocking datagram socket in one of two modes: a responder bound to
 * the discovery port that answers the exact question, or a searcher that sends the question on a
 * timer and collects the answers. Both open paths close any earlier socket first, and Close gives
 * back the network start only when one was taken. Poll drives either mode: the searcher first
 * sends its question if it is due, then every waiting datagram is drained and passed to
 * HandleDatagram. Found games are keyed by sender address, so repeated answers from one host add a
 * single entry.
 */
#include "Coop/Discovery/LanDiscovery.h"

#include "Coop/Transport/NetworkStart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

FLanDiscovery::~FLanDiscovery()
{
    // Close frees both the socket and the network start count, so an object dropped while open
    // gives back both.
    Close();
}

void FLanDiscovery::Close()
{
    if (bSocketOpen)
    {
        enet_socket_destroy(Socket);
        Socket = ENET_SOCKET_NULL;
        bSocketOpen = false;
    }
    if (bNetworkStarted)
    {
        ReleaseNetwork();
        bNetworkStarted = false;
    }
}

// A non-blocking datagram socket holding one count of the network start; a
// socket that cannot be made keeps the count until the next close.
bool FLanDiscovery::OpenSocket()
{
    bNetworkStarted = StartNetwork();
    if (!bNetworkStarted)
    {
        return false;
    }
    Socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (Socket == ENET_SOCKET_NULL)
    {
        return false;
    }
    bSocketOpen = true;
    enet_socket_set_option(Socket, ENET_SOCKOPT_NONBLOCK, 1);
    return true;
}

bool FLanDiscovery::OpenResponder(std::string_view Text, uint16_t Port)
{
    // Closing first means a reopen never holds two sockets or two network starts.
    Close();
    if (!OpenSocket())
    {
        return false;
    }
    // Address reuse is set before the bind, so the responder's port can be bound again while an
    // earlier socket on it lingers.
    enet_socket_set_option(Socket, ENET_SOCKOPT_REUSEADDR, 1);
    ENetAddress Address{};
    Address.host = ENET_HOST_ANY;
    Address.port = Port;
    // A failed bind closes everything, so IsOpen is false afterwards and a later open starts
    // fresh.
    if (enet_socket_bind(Socket, &Address) != 0)
    {
        std::fprintf(stderr, "Cannot answer LAN searches on UDP port %u\n", static_cast<unsigned>(Port));
        Close();
        return false;
    }
    bAnswerMode = true;
    AnswerText = Text;
    return true;
}

bool FLanDiscovery::OpenSearch(std::string_view Address, uint16_t Port)
{
    Close();
    // The search state is reset before anything can fail, so even a failed open leaves an empty
    // list and a question that goes out on the first poll.
    bAnswerMode = false;
    bQuestionSent = false;
    LastQuestionTime = 0;
    FoundGames.clear();
    ENetAddress Target{};
    // The address must be numeric IP text; a parse failure returns before the socket or the
    // network start is taken.
    if (enet_address_set_host_ip(&Target, std::string(Address).c_str()) != 0)
    {
        return false;
    }
    QuestionHost = Target.host;
    QuestionPort = Port;

    if (!OpenSocket())
    {
        return false;
    }
    enet_socket_set_option(Socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress Any{};
    Any.host = ENET_HOST_ANY;
    Any.port = 0;
    // Port 0 lets the system pick the local port; answers come back to it, and BoundPort reports
    // it.
    enet_socket_bind(Socket, &Any);
    return true;
}

uint16_t FLanDiscovery::BoundPort() const
{
    ENetAddress Address{};
    // 0 also stands for a closed socket or an address that cannot be read.
    if (!bSocketOpen || enet_socket_get_address(Socket, &Address) != 0)
    {
        return 0;
    }
    return Address.port;
}

void FLanDiscovery::AskIfDue(uint32_t NowMs)
{
    // Unsigned subtraction survives a wrap of the millisecond clock: last 4294967000 and now 5
    // give 301, which is still under the interval. Before the first send bQuestionSent is false,
    // so the question goes out at once.
    if (bQuestionSent && NowMs - LastQuestionTime < LanQuestionIntervalMs)
    {
        return;
    }
    bQuestionSent = true;
    LastQuestionTime = NowMs;
    ENetAddress Target{};
    Target.host = QuestionHost;
    Target.port = QuestionPort;
    ENetBuffer Buffer{};
    // The buffer type takes a mutable pointer, so the constant question text is cast to fit it.
    Buffer.data = const_cast<char*>(LanQuestion.data());
    Buffer.dataLength = LanQuestion.size();
    enet_socket_send(Socket, &Target, &Buffer, 1);
}

void FLanDiscovery::Poll(uint32_t NowMs)
{
    if (!bSocketOpen)
    {
        return;
    }
    if (!bAnswerMode)
    {
        AskIfDue(NowMs);
    }
    // 256 bytes holds the question or an answer with a short name; a longer datagram ends the
    // poll, as the comment below notes.
    uint8_t Received[LanReceiveBufferSize];
    for (;;)
    {
        ENetAddress Sender{};
        ENetBuffer Buffer{};
        Buffer.data = Received;
        Buffer.dataLength = sizeof(Received);
        // A failure, nothing waiting (0) or a truncated datagram (reported as
        // a failure) ends the poll.
        const int Length = enet_socket_receive(Socket, &Sender, &Buffer, 1);
        if (Length <= 0)
        {
            return;
        }
        // The received bytes are only valid until the next receive, so HandleDatagram copies what
        // it keeps.
        HandleDatagram(Received, static_cast<size_t>(Length), Sender.host, Sender.port);
    }
}

void FLanDiscovery::HandleDatagram(const uint8_t* Data, size_t Size, uint32_t SenderHost, uint16_t SenderPort)
{
    const std::string_view Datagram(reinterpret_cast<const char*>(Data), Size);
    if (bAnswerMode)
    {
        // Only the exact question is answered, and only with the prefix and
        // the host's name: the responder must not serve as an amplifier.
        if (Datagram != LanQuestion)
        {
            return;
        }
        std::string Answer(LanAnswerPrefix);
        Answer += AnswerText;
        ENetAddress Target{};
        Target.host = SenderHost;
        Target.port = SenderPort;
        ENetBuffer Buffer{};
        Buffer.data = Answer.data();
        Buffer.dataLength = Answer.size();
        enet_socket_send(Socket, &Target, &Buffer, 1);
        return;
    }
    // Anything without the answer prefix is ignored by a searcher, including questions from other
    // searchers.
    if (!Datagram.starts_with(LanAnswerPrefix))
    {
        return;
    }
    ENetAddress From{};
    From.host = SenderHost;
    char AddressText[64];
    // The sender is stored as IP text; a failed conversion drops the answer.
    if (enet_address_get_host_ip(&From, AddressText, sizeof(AddressText)) != 0)
    {
        return;
    }
    // A host that has already answered keeps its first name; later answers from the same address
    // change nothing.
    const bool bKnown = std::any_of(FoundGames.begin(), FoundGames.end(),
                                    [&](const FLanGame& Game) { return Game.Address == AddressText; });
    if (bKnown)
    {
        return;
    }
    // The host name is whatever follows the prefix; an answer that is only the prefix lists the
    // host with an empty name.
    FoundGames.push_back({AddressText, std::string(Datagram.substr(LanAnswerPrefix.size()))});
}
