/*
 * Tests that demo recordings survive a round trip through JSON. Each test builds raw .3dr bytes in
 * memory: a little-endian 32-bit record count, then five 32-bit words for each step given.
 * FDemoExport passes those bytes to ExportDemo under a temporary root and reads back the
 * Recording.json it wrote, and JsonToDemo turns that text back into bytes. The tests check a
 * byte-exact return with trailing bytes dropped, that non-finite floats stay out of JSON numbers,
 * that short recordings are refused under the entry's own name, and how JsonToDemo fills records
 * from sparse or fractional fields.
 */
#include "Tools/Demo/DemoJson.h"
#include "Tools/JsonValue.h"
#include "Tools/ToolFiles.h"

#include "Extract/ToolClients.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Writes the four bytes of Value least significant first.
void AppendWord(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}

// Count is written apart from Steps so a header can declare more records than follow. Each step
// takes 20 bytes, with floats stored as their exact bit patterns.
std::vector<uint8_t> Recording(const std::vector<FRecordedStep>& Steps, uint32_t Count)
{
    std::vector<uint8_t> Out;
    AppendWord(Out, Count);
    for (const FRecordedStep& Step : Steps)
    {
        AppendWord(Out, Step.Time);
        AppendWord(Out, Step.Input);
        AppendWord(Out, std::bit_cast<uint32_t>(Step.X));
        AppendWord(Out, std::bit_cast<uint32_t>(Step.Y));
        AppendWord(Out, static_cast<uint32_t>(Step.Direction));
    }
    return Out;
}

struct FDemoExport
{
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    FExtractedEntry Entry;
    bool bResult = false;
    std::string Text;

    // Output is written under Folder. Text stays empty if no Recording.json was written.
    explicit FDemoExport(const std::vector<uint8_t>& Bytes, std::string Name = "cave\\demo.3dr")
    {
        Context.Root = Folder.Path();
        Entry.Name = std::move(Name);
        bResult = ExportDemo(Context, Entry, "Cave/Levels/Demo/Recording", Bytes);
        if (const auto Written = ReadWholeFile(Folder / "Cave/Levels/Demo/Recording.json"))
        {
            Text.assign(Written->begin(), Written->end());
        }
    }
};
} // namespace

TEST(DemoJson, ExportAndBackGiveTheRecordingByteForByte)
{
    // The steps reach the edges: maximum 32-bit time and input, the largest finite float, the
    // smallest denormal, negative zero, 0.1, and direction -1. Each must come back bit for bit.
    const std::vector<FRecordedStep> Steps = {
        {0, 0, 96.0f, 48.0f, 5},
        {10, 0x11, 0.1f, -3.75f, 23},
        {4294967295u, 0xFFFFFFFF, 1e-30f, 3.4028235e38f, -1},
        {20, 0, std::numeric_limits<float>::denorm_min(), -0.0f, 24},
    };
    const std::vector<uint8_t> Bytes = Recording(Steps, 4);
    std::vector<uint8_t> WithTrailer = Bytes;
    // Three bytes follow the four declared records. JsonToDemo returns Bytes without them, so the
    // trailer is not carried through the JSON.
    WithTrailer.insert(WithTrailer.end(), {1, 2, 3});
    const FDemoExport Out(WithTrailer);
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    EXPECT_EQ(Out.Entry.Files[0].Path, "Cave/Levels/Demo/Recording.json");
    EXPECT_EQ(JsonToDemo(Out.Text), Bytes);
    const auto Document = ParseJson(Out.Text);
    ASSERT_TRUE(Document);
    const FJsonValue& Second = GetJsonItem(FindJsonMember(*Document, "Records"), 1);
    // Input 0x11 is written as the decimal number 17, and direction -1 stays signed.
    EXPECT_EQ(FindJsonMember(Second, "Input").Number, 17);
    EXPECT_EQ(FindJsonMember(GetJsonItem(FindJsonMember(*Document, "Records"), 2), "Direction").Number, -1);
    if (ToolClients::Have("jq"))
    {
        EXPECT_TRUE(ToolClients::JqAccepts(Out.Folder / "Cave/Levels/Demo/Recording.json"));
    }
}

TEST(DemoJson, PositionsThatAreNotNumbersStayOutOfJsonNumbers)
{
    const float Infinity = std::numeric_limits<float>::infinity();
    const std::vector<FRecordedStep> Steps = {{0, 0, Infinity, -Infinity, 0},
                                              {1, 0, std::numeric_limits<float>::quiet_NaN(), 2.0f, 0}};
    const FDemoExport Out(Recording(Steps, 2));
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    // Neither null nor inf appears in the text, yet parsing the rebuilt bytes gives back both
    // infinities and a NaN.
    EXPECT_EQ(Out.Text.find("null"), std::string::npos);
    EXPECT_EQ(Out.Text.find("inf"), std::string::npos);
    if (ToolClients::Have("jq"))
    {
        EXPECT_TRUE(ToolClients::JqAccepts(Out.Folder / "Cave/Levels/Demo/Recording.json"));
    }
    const auto Back = JsonToDemo(Out.Text);
    ASSERT_TRUE(Back);
    const auto Parsed = ParseDemoRecording(*Back, "x");
    ASSERT_TRUE(Parsed);
    EXPECT_EQ((*Parsed)[0].X, Infinity);
    EXPECT_EQ((*Parsed)[0].Y, -Infinity);
    EXPECT_TRUE(std::isnan((*Parsed)[1].X));
}

TEST(DemoJson, ReadsTheEntryItWasGivenAndRefusesShortRecordings)
{
    const std::vector<FRecordedStep> One = {{0, 0, 1.0f, 1.0f, 0}};
    const struct
    {
        std::vector<uint8_t> Bytes;
    } Cases[] = {{{1, 0, 0}}, {Recording(One, 1)}, {Recording(One, 2)}, {Recording({}, 0xFFFFFFFF)}};
    for (const auto& Case : Cases)
    {
        const FDemoExport Out(Case.Bytes, "hitek\\other.3dr");
        EXPECT_FALSE(Out.bResult);
        EXPECT_EQ(Out.Entry.Error, "hitek\\other.3dr missing or truncated");
        EXPECT_TRUE(Out.Entry.Files.empty());
    }
}

TEST(DemoJson, JsonToDemoReadsWhatItIsGiven)
{
    const auto Word = [](const std::vector<uint8_t>& Bytes, size_t Offset)
    {
        uint32_t Value = 0;
        std::memcpy(&Value, Bytes.data() + Offset, 4);
        return Value;
    };
    // Two records give 4 + 2 * 20 = 44 bytes. Time 2.5 is stored as 3 at offset 4, X at 12, and
    // Direction -1 as 0xFFFFFFFF at 20. The second record starts at 24, so its Y sits at 36.
    const auto Records = JsonToDemo(R"({"Records": [{"Time": 2.5, "X": 10.25, "Direction": -1}, {"Y": 0.1}]})");
    ASSERT_TRUE(Records);
    ASSERT_EQ(Records->size(), 44u);
    EXPECT_EQ(Word(*Records, 0), 2u);
    EXPECT_EQ(Word(*Records, 4), 3u);
    EXPECT_EQ(std::bit_cast<float>(Word(*Records, 12)), 10.25f);
    EXPECT_EQ(Word(*Records, 20), 0xFFFFFFFFu);
    EXPECT_EQ(std::bit_cast<float>(Word(*Records, 36)), 0.1f);
    // An empty Records array or a top-level array both give just a zero count. Only text that does
    // not parse fails.
    EXPECT_EQ(JsonToDemo(R"({"Records": []})"), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(JsonToDemo("[1]"), std::vector<uint8_t>(4, 0));
    EXPECT_FALSE(JsonToDemo("{"));
}
