#pragma once

// Finding co-op games on the local network: a host answers the question
// "TALOX?" with "TALOX!" and its player's name; the join screen asks about
// once a second and lists who answered. Plain datagram sockets beside ENet.

#include <cstdint>
#include <enet/enet.h>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint16_t LanDiscoveryPort = 47211;
inline constexpr uint32_t LanQuestionIntervalMs = 1000;
inline constexpr size_t LanReceiveBufferSize = 256;
inline constexpr std::string_view LanQuestion = "TALOX?";
inline constexpr std::string_view LanAnswerPrefix = "TALOX!";
inline constexpr std::string_view LanQuestionAddress = "255.255.255.255";

struct FLanGame
{
    std::string Address;
    std::string HostName;
};

class FLanDiscovery
{
public:
    FLanDiscovery() = default;
    ~FLanDiscovery();
    FLanDiscovery(const FLanDiscovery&) = delete;
    FLanDiscovery& operator=(const FLanDiscovery&) = delete;

    // The host's responder. Port 0 binds any free port (tests).
    bool OpenResponder(std::string_view AnswerText, uint16_t Port = LanDiscoveryPort);
    // The join screen's searcher; the question goes to the given address
    // (the limited broadcast unless a test points it at loopback).
    bool OpenSearch(std::string_view QuestionAddress = LanQuestionAddress, uint16_t QuestionPort = LanDiscoveryPort);
    void Close();
    void Poll(uint32_t NowMs);

    bool IsOpen() const { return bSocketOpen; }
    bool IsAnswerMode() const { return bAnswerMode; }
    const std::vector<FLanGame>& Games() const { return FoundGames; }
    uint16_t BoundPort() const;

private:
    bool OpenSocket();
    void AskIfDue(uint32_t NowMs);
    void HandleDatagram(const uint8_t* Data, size_t Size, uint32_t SenderHost, uint16_t SenderPort);

    ENetSocket Socket = ENET_SOCKET_NULL;
    bool bSocketOpen = false;
    bool bAnswerMode = false;
    bool bNetworkStarted = false;
    std::string AnswerText;
    uint32_t LastQuestionTime = 0;
    bool bQuestionSent = false;
    std::vector<FLanGame> FoundGames;
    uint32_t QuestionHost = 0;
    uint16_t QuestionPort = LanDiscoveryPort;
};
