#include "Coop/Transport/HostPort.h"
#include "Coop/Transport/NetWire.h"
#include "Coop/Transport/NetworkStart.h"

#include <gtest/gtest.h>

TEST(NetWire, ValuesRoundTripLittleEndian)
{
    std::vector<uint8_t> Message;
    WriteNetU8(Message, 0xAB);
    WriteNetU32(Message, 0x01020304);
    WriteNetI32(Message, -2);
    WriteNetF32(Message, 1.5f);
    WriteNetBool(Message, true);
    WriteNetString(Message, "Jack", 16);

    EXPECT_EQ(Message[1], 0x04);
    EXPECT_EQ(Message[4], 0x01);

    FNetReader Reader(Message);
    EXPECT_EQ(Reader.ReadU8(), 0xAB);
    EXPECT_EQ(Reader.ReadU32(), 0x01020304u);
    EXPECT_EQ(Reader.ReadI32(), -2);
    EXPECT_EQ(Reader.ReadF32(), 1.5f);
    EXPECT_TRUE(Reader.ReadBool());
    EXPECT_EQ(Reader.ReadString(16), "Jack");
    EXPECT_FALSE(Reader.bError);
    EXPECT_EQ(Reader.Remaining(), 0u);
}

TEST(NetWire, LongStringIsCutToTheMaximum)
{
    std::vector<uint8_t> Message;
    WriteNetString(Message, std::string(2000, 'x'), 1024);
    ASSERT_EQ(Message.size(), 4u + 1024u);
    FNetReader Reader(Message);
    EXPECT_EQ(Reader.ReadU32(), 1024u);
}

TEST(NetWire, ShortValueSetsErrorAndKeepsPosition)
{
    const std::vector<uint8_t> Message{1, 2, 3};
    FNetReader Reader(Message);
    EXPECT_EQ(Reader.ReadU8(), 1);
    EXPECT_EQ(Reader.ReadU32(), 0u);
    EXPECT_TRUE(Reader.bError);
    EXPECT_EQ(Reader.Position, 1u);
    EXPECT_EQ(Reader.ReadF32(), 0.0f);
}

TEST(NetWire, OverlongOrMissingStringYieldsEmpty)
{
    std::vector<uint8_t> TooLong;
    WriteNetU32(TooLong, 1025);
    TooLong.resize(TooLong.size() + 1025, 'a');
    FNetReader Reader(TooLong);
    EXPECT_EQ(Reader.ReadString(1024), "");
    EXPECT_TRUE(Reader.bError);
    EXPECT_EQ(Reader.Position, 4u);

    std::vector<uint8_t> Truncated;
    WriteNetU32(Truncated, 10);
    Truncated.push_back('a');
    FNetReader Short(Truncated);
    EXPECT_EQ(Short.ReadString(64), "");
    EXPECT_TRUE(Short.bError);

    FNetReader Empty(nullptr, 0);
    EXPECT_EQ(Empty.ReadString(64), "");
    EXPECT_TRUE(Empty.bError);
}

TEST(HostPort, ParsesTheTable)
{
    struct FCase
    {
        const char* Text;
        bool bValid;
        const char* Host;
        uint16_t Port;
    };
    const FCase Cases[] = {
        {"", false, "", 0},
        {"alpha", true, "alpha", 47210},
        {":5000", false, "", 0},
        {"alpha:", false, "", 0},
        {"alpha:0", false, "", 0},
        {"alpha:65535", true, "alpha", 65535},
        {"alpha:65536", false, "", 0},
        {"alpha:99999999", false, "", 0},
        {"alpha:80x", true, "alpha", 80},
        {"a:b:123", true, "a:b", 123},
        {"10.0.0.2:47210", true, "10.0.0.2", 47210},
        {"alpha:x80", false, "", 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        const auto Parsed = ParseHostPort(Case.Text);
        ASSERT_EQ(Parsed.has_value(), Case.bValid);
        if (Parsed)
        {
            EXPECT_EQ(Parsed->Host, Case.Host);
            EXPECT_EQ(Parsed->Port, Case.Port);
        }
    }
}

TEST(NetworkStart, IsCountedAcrossUsers)
{
    const unsigned Before = NetworkStartCount();
    ASSERT_TRUE(StartNetwork());
    ASSERT_TRUE(StartNetwork());
    EXPECT_EQ(NetworkStartCount(), Before + 2);
    ReleaseNetwork();
    EXPECT_EQ(NetworkStartCount(), Before + 1);
    ReleaseNetwork();
    EXPECT_EQ(NetworkStartCount(), Before);
}
