/*
 * Tests the co-op wire format: each message is a type byte followed by a body. Write functions
 * produce the whole message, and Read functions parse only the body from an FNetReader, which sets
 * bError when input runs short. The tests check fixed sizes and byte offsets, round trips of every
 * message, clamping of out-of-range ids and modes, and limits on list counts, level data and
 * names. They also check that cutting any message short makes its read fail.
 */
#include "Coop/Messages/CoopMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
FNetReader BodyOf(const FCoopBytes& Bytes)
{
    // Skips the type byte, since each Read function expects only the body.
    return FNetReader(Bytes.data() + 1, Bytes.size() - 1);
}

FCoopCraftState SampleCraft(uint8_t Number)
{
    FCoopCraftState State;
    State.PlayerNumber = Number;
    State.X = 120.5f;
    State.Y = -4.25f;
    State.VelocityX = 1.5f;
    State.VelocityY = -2.0f;
    State.Thrust = 0.75f;
    State.InertiaMagnitude = 2.5f;
    State.Direction = 23;
    State.Heading = 48;
    State.TargetHeading = 17;
    State.ThrustTimer = -9;
    State.bFireHeld = true;
    State.bTouch = true;
    State.WeaponSlot = 9;
    State.LifeSerial = 3;
    return State;
}

FCoopSnapshot SampleSnapshot(size_t ObjectCount)
{
    FCoopSnapshot Snapshot;
    Snapshot.Serial = 7;
    Snapshot.WorldTimeMs = 123456;
    Snapshot.bPaused = true;
    Snapshot.Money = 250.0f;
    Snapshot.TotalMoney = 900.0f;
    Snapshot.Items = {{5, false, 0, 0, ""}, {9, true, 2, 4, "0451"}};
    FCoopSnapshotPlayer Player;
    Player.Craft = SampleCraft(0);
    Player.Name = "Jack";
    Player.Energy = 80.0f;
    Player.EnergyMax = 100.0f;
    Player.Shield = 10.0f;
    Player.ShieldMax = 50.0f;
    Player.bDowned = true;
    Player.PickupCount = 12;
    Player.SurprisePickupCount = 1;
    Player.SurpriseType = 3;
    Player.Ammo = {100.0f, 0.0f, 5.5f};
    Snapshot.Players = {Player, Player};
    Snapshot.Players[1].Name = "Jill";
    Snapshot.Players[1].bDowned = false;
    Snapshot.Players[1].bDead = true;
    for (size_t Index = 0; Index < ObjectCount; ++Index)
    {
        FCoopSnapshotObject Object;
        Object.PlacedIndex = static_cast<uint32_t>(Index * 3);
        Object.X = static_cast<float>(Index);
        Object.Y = -static_cast<float>(Index);
        Object.Direction = static_cast<int8_t>(Index % 24);
        Object.Heading = static_cast<uint8_t>(1 + Index % 48);
        Object.TurretDirection = static_cast<int8_t>(23 - Index % 24);
        Object.Energy = 10.0f;
        Object.bInvisible = Index % 2 == 0;
        Object.bBlocked = Index % 3 == 0;
        Snapshot.Objects.push_back(Object);
    }
    // Sixteen flags fill two whole bytes, so the sets read back equal. A count that is not a
    // multiple of eight reads back padded, as a later test shows.
    Snapshot.Removed = std::vector<bool>(16, false);
    Snapshot.Removed[3] = true;
    Snapshot.Removed[15] = true;
    Snapshot.OnlyBase = std::vector<bool>(16, true);
    Snapshot.LiftRiders = {{42, 0b1011}};
    return Snapshot;
}

FCoopPlayerMessage SampleMessage(std::string Text, uint8_t Mode)
{
    FCoopPlayerMessage Entry;
    Entry.Message.Text = std::move(Text);
    Entry.Message.X = 10.0f;
    Entry.Message.Y = 20.0f;
    Entry.Message.VelY = -0.5f;
    Entry.Message.LifeMs = 3000;
    Entry.Message.bTypewriter = true;
    Entry.Message.bFade = true;
    Entry.Message.Font = 2;
    Entry.Message.Colour = {255, 0x80FF40, 0x101010};
    Entry.Message.BlinkPeriodMs = 400;
    Entry.Mode = Mode;
    return Entry;
}

// Sets the u32 at a byte offset of a written message.
void PatchU32(FCoopBytes& Bytes, size_t Offset, uint32_t Value)
{
    for (int Byte = 0; Byte < 4; ++Byte)
    {
        // Little-endian: the lowest byte goes first.
        Bytes[Offset + Byte] = static_cast<uint8_t>(Value >> (8 * Byte));
    }
}
} // namespace

TEST(CoopMessages, FixedSizesAndTypeBytes)
{
    struct FCase
    {
        FCoopBytes Bytes;
        size_t Size;
        ECoopMessage Type;
    };
    // The Hello and level-start sizes show that strings are written as a four-byte length followed
    // by their bytes.
    const FCase Cases[] = {
        {WriteCraftStateMessage(1, SampleCraft(2)), 43, ECoopMessage::CraftState},
        {WriteWelcome(3), 2, ECoopMessage::Welcome},
        {WriteTogglePause(), 1, ECoopMessage::TogglePause},
        {WriteRefuse(ECoopRefuseReason::GameFull), 2, ECoopMessage::Refuse},
        {WriteHello("Jo"), 1 + 4 + 4 + 2, ECoopMessage::Hello},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Case.Bytes.size(), Case.Size);
        EXPECT_EQ(CoopMessageType(Case.Bytes), Case.Type);
    }
    // An empty message has no type.
    EXPECT_FALSE(CoopMessageType({}).has_value());
}

TEST(CoopMessages, CraftStateWireLayout)
{
    FCoopBytes Bytes;
    WriteCraftState(Bytes, SampleCraft(2));
    ASSERT_EQ(Bytes.size(), CoopCraftStateWireSize);
    EXPECT_EQ(Bytes[0], 2);
    EXPECT_EQ(Bytes[25], 23);
    EXPECT_EQ(Bytes[26], 48);
    EXPECT_EQ(Bytes[27], 17);
    // Fire is bit 0 and touch is bit 2; thrust would be bit 1.
    EXPECT_EQ(Bytes[32], 0b101); // fire and touch, not thrust
    EXPECT_EQ(Bytes[33], 9);
    FNetReader Reader(Bytes);
    EXPECT_EQ(ReadCraftState(Reader), SampleCraft(2));
    EXPECT_FALSE(Reader.bError);
}

TEST(CoopMessages, ShortCraftStateKeepsHeadingsAndWeaponSlotAtOne)
{
    FCoopBytes Bytes;
    WriteCraftState(Bytes, SampleCraft(1));
    // The reader stops inside the state, after the player number and the floats but before the
    // direction and headings.
    FNetReader Reader(Bytes.data(), 25);
    const FCoopCraftState State = ReadCraftState(Reader);
    EXPECT_TRUE(Reader.bError);
    // Fields that could not be read keep the value 1 rather than 0.
    EXPECT_EQ(State.Heading, 1);
    EXPECT_EQ(State.TargetHeading, 1);
    EXPECT_EQ(State.WeaponSlot, 1);
    EXPECT_EQ(State.X, 120.5f);
}

TEST(CoopMessages, EveryMessageReadsBackAsWritten)
{
    const std::vector<FCoopPlayer> Players = {{0, "Host"}, {2, "Second"}};
    FCoopBytes Bytes = WritePlayerList(Players);
    FNetReader Reader = BodyOf(Bytes);
    EXPECT_EQ(ReadPlayerList(Reader), Players);

    Bytes = WriteHello("Jack");
    Reader = BodyOf(Bytes);
    const auto Hello = ReadHello(Reader);
    ASSERT_TRUE(Hello);
    EXPECT_EQ(Hello->Version, CoopProtocolVersion);
    EXPECT_EQ(Hello->PlayerName, "Jack");

    Bytes = WriteLevelStart(4, "levels\\l02.lvl", FCoopLevelData{"header", "level text"});
    Reader = BodyOf(Bytes);
    const auto Start = ReadLevelStart(Reader);
    ASSERT_TRUE(Start);
    EXPECT_EQ(Start->Serial, 4u);
    EXPECT_EQ(Start->LevelName, "levels\\l02.lvl");
    EXPECT_EQ(Start->Data, (FCoopLevelData{"header", "level text"}));

    const std::vector<FCoopSpawn> Spawns = {{17, "Drone", 1.0f, 2.0f}, {18, "Mine", -3.0f, 4.0f}};
    Bytes = WriteSpawns(Spawns);
    Reader = BodyOf(Bytes);
    EXPECT_EQ(ReadSpawns(Reader), Spawns);

    const std::vector<FVoiceEvent> Voices = {{3, 100, 2000, 50}, {48, 0, 1, 0}};
    Bytes = WriteVoiceEvents(Voices);
    Reader = BodyOf(Bytes);
    const auto ReadVoices = ReadVoiceEvents(Reader);
    ASSERT_TRUE(ReadVoices);
    ASSERT_EQ(ReadVoices->size(), 2u);
    EXPECT_EQ((*ReadVoices)[0].Delay, 100);
    EXPECT_EQ((*ReadVoices)[1].Id, 48);

    const FCoopSnapshot Snapshot = SampleSnapshot(5);
    Bytes = WriteSnapshot(Snapshot);
    Reader = BodyOf(Bytes);
    EXPECT_EQ(ReadSnapshot(Reader), Snapshot);
}

TEST(CoopMessages, PlayerMessagesCarryTheirFieldsAndLeaveOutAnimations)
{
    std::vector<FCoopPlayerMessage> Messages = {SampleMessage("first", 1), SampleMessage("animated", 0),
                                                SampleMessage("second", 7)};
    // The animated message is dropped, so three messages written read back as two.
    Messages[1].Message.Animation = FGafAnimation{};
    FCoopBytes Bytes = WritePlayerMessages(Messages);
    FNetReader Reader = BodyOf(Bytes);
    const auto Read = ReadPlayerMessages(Reader);
    ASSERT_TRUE(Read);
    ASSERT_EQ(Read->size(), 2u);
    const FMessage& First = (*Read)[0].Message;
    EXPECT_EQ(First.Text, "first");
    EXPECT_EQ(First.VelY, -0.5f);
    EXPECT_TRUE(First.bTypewriter);
    EXPECT_TRUE(First.bFade);
    EXPECT_FALSE(First.bCameraRelative);
    EXPECT_EQ(First.Colour.Multiply, 0x80FF40u);
    EXPECT_EQ(First.BlinkPeriodMs, 400);
    EXPECT_EQ((*Read)[0].Mode, 1);
    EXPECT_EQ((*Read)[1].Message.Text, "second");
    // Mode 7 is clamped to 2.
    EXPECT_EQ((*Read)[1].Mode, 2) << "an add mode above 2 reads as 2";
}

TEST(CoopMessages, VoiceIdAboveTheLastReadsAsTheLast)
{
    FCoopBytes Bytes = WriteVoiceEvents(std::vector<FVoiceEvent>{{200, 1, 2, 3}});
    FNetReader Reader = BodyOf(Bytes);
    const auto Events = ReadVoiceEvents(Reader);
    ASSERT_TRUE(Events);
    // Id 200 is clamped to 48.
    EXPECT_EQ(Events->at(0).Id, 48);
}

TEST(CoopMessages, LevelStartWithoutDataEndsAfterTheFlag)
{
    const FCoopBytes Bytes = WriteLevelStart(1, "l01", std::nullopt);
    // The size is the type byte, a four-byte serial, a four-byte name length, "l01", and a zero
    // flag with no data after it.
    EXPECT_EQ(Bytes.size(), 1u + 4 + 4 + 3 + 1);
    EXPECT_EQ(Bytes.back(), 0);
    FNetReader Reader = BodyOf(Bytes);
    const auto Start = ReadLevelStart(Reader);
    ASSERT_TRUE(Start);
    EXPECT_FALSE(Start->Data.has_value());
}

TEST(CoopMessages, LevelDataOverItsLimitIsDamaged)
{
    FCoopBytes Bytes = WriteLevelStart(1, "l01", FCoopLevelData{"", ""});
    // The message ends with the header length, an empty header, the text length and an empty text,
    // so the header length starts 8 bytes from the end.
    const size_t HeaderLengthAt = Bytes.size() - 8;
    PatchU32(Bytes, HeaderLengthAt, CoopLevelDataLimit + 1);
    // The header bytes are really present, so only the over-limit length makes the read fail.
    Bytes.insert(Bytes.begin() + static_cast<ptrdiff_t>(HeaderLengthAt + 4), CoopLevelDataLimit + 1, 'x');
    FNetReader Reader = BodyOf(Bytes);
    EXPECT_FALSE(ReadLevelStart(Reader).has_value());
}

TEST(CoopMessages, ListCountOverTheLimitDamagesTheMessage)
{
    // Read as an empty list, the rest of the message would be taken for the
    // fields after it; the message is dropped instead.
    struct FCase
    {
        const char* Name;
        FCoopBytes Bytes;
        std::function<bool(FNetReader&)> bReads;
    };
    const FCase Cases[] = {
        {"players", WritePlayerList(std::vector<FCoopPlayer>{{0, "a"}}),
         [](FNetReader& R) { return ReadPlayerList(R).has_value(); }},
        {"spawns", WriteSpawns(std::vector<FCoopSpawn>{{1, "b", 0, 0}}),
         [](FNetReader& R) { return ReadSpawns(R).has_value(); }},
        {"voices", WriteVoiceEvents(std::vector<FVoiceEvent>{{1, 0, 0, 0}}),
         [](FNetReader& R) { return ReadVoiceEvents(R).has_value(); }},
        {"messages", WritePlayerMessages(std::vector{SampleMessage("c", 0)}),
         [](FNetReader& R) { return ReadPlayerMessages(R).has_value(); }},
    };
    for (const FCase& Case : Cases)
    {
        for (const uint32_t Count : {CoopListLimit, CoopListLimit + 1, 70000u, 0xFFFFFFFFu})
        {
            FCoopBytes Bytes = Case.Bytes;
            // The list count sits right after the type byte. A count of exactly CoopListLimit also
            // fails, because the message holds only one entry.
            PatchU32(Bytes, 1, Count);
            FNetReader Reader = BodyOf(Bytes);
            EXPECT_FALSE(Case.bReads(Reader)) << Case.Name << " count " << Count;
        }
    }
}

TEST(CoopMessages, SnapshotBitSetsTakeOneByteForEveryEightObjects)
{
    FCoopSnapshot Snapshot = SampleSnapshot(0);
    Snapshot.Removed = std::vector<bool>(10, false);
    Snapshot.Removed[9] = true;
    Snapshot.OnlyBase = std::vector<bool>(10, false);
    Snapshot.OnlyBase[0] = true;
    Snapshot.LiftRiders.clear();
    // Ten flags take two bytes each way, and the read-back sets are sixteen long.
    const FCoopBytes Bytes = WriteSnapshot(Snapshot);
    // The end of the message: removed set, Only-base set, empty lift list.
    const std::vector<uint8_t> Tail(Bytes.end() - 16, Bytes.end());
    // Reading the tail: count 2 and bytes 0, 2 (flag 9 is bit 1 of byte 1); count 2 and bytes 1, 0
    // (flag 0 is bit 0 of byte 0); then a zero lift-rider count.
    EXPECT_EQ(Tail, (std::vector<uint8_t>{2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    FNetReader Reader = BodyOf(Bytes);
    const auto Read = ReadSnapshot(Reader);
    ASSERT_TRUE(Read);
    ASSERT_EQ(Read->Removed.size(), 16u);
    EXPECT_TRUE(Read->Removed[9]);
    // The six padding flags read back as false.
    EXPECT_EQ(std::count(Read->Removed.begin(), Read->Removed.end(), true), 1);
}

TEST(CoopMessages, EveryTruncatedMessageIsDamaged)
{
    struct FCase
    {
        const char* Name;
        FCoopBytes Bytes;
        std::function<bool(FNetReader&)> bReads;
    };
    const FCase Cases[] = {
        {"hello", WriteHello("Jack"), [](FNetReader& R) { return ReadHello(R).has_value(); }},
        {"players", WritePlayerList(std::vector<FCoopPlayer>{{0, "a"}, {1, "bb"}}),
         [](FNetReader& R) { return ReadPlayerList(R).has_value(); }},
        {"level", WriteLevelStart(2, "l02", FCoopLevelData{"h", "t"}),
         [](FNetReader& R) { return ReadLevelStart(R).has_value(); }},
        {"craft", WriteCraftStateMessage(2, SampleCraft(1)),
         [](FNetReader& R) { return ReadCraftStateMessage(R).has_value(); }},
        {"snapshot", WriteSnapshot(SampleSnapshot(3)), [](FNetReader& R) { return ReadSnapshot(R).has_value(); }},
        {"spawns", WriteSpawns(std::vector<FCoopSpawn>{{1, "b", 0, 0}}),
         [](FNetReader& R) { return ReadSpawns(R).has_value(); }},
        {"messages", WritePlayerMessages(std::vector{SampleMessage("c", 0)}),
         [](FNetReader& R) { return ReadPlayerMessages(R).has_value(); }},
        {"voices", WriteVoiceEvents(std::vector<FVoiceEvent>{{1, 0, 0, 0}}),
         [](FNetReader& R) { return ReadVoiceEvents(R).has_value(); }},
    };
    for (const FCase& Case : Cases)
    {
        FNetReader Whole = BodyOf(Case.Bytes);
        EXPECT_TRUE(Case.bReads(Whole)) << Case.Name;
        for (size_t Length = 1; Length < Case.Bytes.size(); ++Length)
        {
            // Length counts the type byte too, so Length 1 gives an empty body.
            FNetReader Reader(Case.Bytes.data() + 1, Length - 1);
            EXPECT_FALSE(Case.bReads(Reader)) << Case.Name << " cut to " << Length;
        }
    }
}

TEST(CoopMessages, WelcomeAndRefuseReadAMissingByteAsZero)
{
    FNetReader Empty(nullptr, 0);
    // Unlike the list messages, a missing byte here gives 0 rather than a failed read.
    EXPECT_EQ(ReadWelcome(Empty), 0);
    FNetReader EmptyRefuse(nullptr, 0);
    EXPECT_EQ(ReadRefuse(EmptyRefuse), 0);
}

TEST(CoopMessages, StringsAreCutToTheirLimitWhenWritten)
{
    const std::string LongName(CoopNameLimit + 10, 'n');
    FCoopBytes Bytes = WriteHello(LongName);
    FNetReader Reader = BodyOf(Bytes);
    const auto Hello = ReadHello(Reader);
    ASSERT_TRUE(Hello);
    // The name is cut to CoopNameLimit when written, so reading it still succeeds.
    EXPECT_EQ(Hello->PlayerName.size(), CoopNameLimit);
}
