/*
 * Tests choosing a code page table by encoding name and converting text between windows-1251 or
 * windows-1252 bytes and UTF-8 in both directions. Each case converts one way and back, and a
 * UTF-8 input that is malformed or outside the page must be refused.
 */
#include "Tools/CodePage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePage, PicksWindows1251OnlyForItsExactName)
{
    // Only the exact lower-case name picks windows-1251; other casings, prefixes and the empty
    // name all fall back to windows-1252.
    EXPECT_EQ(&CodePageTable("windows-1251"), &Windows1251Table());
    EXPECT_EQ(&CodePageTable("Windows-1251"), &Windows1252Table());
    EXPECT_EQ(&CodePageTable("windows-1252"), &Windows1252Table());
    EXPECT_EQ(&CodePageTable(""), &Windows1252Table());
    EXPECT_EQ(&CodePageTable("windows-125"), &Windows1252Table());
}

TEST(CodePage, ConvertsBothWays)
{
    struct FCase
    {
        const char* Encoding;
        std::string Byte;
        std::string Utf8;
    };
    const FCase Cases[] = {
        {"windows-1251", "\xC0", "\xD0\x90"},     // U+0410
        {"windows-1251", "\xFF", "\xD1\x8F"},     // U+044F
        {"windows-1251", "\x98", "\xC2\x98"},     // undefined: same code point
        {"windows-1251", "\x88", "\xE2\x82\xAC"}, // euro
        {"windows-1251", "\xB9", "\xE2\x84\x96"}, // numero sign
        {"windows-1252", "\x80", "\xE2\x82\xAC"},
        {"windows-1252", "\x81", "\xC2\x81"},
        {"windows-1252", "\x9D", "\xC2\x9D"},
        {"windows-1252", "\xE9", "\xC3\xA9"},
        {"windows-1252", "\x9F", "\xC5\xB8"},
        {"windows-1252", std::string("A\0\r\n", 4), std::string("A\0\r\n", 4)},
    };
    for (const auto& Case : Cases)
    {
        const auto& Table = CodePageTable(Case.Encoding);
        EXPECT_EQ(CodePageToUtf8(Case.Byte, Table), Case.Utf8) << Case.Encoding;
        EXPECT_EQ(Utf8ToCodePage(Case.Utf8, Table), Case.Byte) << Case.Encoding;
    }
}

TEST(CodePage, EveryByteSurvivesARoundTrip)
{
    std::string AllBytes;
    for (int Byte = 0; Byte < 256; ++Byte)
    {
        AllBytes.push_back(static_cast<char>(Byte));
    }
    for (const auto* Table : {&Windows1251Table(), &Windows1252Table()})
    {
        // Every byte 0 to 255 returns to itself, so no two bytes of either table share UTF-8 text.
        EXPECT_EQ(Utf8ToCodePage(CodePageToUtf8(AllBytes, *Table), *Table), AllBytes);
    }
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold)
{
    const auto& Latin = Windows1252Table();
    const std::string Refused[] = {
        "\xD0\x90",         // U+0410 is not in windows-1252
        "\xF0\x9F\x98\x80", // four-byte sequences are never accepted
        "ab\xC3",           // sequence cut off by the end
        "\xE2\x82",         // three-byte sequence cut off
        "\x80",             // a continuation byte alone
        "\xC3\x28",         // bad continuation
        "\xED\xA0\xBD",     // a surrogate
        "\xFF",
    };
    for (const auto& Text : Refused)
    {
        // Refusal shows as an empty result, whatever part of the input was valid.
        EXPECT_FALSE(Utf8ToCodePage(Text, Latin)) << testing::PrintToString(Text);
    }
    EXPECT_FALSE(Utf8ToCodePage("\xC3\xA9", Windows1251Table())) << "e-acute is not in windows-1251";
}

TEST(CodePage, TakesOverlongFormsAndEmptyText)
{
    // Overlong two-byte forms are decoded rather than refused: C1 81 carries the value 0x41 and
    // gives "A". Empty text converts to empty text, not a refusal.
    EXPECT_EQ(Utf8ToCodePage("\xC1\x81", Windows1252Table()), "A");
    EXPECT_EQ(Utf8ToCodePage("", Windows1252Table()), "");
    EXPECT_EQ(CodePageToUtf8("", Windows1251Table()), "");
}
