/*
 * Tests the co-op session link between a host and its clients over loopback. The tests cover
 * joining and player numbers, refusals, level starts for late joiners, snapshots, craft states,
 * pause toggles, per-player messages and voices, timeouts for silent peers, and resilience to junk
 * traffic. CoopLinkTest starts a host on a free port whose clock reads FakeNow, so admission
 * timeouts move only when a test advances it. Real links are polled together by PollUntil, while
 * raw FCoopTransport peers send only the bytes a test chooses. Some tests skip the network and
 * feed messages straight to OnMessage with made-up peer ids.
 */
#include "Coop/Session/CoopLink.h"
#include "Coop/Session/CoopStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace
{
using FClock = std::chrono::steady_clock;

// Polls every link until the condition holds or the time runs out.
bool PollUntil(const std::vector<FCoopLink*>& Links, const std::function<bool()>& bDone,
               const std::vector<FCoopTransport*>& Raw = {}, std::vector<FNetEvent>* RawEvents = nullptr,
               int TimeoutMs = 3000)
{
    // The wait uses the real clock, separate from the host's fake clock.
    const auto Deadline = FClock::now() + std::chrono::milliseconds(TimeoutMs);
    while (FClock::now() < Deadline)
    {
        for (FCoopLink* Link : Links)
        {
            Link->Poll();
        }
        for (FCoopTransport* Transport : Raw)
        {
            for (FNetEvent& Event : Transport->Service())
            {
                if (RawEvents != nullptr)
                {
                    // Raw events are collected only when the caller asks for them; otherwise they
                    // are serviced and discarded.
                    RawEvents->push_back(std::move(Event));
                }
            }
        }
        if (bDone())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is checked once more after the deadline.
    return bDone();
}

// Polls for a while with no condition, to let stray traffic arrive.
void PollFor(const std::vector<FCoopLink*>& Links, int Milliseconds)
{
    const auto End = FClock::now() + std::chrono::milliseconds(Milliseconds);
    while (FClock::now() < End)
    {
        for (FCoopLink* Link : Links)
        {
            Link->Poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CoopLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostLink = FCoopLink::Host("Hosta", {.Port = 0, .LanPort = 0});
        ASSERT_TRUE(HostLink);
        // The host's time comes from FakeNow, not from a real clock.
        HostLink->NowMs = [this] { return FakeNow; };
    }

    FCoopLink* JoinClient(std::string_view Name)
    {
        Clients.push_back(FCoopLink::Join("127.0.0.1", HostLink->BoundPort(), Name));
        FCoopLink* Client = Clients.back().get();
        EXPECT_TRUE(Client);
        // Waits until the client has either joined or ended.
        EXPECT_TRUE(PollUntil(AllLinks(), [Client] { return Client->bJoined || Client->bEnded; }));
        return Client;
    }

    std::vector<FCoopLink*> AllLinks()
    {
        std::vector<FCoopLink*> Links{HostLink.get()};
        for (const auto& Client : Clients)
        {
            // Clients reset by a test are skipped.
            if (Client)
            {
                Links.push_back(Client.get());
            }
        }
        return Links;
    }

    // A peer that connects and then says only what the test makes it say.
    std::unique_ptr<FCoopTransport> ConnectRaw(std::vector<FNetEvent>& Events)
    {
        auto Raw = std::make_unique<FCoopTransport>();
        EXPECT_TRUE(Raw->Connect("127.0.0.1", HostLink->BoundPort()));
        // The count before connecting lets the wait recognise when this peer arrives.
        const size_t Peers = HostLink->ConnectedPeerCount();
        EXPECT_TRUE(PollUntil(
            AllLinks(), [&] { return HostLink->ConnectedPeerCount() > Peers; }, {Raw.get()}, &Events));
        return Raw;
    }

    uint32_t FakeNow = 1000;
    std::unique_ptr<FCoopLink> HostLink;
    std::vector<std::unique_ptr<FCoopLink>> Clients;
};

std::vector<uint8_t> NumbersOf(const std::vector<FCoopPlayer>& Players)
{
    std::vector<uint8_t> Numbers;
    for (const FCoopPlayer& Player : Players)
    {
        Numbers.push_back(Player.Number);
    }
    return Numbers;
}

FCoopCraftState CraftAt(float X)
{
    FCoopCraftState State;
    State.X = X;
    State.WeaponSlot = 2;
    return State;
}
} // namespace

TEST_F(CoopLinkTest, ClientsAreNumberedInTurnAndAFreedNumberIsReused)
{
    FCoopLink* First = JoinClient("One");
    FCoopLink* Second = JoinClient("Two");
    FCoopLink* Third = JoinClient("Three");
    EXPECT_EQ(First->GetPlayerNumber(), 1u);
    EXPECT_EQ(Second->GetPlayerNumber(), 2u);
    EXPECT_EQ(Third->GetPlayerNumber(), 3u);
    // Numbers are given out in join order, starting at 1 because the host is 0.
    EXPECT_EQ(HostLink->TakeJoinedPlayers(), (std::vector<uint8_t>{1, 2, 3}));
    // The host's player list reaches clients later, so the test polls for it.
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return First->GetPlayers().size() == 4; }));
    EXPECT_EQ(First->GetPlayers(), HostLink->GetPlayers());
    EXPECT_EQ(HostLink->GetPlayers().front(), (FCoopPlayer{0, "Hosta"}));

    Clients[1].reset();
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return HostLink->GetPlayers().size() == 3; }));
    EXPECT_EQ(HostLink->TakeLeftPlayers(), (std::vector<uint8_t>{2}));
    // The players who stay hear that the leaver is gone.
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return Third->GetPlayers().size() == 3; }));
    // The list keeps its gap at 2.
    EXPECT_EQ(NumbersOf(Third->GetPlayers()), (std::vector<uint8_t>{0, 1, 3}));

    FCoopLink* Fourth = JoinClient("Four");
    // The newcomer takes the lowest free number, 2.
    EXPECT_EQ(Fourth->GetPlayerNumber(), 2u);
}

TEST_F(CoopLinkTest, AHelloThatFindsEveryNumberTakenIsRefused)
{
    for (int32_t PeerId = 101; PeerId <= 103; ++PeerId)
    {
        // OnMessage with invented peer ids admits them as players 1 to 3.
        HostLink->OnMessage(PeerId, WriteHello("Fake"));
    }
    // The host plus three players fill the game, so peer 104 is refused.
    HostLink->OnMessage(104, WriteHello("Late"));
    EXPECT_EQ(NumbersOf(HostLink->GetPlayers()), (std::vector<uint8_t>{0, 1, 2, 3}));
    // A peer with a number saying Hello again changes nothing.
    HostLink->OnMessage(101, WriteHello("Again"));
    EXPECT_EQ(HostLink->GetPlayers().size(), 4u);
    EXPECT_EQ(HostLink->TakeJoinedPlayers(), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(CoopLinkTest, AnotherProtocolVersionIsRefusedOverTheWire)
{
    std::vector<FNetEvent> Events;
    auto Raw = ConnectRaw(Events);
    // Version 2 is refused with OtherVersion, and nobody is added.
    Raw->Broadcast(WriteHello("Old", 2), 0);
    ASSERT_TRUE(PollUntil(
        AllLinks(), [&] { return !Events.empty() && Events.back().Kind == ENetEventKind::Received; }, {Raw.get()},
        &Events));
    EXPECT_EQ(Events.back().Bytes, WriteRefuse(ECoopRefuseReason::OtherVersion));
    EXPECT_EQ(HostLink->GetPlayers().size(), 1u);
}

TEST(CoopLinkRefusal, TheRefusalReasonBecomesTheEndText)
{
    struct FCase
    {
        FCoopBytes Message;
        const char* Text;
    };
    const FCase Cases[] = {
        {WriteRefuse(ECoopRefuseReason::GameFull), "The game is full."},
        {WriteRefuse(ECoopRefuseReason::OtherVersion), "The host plays another version."},
        {FCoopBytes{static_cast<uint8_t>(ECoopMessage::Refuse)}, "The host plays another version."},
    };
    for (const FCase& Case : Cases)
    {
        auto Client = FCoopLink::Join("127.0.0.1", 9, "Me");
        ASSERT_TRUE(Client);
        Client->OnMessage(1, Case.Message);
        EXPECT_TRUE(Client->bEnded);
        EXPECT_EQ(Client->EndText, Case.Text);
    }
}

TEST(CoopLinkWelcome, OnlyNumbersOneToThreeJoinAndAHostKeepsItsNumber)
{
    // Only Welcome numbers 1 to 3 make the client joined; 0 and 4 leave it waiting.
    for (const auto& [Number, bJoins] : {std::pair{0, false}, {1, true}, {3, true}, {4, false}})
    {
        auto Client = FCoopLink::Join("127.0.0.1", 9, "Me");
        ASSERT_TRUE(Client);
        Client->OnMessage(1, WriteWelcome(static_cast<uint8_t>(Number)));
        EXPECT_EQ(Client->bJoined, bJoins) << Number;
        // Nothing but Welcome and Refuse counts before joining.
        Client->OnMessage(1, WriteLevelStart(1, "l01", std::nullopt));
        EXPECT_EQ(Client->TakeLevelStart().has_value(), bJoins);
    }
    auto Host = FCoopLink::Host("H", {.Port = 0, .LanPort = 0});
    ASSERT_TRUE(Host);
    // A host ignores Welcome and stays player 0.
    Host->OnMessage(1, WriteWelcome(2));
    EXPECT_EQ(Host->GetPlayerNumber(), 0u);
}

TEST_F(CoopLinkTest, ALateJoinerGetsTheLevelItsDataAndEverySpawnSoFar)
{
    const FCoopLevelData Data{"session header", "level text"};
    HostLink->StartLevel("levels\\l01", Data);
    const std::vector<FCoopSpawn> Spawns = {{20, "Drone", 5.0f, 6.0f}, {21, "Mine", 7.0f, 8.0f}};
    // The spawns are sent before the client joins, and the late joiner still gets them.
    HostLink->SendSpawns(std::nullopt, Spawns);
    FCoopLink* Client = JoinClient("Late");
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return Client->LevelData.has_value(); }));
    // Spawns are held back until the level start is taken.
    EXPECT_TRUE(Client->TakeSpawns().empty()) << "spawns wait while the level start is pending";
    EXPECT_EQ(Client->TakeLevelStart(), "levels\\l01");
    // The first StartLevel gives serial 1.
    EXPECT_EQ(Client->GetLevelSerial(), 1u);
    EXPECT_EQ(Client->LevelData, Data);
    std::vector<FCoopSpawn> Received;
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return !(Received = Client->TakeSpawns()).empty(); }));
    EXPECT_EQ(Received, Spawns);
}

TEST_F(CoopLinkTest, SnapshotsCountOnlyForTheLevelTheClientPlays)
{
    FCoopLink* Client = JoinClient("Snap");
    HostLink->StartLevel("l01", std::nullopt);
    // The level start arrives reliably; give it time to be pending first.
    PollFor(AllLinks(), 100);
    FCoopSnapshot Snapshot;
    Snapshot.WorldTimeMs = 77;
    HostLink->SendSnapshot(Snapshot);
    PollFor(AllLinks(), 100);
    // A snapshot that arrives while the level start is still untaken is discarded, not kept for
    // later.
    EXPECT_FALSE(Client->TakeSnapshot().has_value()) << "dropped while the level start is pending";

    ASSERT_EQ(Client->TakeLevelStart(), "l01");
    HostLink->SendSnapshot(Snapshot);
    std::optional<FCoopSnapshot> Received;
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return (Received = Client->TakeSnapshot()).has_value(); }));
    EXPECT_EQ(Received->WorldTimeMs, 77u);
    EXPECT_EQ(Received->Serial, 1u);

    Snapshot.Serial = 5;
    Client->OnMessage(1, WriteSnapshot(Snapshot));
    // Serial 5 does not match the level in play, serial 1.
    EXPECT_FALSE(Client->TakeSnapshot().has_value()) << "another level's serial";
}

TEST_F(CoopLinkTest, CraftStatesArriveAndOnlyTheNewestIsKept)
{
    FCoopLink* Client = JoinClient("Pilot");
    HostLink->StartLevel("l01", std::nullopt);
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return Client->TakeLevelStart().has_value(); }));
    Client->SendCraftState(CraftAt(42.0f));
    std::optional<FCoopCraftState> State;
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return (State = HostLink->TakeCraftState(1)).has_value(); }));
    EXPECT_EQ(State->X, 42.0f);
    // Taking a state clears it, and number 7 belongs to no player.
    EXPECT_FALSE(HostLink->TakeCraftState(1).has_value()) << "taking clears the slot";
    EXPECT_FALSE(HostLink->TakeCraftState(7).has_value());

    // Direct delivery from an admitted peer: only the newest counts, the
    // sender's own number is used, and impossible states change nothing.
    HostLink->OnMessage(500, WriteHello("Direct"));
    FCoopCraftState Claiming = CraftAt(2.0f);
    Claiming.PlayerNumber = 3;
    HostLink->OnMessage(500, WriteCraftStateMessage(1, CraftAt(1.0f)));
    HostLink->OnMessage(500, WriteCraftStateMessage(1, Claiming));
    State = HostLink->TakeCraftState(2);
    ASSERT_TRUE(State);
    EXPECT_EQ(State->X, 2.0f);
    // The claimed number 3 is replaced by the sender's own number, and only the second, newer
    // state remains.
    EXPECT_EQ(State->PlayerNumber, 2);

    // A state that cannot be applied, or one of another level, is dropped.
    FCoopCraftState NotFinite = CraftAt(std::numeric_limits<float>::quiet_NaN());
    // A NaN coordinate is rejected, and so is level serial 0, which is not the current serial 1.
    for (const FCoopBytes& Message : {WriteCraftStateMessage(1, NotFinite), WriteCraftStateMessage(0, CraftAt(1.0f))})
    {
        HostLink->OnMessage(500, Message);
        EXPECT_FALSE(HostLink->TakeCraftState(2).has_value());
    }
    // Directions and a weapon slot out of range are kept: applying the state
    // clamps the one and leaves the other unselected.
    FCoopCraftState OutOfRange = CraftAt(3.0f);
    OutOfRange.WeaponSlot = 200;
    OutOfRange.Heading = 0;
    OutOfRange.TargetHeading = 99;
    OutOfRange.Direction = -4;
    HostLink->OnMessage(500, WriteCraftStateMessage(1, OutOfRange));
    State = HostLink->TakeCraftState(2);
    ASSERT_TRUE(State);
    EXPECT_EQ(State->X, 3.0f);
    EXPECT_EQ(State->WeaponSlot, 200);
    EXPECT_EQ(State->Heading, 0);
    EXPECT_EQ(State->TargetHeading, 99);
    EXPECT_EQ(State->Direction, -4);
    // A peer without a number is not heard.
    HostLink->OnMessage(600, WriteCraftStateMessage(1, CraftAt(1.0f)));
    HostLink->OnMessage(600, WriteTogglePause());
    EXPECT_EQ(HostLink->TakePauseToggles(), 0u);
}

TEST_F(CoopLinkTest, PauseRequestsMessagesAndVoicesReachTheirPlayer)
{
    FCoopLink* First = JoinClient("One");
    FCoopLink* Second = JoinClient("Two");
    First->SendPauseToggle();
    First->SendPauseToggle();
    uint32_t Toggles = 0;
    // The two toggles can arrive over several polls, so the counts are summed.
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return (Toggles += HostLink->TakePauseToggles()) == 2; }));

    FCoopPlayerMessage Note;
    Note.Message.Text = "Key found";
    Note.Message.Font = 1;
    Note.Mode = 1;
    FCoopPlayerMessage Animated = Note;
    Animated.Message.Animation = FGafAnimation{};
    // Player 2 gets the note and an animated copy, and the animated copy is dropped. Player 1 gets
    // only the animated message, so nothing reaches it.
    HostLink->SendPlayerMessages(2, std::vector{Note, Animated});
    HostLink->SendPlayerMessages(1, std::vector{Animated});
    HostLink->SendVoiceEvents(2, std::vector<FVoiceEvent>{{5, 10, 900, 0}});
    std::vector<FVoiceEvent> Voices;
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return !(Voices = Second->TakeVoiceEvents()).empty(); }));
    EXPECT_EQ(Voices.at(0).Id, 5);
    const auto Messages = Second->TakePlayerMessages();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Message.Text, "Key found");
    EXPECT_TRUE(First->TakePlayerMessages().empty());
    EXPECT_TRUE(First->TakeVoiceEvents().empty());
}

TEST_F(CoopLinkTest, TheHostGoneEndsTheClient)
{
    FCoopLink* Client = JoinClient("Alone");
    HostLink.reset();
    ASSERT_TRUE(PollUntil({Client}, [&] { return Client->bEnded; }));
    // Losing the host ends the client with no text, unlike a refusal.
    EXPECT_TRUE(Client->EndText.empty());
}

TEST_F(CoopLinkTest, SilentPeersAreDroppedHearNothingAndFreeTheirSlots)
{
    // Three connections that never say Hello fill every slot of the host.
    std::vector<FNetEvent> Events;
    std::vector<std::unique_ptr<FCoopTransport>> Idle;
    for (int Index = 0; Index < 3; ++Index)
    {
        Idle.push_back(ConnectRaw(Events));
    }
    EXPECT_EQ(HostLink->ConnectedPeerCount(), 3u);
    HostLink->StartLevel("l01", std::nullopt);
    HostLink->SendSnapshot({});
    std::vector<FCoopTransport*> Raw;
    for (const auto& Transport : Idle)
    {
        Raw.push_back(Transport.get());
    }
    Events.clear();
    PollUntil(
        {HostLink.get()}, [] { return false; }, Raw, &Events, 300);
    // Peers that have not said Hello receive neither the level start nor the snapshot.
    EXPECT_TRUE(std::none_of(Events.begin(), Events.end(),
                             [](const FNetEvent& Event) { return Event.Kind == ENetEventKind::Received; }));

    // Advancing the fake clock past the admission timeout drops all three peers on the next poll.
    FakeNow += CoopAdmitTimeoutMs;
    HostLink->Poll();
    EXPECT_EQ(HostLink->ConnectedPeerCount(), 0u);
    FCoopLink* Player = JoinClient("Real");
    EXPECT_TRUE(Player->bJoined);
    // The freed slots let a real client join as player 1.
    EXPECT_EQ(Player->GetPlayerNumber(), 1u);
}

TEST_F(CoopLinkTest, AJoiningGameThatIntroducesItselfSecondsLateIsAdmitted)
{
    // A busy machine: the joining game's next frame, which sends its Hello,
    // comes five seconds after the one that answered the connection.
    std::vector<FNetEvent> Events;
    auto Slow = ConnectRaw(Events);
    FakeNow += 5000;
    // Five seconds on the host's clock are not enough to drop a connected peer that has not said
    // Hello yet.
    HostLink->Poll();
    ASSERT_EQ(HostLink->ConnectedPeerCount(), 1u);
    Slow->Broadcast(WriteHello("Slow"), 0);
    EXPECT_TRUE(PollUntil(AllLinks(), [&] { return HostLink->GetPlayers().size() == 2; }, {Slow.get()}));
}

TEST_F(CoopLinkTest, AHostilePeerCannotStopTheHostServingItsPlayers)
{
    FCoopLink* Player = JoinClient("Real");
    std::vector<FNetEvent> Events;
    auto Hostile = ConnectRaw(Events);
    Hostile->Broadcast(WriteHello("Hostile"), 0);
    // The hostile peer is admitted as a player, so the host lists three players.
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return HostLink->GetPlayers().size() == 3; }, {Hostile.get()}));

    // Every message type, cut short, fuzzed and in a flood, on both channels.
    std::mt19937 Random(7);
    const std::vector<FCoopBytes> Valid = {WriteHello("x"), WriteCraftStateMessage(0, CraftAt(1.0f)),
                                           WriteTogglePause(), WriteSnapshot({}), WriteLevelStart(9, "l", {})};
    for (int Round = 0; Round < 2000; ++Round)
    {
        FCoopBytes Message = Valid[Round % Valid.size()];
        // Each message is cut to a random length of up to seven bytes past its size, a quarter of
        // its bytes are randomised, and the channel alternates between 0 and 1.
        Message.resize(Random() % (Message.size() + 8));
        for (uint8_t& Byte : Message)
        {
            if (Random() % 4 == 0)
            {
                Byte = static_cast<uint8_t>(Random());
            }
        }
        Hostile->Broadcast(Message, static_cast<uint8_t>(Round % 2));
    }
    // One packet is a byte over the host's incoming limit.
    Hostile->Broadcast(FCoopBytes(CoopHostMaxIncomingPacket + 1, 9), 0);

    HostLink->StartLevel("l02", std::nullopt);
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return Player->TakeLevelStart() == "l02"; }, {Hostile.get()}));
    // After the flood, the host still has three players, still sends level starts, and still
    // receives the real player's craft state.
    EXPECT_EQ(HostLink->GetPlayers().size(), 3u);
    Player->SendCraftState(CraftAt(3.0f));
    ASSERT_TRUE(PollUntil(AllLinks(), [&] { return HostLink->TakeCraftState(1).has_value(); }, {Hostile.get()}));
}

TEST_F(CoopLinkTest, TheJoinTextOfTheCommandLineReachesTheHost)
{
    const std::string Text = "127.0.0.1:" + std::to_string(HostLink->BoundPort());
    std::unique_ptr<FCoopLink> Client = OpenCoopLink(false, Text, "Typed");
    ASSERT_TRUE(Client);
    ASSERT_TRUE(PollUntil({HostLink.get(), Client.get()}, [&] { return Client->bJoined; }));
    EXPECT_EQ(HostLink->GetPlayers().back().Name, "Typed");
    // A zero port, empty text and a missing address are refused, as is no text at all.
    for (const char* Bad : {"127.0.0.1:0", "", ":5"})
    {
        EXPECT_FALSE(OpenCoopLink(false, std::string(Bad), "Typed")) << Bad;
    }
    EXPECT_FALSE(OpenCoopLink(false, std::nullopt, "Nobody"));
}

TEST(CoopLinkFlood, UnreadListsKeepOnlyTheNewestEntries)
{
    auto Client = FCoopLink::Join("127.0.0.1", 9, "Me");
    ASSERT_TRUE(Client);
    Client->OnMessage(1, WriteWelcome(1));
    std::vector<FCoopSpawn> Batch(1000);
    std::vector<FVoiceEvent> Voices(1000);
    for (uint32_t Round = 0; Round < 10; ++Round)
    {
        for (uint32_t Index = 0; Index < Batch.size(); ++Index)
        {
            Batch[Index] = {Round * 1000 + Index, "Drone", 0.0f, 0.0f};
        }
        // Ten batches of 1000 spawns with rising indices arrive before anything is taken.
        Client->OnMessage(1, WriteSpawns(Batch));
        Client->OnMessage(1, WriteVoiceEvents(Voices));
    }
    const std::vector<FCoopSpawn> Spawns = Client->TakeSpawns();
    ASSERT_EQ(Spawns.size(), CoopSpawnLimit);
    EXPECT_EQ(Spawns.back().PlacedIndex, 9999u);
    // Only the newest CoopSpawnLimit spawns remain, ending at index 9999.
    EXPECT_EQ(Spawns.front().PlacedIndex, 10000u - CoopSpawnLimit);
    EXPECT_EQ(Client->TakeVoiceEvents().size(), CoopVoiceEventLimit);
}
