/*
 * Exercises the fifteen-line session header. FormatSessionHeader turns an FSession into text,
 * ParseSessionHeader reads that text back or refuses it, and LoadSessionHeader reads it from a
 * slot folder and records the folder. SampleSession and SampleHeader are kept as a matching pair,
 * so the exact-text test and the read-back test check the same values from both sides. WithLine
 * builds damaged headers from SampleHeader, and these drive the accept-or-refuse table. The
 * remaining tests cover the path helpers: slot names and numbers, plain level paths and the size
 * limit on session files.
 */
#include "Profile/ProfileFixtures.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
FSession SampleSession()
{
    FSession Session;
    // The level path is one zone and one name joined by a backslash; the header stores them as the
    // separate lines "cave" and "t1c1.3di".
    Session.LevelPath = "cave\\t1c1";
    Session.Title = "The Caves";
    Session.PlayTimeMs = 123456;
    // Written with three decimals, so 12.5 appears in the header as "12.500".
    Session.Energy = 12.5f;
    Session.Shield = 3.0f;
    Session.Weapon = 3;
    Session.Difficulty = 2;
    Session.Hits = 40;
    Session.Misses = 7;
    Session.Killed = 11;
    Session.Money = 900;
    // A negative amount must survive the round trip as the text "-25".
    Session.Cash = -25;
    return Session;
}

// The second line holds the folder passed to FormatSessionHeader, not anything taken from
// FSession; parsing ignores it and leaves Folder empty.
constexpr std::string_view SampleHeader = "#0 1\nsession\\Pilot\\s004\ncave\nt1c1.3di\nThe Caves\n123456\n12.500\n"
                                          "3.000\n3\n2\n40\n7\n11\n900\n-25\n";

std::string WithLine(std::string_view Header, size_t Line, std::string_view Replacement)
{
    std::string Result;
    size_t Begin = 0;
    for (size_t Index = 0; Begin < Header.size(); ++Index)
    {
        const size_t End = Header.find('\n', Begin);
        Result += Index == Line ? std::string(Replacement) : std::string(Header.substr(Begin, End - Begin));
        Result += '\n';
        Begin = End + 1;
    }
    return Result;
}
} // namespace

TEST(SessionHeader, WritesFifteenLinesExactly)
{
    EXPECT_EQ(FormatSessionHeader(SampleSession(), "session\\Pilot\\s004"), SampleHeader);
}

TEST(SessionHeader, ReadsBackWhatItWrote)
{
    const auto Parsed = ParseSessionHeader(SampleHeader);
    ASSERT_TRUE(Parsed);
    const FSession Expected = SampleSession();
    EXPECT_EQ(Parsed->LevelPath, Expected.LevelPath);
    EXPECT_EQ(Parsed->Title, Expected.Title);
    EXPECT_EQ(Parsed->PlayTimeMs, Expected.PlayTimeMs);
    EXPECT_EQ(Parsed->Energy, 12.5f);
    EXPECT_EQ(Parsed->Shield, 3.0f);
    EXPECT_EQ(Parsed->Weapon, 3u);
    EXPECT_EQ(Parsed->Difficulty, 2u);
    EXPECT_EQ(Parsed->Hits, 40);
    EXPECT_EQ(Parsed->Misses, 7);
    EXPECT_EQ(Parsed->Killed, 11);
    EXPECT_EQ(Parsed->Money, 900);
    EXPECT_EQ(Parsed->Cash, -25);
    EXPECT_TRUE(Parsed->Folder.empty());
}

TEST(SessionHeader, PlayTimeAboveTheSignedRangeRoundTrips)
{
    FSession Session = SampleSession();
    // 3000000000 lies above INT32_MAX, so as a signed 32-bit value it is 3000000000 - 4294967296 =
    // -1294967296; parsing turns that text back into the unsigned value.
    Session.PlayTimeMs = 3000000000u;
    const std::string Header = FormatSessionHeader(Session, "");
    EXPECT_NE(Header.find("\n-1294967296\n"), std::string::npos);
    EXPECT_EQ(ParseSessionHeader(Header)->PlayTimeMs, 3000000000u);
}

struct FHeaderCase
{
    const char* Label;
    size_t Line;
    std::string_view Replacement;
    bool bParses;
};

class SessionHeaderLines : public testing::TestWithParam<FHeaderCase>
{
};

TEST_P(SessionHeaderLines, AcceptOrRefuse)
{
    const FHeaderCase& Case = GetParam();
    // Each row changes one line of an otherwise valid header and states whether the parser still
    // accepts it.
    EXPECT_EQ(ParseSessionHeader(WithLine(SampleHeader, Case.Line, Case.Replacement)).has_value(), Case.bParses);
}

// Numbers may carry trailing text ("12ms", "1e3x") but need leading digits, and 4294967296
// overflows the 32-bit play time. Difficulty accepts 0 but refuses 4, and the weapon may be 0 but
// not negative.
INSTANTIATE_TEST_SUITE_P(
    SessionHeader, SessionHeaderLines,
    testing::Values(FHeaderCase{"FirstLineOnlyHash", 0, "#", true},
                    FHeaderCase{"FirstLineWithoutHash", 0, "0 1", false}, FHeaderCase{"FirstLineEmpty", 0, "", false},
                    FHeaderCase{"FolderTextIgnored", 1, "??", true}, FHeaderCase{"EmptyZone", 2, "", false},
                    FHeaderCase{"NameWithoutDot", 3, "t1c1", false},
                    FHeaderCase{"NameStartingWithDot", 3, ".3di", false}, FHeaderCase{"EmptyTitle", 4, "", true},
                    FHeaderCase{"TimeWithTail", 5, "12ms", true}, FHeaderCase{"TimeNotANumber", 5, "soon", false},
                    FHeaderCase{"TimeOverflows", 5, "4294967296", false}, FHeaderCase{"EnergyEmpty", 6, "", false},
                    FHeaderCase{"EnergyNan", 6, "NaN", true}, FHeaderCase{"EnergyInf", 6, "-inf", true},
                    FHeaderCase{"EnergyExponent", 6, "1e3x", true}, FHeaderCase{"ShieldWord", 7, "full", false},
                    FHeaderCase{"WeaponZero", 8, "0", true}, FHeaderCase{"WeaponNegative", 8, "-1", false},
                    FHeaderCase{"DifficultyFour", 9, "4", false}, FHeaderCase{"DifficultyZero", 9, "0", true},
                    FHeaderCase{"NegativeHits", 10, "-3", true}, FHeaderCase{"CashMissingDigits", 14, "-", false}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(SessionHeader, LineEndingsAndLength)
{
    std::string CrLf;
    for (const char C : SampleHeader)
    {
        // Turns every line feed into CR LF; the title must still come back without the carriage
        // return.
        CrLf += C == '\n' ? std::string("\r\n") : std::string(1, C);
    }
    ASSERT_TRUE(ParseSessionHeader(CrLf));
    EXPECT_EQ(ParseSessionHeader(CrLf)->Title, "The Caves");

    // rfind starts before the final line feed, so it finds the line feed that closes the
    // fourteenth line, and the copy keeps only fourteen lines.
    const std::string Fourteen(SampleHeader.substr(0, SampleHeader.rfind('\n', SampleHeader.size() - 2) + 1));
    EXPECT_FALSE(ParseSessionHeader(Fourteen));
    // The last line needs no line feed; lines after the fifteenth are ignored.
    EXPECT_TRUE(ParseSessionHeader(SampleHeader.substr(0, SampleHeader.size() - 1)));
    EXPECT_TRUE(ParseSessionHeader(std::string(SampleHeader) + "extra\nlines\n"));
}

TEST(SessionHeader, ALevelPathWithoutZoneDoesNotReadBack)
{
    FSession Session = SampleSession();
    Session.LevelPath = "t1c1";
    const std::string Header = FormatSessionHeader(Session, "");
    // With no backslash the whole path becomes the name and the zone line is left empty, which is
    // the same case the EmptyZone row refuses.
    EXPECT_EQ(Header.substr(0, 15), "#0 1\n\n\nt1c1.3di");
    EXPECT_FALSE(ParseSessionHeader(Header));
}

TEST(SessionHeader, LoadSetsTheFolder)
{
    Fixture::FTempFolder Folder;
    Folder.WriteText("s001/last.txt", SampleHeader);
    // Reads last.txt inside the slot folder; a folder without that file gives no session.
    const auto Session = LoadSessionHeader(Folder / "s001");
    ASSERT_TRUE(Session);
    EXPECT_EQ(Session->Folder, Folder / "s001");
    // Session files are named zone-name plus the given extension and sit in the session's folder.
    EXPECT_EQ(SessionFilePath(*Session, "3do"), Folder / "s001" / "cave-t1c1.3do");
    EXPECT_FALSE(LoadSessionHeader(Folder / "s002"));
}

TEST(SessionPaths, FoldersAndNames)
{
    Fixture::FScopedGameFolder Game("/games/talox");
    EXPECT_EQ(PlayerSessionFolder("Pilot"), std::filesystem::path("/games/talox/session/Pilot"));
    EXPECT_EQ(DefaultSessionFolder("/x/Pilot"), std::filesystem::path("/x/Pilot/default"));
    EXPECT_EQ(SessionSlotName(0), "s000");
    EXPECT_EQ(SessionSlotName(42), "s042");
    // Slot numbers are padded to three digits but never cut, so 1000 keeps all four.
    EXPECT_EQ(SessionSlotName(1000), "s1000");
    {
        Fixture::FScopedEnvironment AppData("APPDATA", "/home/p/AppData");
        // With APPDATA set, the data folder sits directly below it.
        EXPECT_EQ(GetDataFolder(), std::filesystem::path("/home/p/AppData/OpenTalox"));
    }
}

TEST(SessionPaths, SlotNumbersOfFolderNames)
{
    struct FCase
    {
        std::string_view Name;
        std::optional<int64_t> Number;
    };
    // The prefix letter may be either case and text may follow the digits. A sign or missing
    // digits refuse the name. Numbers may go past 32 bits, but a twenty-digit number overflows.
    for (const FCase& Case : {FCase{"s000", 0}, FCase{"S12", 12}, FCase{"s12old", 12}, FCase{"s", std::nullopt},
                              FCase{"sx", std::nullopt}, FCase{"s-1", std::nullopt}, FCase{"x12", std::nullopt},
                              FCase{"s2147483648", 2147483648}, FCase{"s99999999999999999999", std::nullopt}})
    {
        EXPECT_EQ(SlotNumberOfName(Case.Name), Case.Number) << Case.Name;
    }
}

TEST(SessionPaths, PlainLevelPaths)
{
    for (std::string_view Good : {"cave\\t1c1", "hi-tek\\level_2"})
    {
        EXPECT_TRUE(IsPlainLevelPath(Good)) << Good;
    }
    for (std::string_view Bad :
         {"cave/t1c1", "c:\\t1c1", "cave\\t1.c1", "cave\\a\\b", "\\t1c1", "cave\\", "t1c1", "..\\x", "cave\\t1c1 ", ""})
    {
        EXPECT_FALSE(IsPlainLevelPath(Bad)) << Bad;
    }
}

TEST(SessionPaths, SessionFilesAreReadUpToSixteenMebibytes)
{
    Fixture::FTempFolder Folder;
    const auto Path = Folder.WriteText("big.3do", "x");
    // The limit is inclusive: a file of exactly SessionFileLimit bytes is read whole, while one
    // byte more, a missing path and a folder are each refused.
    std::filesystem::resize_file(Path, SessionFileLimit);
    const auto Exact = ReadSessionFile(Path);
    ASSERT_TRUE(Exact);
    EXPECT_EQ(Exact->size(), SessionFileLimit);
    std::filesystem::resize_file(Path, SessionFileLimit + 1);
    EXPECT_FALSE(ReadSessionFile(Path));
    EXPECT_FALSE(ReadSessionFile(Folder / "missing.3do"));
    EXPECT_FALSE(ReadSessionFile(Folder.Path()));
}
