/*
 * Checks the exact text FJsonWriter lays out: two spaces of indent per level, one item per line,
 * empty containers kept on their key's line, only the escapes JSON requires, integers in full, and
 * doubles in the shorter of the fixed and exponent forms, with non-finite ones written as null.
 * FDocumentMaker turns a seed into a random document, so a seed always gives the same document.
 * Those documents are parsed back with ParseJson, rewritten with WriteJsonValue and compared both
 * as text and, through SameJson, as values. They are also given to Python and jq to show that
 * another parser reads them to the same values.
 */
#include "Tools/JsonTreeWriter.h"
#include "Tools/JsonValue.h"
#include "Tools/JsonWriter.h"
#include "Tools/ToolFiles.h"

#include "Support/ExternalClient.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
// Wraps Body in a root object, so callers write members only. The returned text ends with the
// newline that EndObject writes, as "{}\n" for an empty body shows.
std::string WriteOne(const std::function<void(FJsonWriter&)>& Body)
{
    FJsonWriter Writer;
    Writer.BeginObject();
    Body(Writer);
    Writer.EndObject();
    return Writer.Text;
}

// Builds the path from TALOX_SOURCE_DIR, so the helper scripts are found whatever the working
// folder is.
std::string ClientScript(const char* Name)
{
    return std::string(TALOX_SOURCE_DIR) + "/Tests/Tools/Clients/" + Name;
}

// Compares two parsed trees by structure, with members compared in order, so the same members in a
// different order count as different. With bBitwise set, the eight bytes of each Number are
// compared, so -0.0 and 0.0 differ; without it, == is used and they match.
bool SameJson(const FJsonValue& A, const FJsonValue& B, bool bBitwise = true)
{
    // The size checks come before the loops, so the indexes used below stay in range for both
    // values.
    if (A.Kind != B.Kind || A.Bool != B.Bool || A.String != B.String || A.Items.size() != B.Items.size() ||
        A.Members.size() != B.Members.size())
    {
        return false;
    }
    if (bBitwise ? std::memcmp(&A.Number, &B.Number, sizeof(double)) != 0 : A.Number != B.Number)
    {
        return false;
    }
    for (size_t I = 0; I < A.Items.size(); ++I)
    {
        if (!SameJson(A.Items[I], B.Items[I], bBitwise))
        {
            return false;
        }
    }
    for (size_t I = 0; I < A.Members.size(); ++I)
    {
        if (A.Members[I].first != B.Members[I].first || !SameJson(A.Members[I].second, B.Members[I].second, bBitwise))
        {
            return false;
        }
    }
    return true;
}

// Documents of every kind of value the tools write: nested containers,
// escapes of every control byte, UTF-8 text, integers to the edges of
// 64 bits, and doubles from the smallest subnormal to the largest.
class FDocumentMaker
{
public:
    // std::mt19937 has an output sequence fixed by the standard, so a seed builds the same
    // document on every platform and a failing seed can be replayed.
    explicit FDocumentMaker(uint32_t Seed) : Random(Seed) {}

    void Object(FJsonWriter& Writer, int Depth)
    {
        Writer.BeginObject();
        // Draws 0 to 5 members; keys can be empty or repeat, since Text may return the same string
        // twice.
        const uint32_t Count = Random() % 6;
        for (uint32_t I = 0; I < Count; ++I)
        {
            Writer.Key(Text());
            Value(Writer, Depth + 1);
        }
        Writer.EndObject();
    }

private:
    void Value(FJsonWriter& Writer, int Depth)
    {
        // Below Depth 5 the eight cases include a nested object (6) and an array (default). From
        // Depth 5 on, only the six scalar cases are drawn, so nesting stops. Object(Writer, 0)
        // gives its values Depth 1, so containers appear only for values at depths 1 to 4.
        switch (Random() % (Depth < 5 ? 8 : 6))
        {
        case 0:
            Writer.String(Text());
            break;
        // Within 2^53, so that the reader's doubles hold them exactly.
        case 1:
            // Two 32-bit draws make a 64-bit pattern. Its signed shift right by 11 is arithmetic
            // in C++20, so the sign is kept and the result lies from -2^52 to 2^52 - 1.
            Writer.Int(static_cast<int64_t>(uint64_t{Random()} << 32 | Random()) >> 11);
            break;
        case 2:
            Writer.Number(Double());
            break;
        case 3:
            Writer.Bool(Random() % 2 == 0);
            break;
        case 4:
            // Small integers from -1000 to 1000.
            Writer.Int(static_cast<int32_t>(Random() % 2001) - 1000);
            break;
        case 5:
            // A random int32 divided by 1024 in float, so Number also gets values that went
            // through float rounding.
            Writer.Number(static_cast<float>(static_cast<int32_t>(Random())) / 1024.0f);
            break;
        case 6:
            Object(Writer, Depth);
            break;
        default:
            Array(Writer, Depth);
            break;
        }
    }

    void Array(FJsonWriter& Writer, int Depth)
    {
        Writer.BeginArray();
        const uint32_t Count = Random() % 6;
        for (uint32_t I = 0; I < Count; ++I)
        {
            Value(Writer, Depth + 1);
        }
        Writer.EndArray();
    }

    std::string Text()
    {
        // The pieces cover the quote, backslash and slash, each short escape, control bytes at
        // both ends of the range, DEL, multi-byte UTF-8 sequences and a zero byte. The zero byte
        // is given an explicit length because a string_view built from "\0" alone would measure it
        // as empty.
        static const std::string_view Pieces[] = {"a",
                                                  "Bitmaps",
                                                  "\"",
                                                  "\\",
                                                  "/",
                                                  "\t",
                                                  "\n",
                                                  "\r",
                                                  "\b",
                                                  "\f",
                                                  "\x01",
                                                  "\x1f",
                                                  "\x7f",
                                                  "\xC3\xA9",
                                                  "\xD0\x90",
                                                  "\xE2\x82\xAC",
                                                  "\xF0\x9F\x98\x80",
                                                  " ",
                                                  "common\\data",
                                                  std::string_view("\0", 1)};
        std::string Out;
        // Joins 0 to 4 pieces, so empty strings come up often.
        const uint32_t Count = Random() % 5;
        for (uint32_t I = 0; I < Count; ++I)
        {
            Out += Pieces[Random() % std::size(Pieces)];
        }
        return Out;
    }

    double Double()
    {
        // Zeros of both signs, the smallest subnormal, the smallest normal and the largest finite
        // double, plus values whose shortest form is long.
        static const double Edges[] = {
            0.0,        -0.0, 0.5,          1e20, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
            -1.0 / 3.0, 0.1,  123456789.125};
        // One draw in three takes an edge value.
        if (Random() % 3 == 0)
        {
            return Edges[Random() % std::size(Edges)];
        }
        // The random bit pattern is copied into a double with memcpy, which gives any pattern,
        // subnormals included. Infinities and NaNs become 1.5 because the writer writes them as
        // null, which would not read back as the same number.
        const uint64_t Bits = uint64_t{Random()} << 32 | Random();
        double Value = 0.0;
        std::memcpy(&Value, &Bits, sizeof Value);
        return std::isfinite(Value) ? Value : 1.5;
    }

    std::mt19937 Random;
};
} // namespace

TEST(JsonWriter, LaysOutTheWorkedExample)
{
    const std::string Text = WriteOne(
        [](FJsonWriter& Writer)
        {
            Writer.KeyInt("Version", 1);
            Writer.Key("Files");
            Writer.BeginArray();
            Writer.EndArray();
            Writer.Key("Names");
            Writer.BeginArray();
            Writer.String("a");
            Writer.EndArray();
        });
    // An empty array stays on its key's line as "[]"; a non-empty one opens a line, and its items
    // sit one level deeper.
    EXPECT_EQ(Text, "{\n  \"Version\": 1,\n  \"Files\": [],\n  \"Names\": [\n    \"a\"\n  ]\n}\n");
}

TEST(JsonWriter, WritesNestedObjectsAndEmptyObjectsOnTheKeyLine)
{
    const std::string Text = WriteOne(
        [](FJsonWriter& Writer)
        {
            Writer.Key("Empty");
            Writer.BeginObject();
            Writer.EndObject();
            Writer.Key("Inner");
            Writer.BeginObject();
            Writer.KeyBool("On", true);
            Writer.KeyString("Name", std::string("x"));
            Writer.EndObject();
            Writer.Key("List");
            Writer.BeginArray();
            Writer.BeginObject();
            Writer.EndObject();
            Writer.Bool(false);
            Writer.EndArray();
        });
    // An empty object written as an array item is also the bare "{}".
    EXPECT_EQ(Text, "{\n  \"Empty\": {},\n  \"Inner\": {\n    \"On\": true,\n    \"Name\": \"x\"\n  },\n"
                    "  \"List\": [\n    {},\n    false\n  ]\n}\n");
    // A root object with no members collapses to "{}" and its newline.
    EXPECT_EQ(WriteOne([](FJsonWriter&) {}), "{}\n");
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequires)
{
    struct FCase
    {
        std::string Raw;
        std::string Written;
    };
    const FCase Cases[] = {
        {"\x01", "\"\\u0001\""},
        {"\x1f", "\"\\u001f\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"\b\f", "\"\\u0008\\u000c\""},
        {"\t\n\r", "\"\\t\\n\\r\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"a/b", "\"a/b\""},
        {"\x7f\xC3\xA9", "\"\x7f\xC3\xA9\""},
    };
    for (const auto& Case : Cases)
    {
        FJsonWriter Writer;
        Writer.RawString(Case.Raw);
        EXPECT_EQ(Writer.Text, Case.Written);
    }
}

// The escape of each byte on its own, as JSON requires it.
std::string QuotedByteByByte(std::string_view Value)
{
    std::string Out = "\"";
    for (const char C : Value)
    {
        // The cast to unsigned char keeps bytes from 0x80 up from turning negative and falling
        // into the Byte < 0x20 branch.
        const auto Byte = static_cast<unsigned char>(C);
        if (C == '"' || C == '\\')
        {
            Out += std::string("\\") + C;
        }
        else if (C == '\t')
        {
            Out += "\\t";
        }
        else if (C == '\n')
        {
            Out += "\\n";
        }
        else if (C == '\r')
        {
            Out += "\\r";
        }
        else if (Byte < 0x20)
        {
            Out += fmt::format("\\u{:04x}", Byte);
        }
        else
        {
            Out += C;
        }
    }
    return Out + "\"";
}

// Every byte value at every place of a word-sized stretch, in strings short
// enough to be written in one step and in long ones written run by run, as a
// key, a value and a bare string.
TEST(JsonWriter, EscapesEveryByteWhereverItStands)
{
    // Lengths just below, at and above eight, and one long enough to be written in many runs.
    for (const size_t Length : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{23}, size_t{5000}})
    {
        // Places up to 17 are counted from both ends. For example, Length 9 with Place 3 sets
        // indexes 3 and 5.
        for (size_t Place = 0; Place < std::min<size_t>(Length, 18); ++Place)
        {
            for (int Byte = 0; Byte < 256; ++Byte)
            {
                std::string Value(Length, 'a');
                // The byte goes into both mirrored places; for Length 1 both writes hit index 0.
                Value[Length - 1 - Place] = static_cast<char>(Byte);
                Value[Place] = static_cast<char>(Byte);
                const std::string Quoted = QuotedByteByByte(Value);
                FJsonWriter Writer;
                Writer.BeginArray();
                Writer.String(Value);
                Writer.RawString(Value);
                Writer.BeginObject();
                Writer.KeyInt(Value, 1);
                Writer.EndObject();
                Writer.EndArray();
                // The expected text shows that String adds the separator and indent, while
                // RawString is appended with no comma. The key is escaped the same way. ASSERT
                // stops at the first mismatch instead of reporting thousands of them.
                ASSERT_EQ(Writer.Text, "[\n  " + Quoted + Quoted + ",\n  {\n    " + Quoted + ": 1\n  }\n]\n")
                    << "length " << Length << " place " << Place << " byte " << Byte;
            }
        }
    }
}

TEST(JsonWriter, WritesIntegersAndShortestDoubles)
{
    const std::string Text = WriteOne(
        [](FJsonWriter& Writer)
        {
            // Unsigned and signed 64-bit extremes are written with all their digits.
            Writer.KeyUnsigned("U", 4294967295u);
            Writer.KeyInt("I", -1);
            Writer.Key("Big");
            Writer.Int(std::numeric_limits<int64_t>::min());
            Writer.Key("Half");
            Writer.Number(0.5);
            Writer.Key("Huge");
            Writer.Number(1e20);
            Writer.Key("Float");
            // 0.1f widened to double is written as the shortest text of that double, not of the
            // float.
            Writer.Number(static_cast<double>(0.1f));
        });
    EXPECT_EQ(Text, "{\n  \"U\": 4294967295,\n  \"I\": -1,\n  \"Big\": -9223372036854775808,\n  \"Half\": 0.5,\n"
                    "  \"Huge\": 1e+20,\n  \"Float\": 0.10000000149011612\n}\n");
}

// The shorter of the fixed and the exponent form wins; on equal length the
// fixed one.
TEST(JsonWriter, ChoosesTheShorterOfTheTwoNumberForms)
{
    struct FCase
    {
        double Value;
        const char* Written;
    };
    // Traced lengths: 100000 is "100000" (6) against "1e+05" (5), so the exponent form wins. 10000
    // ties at 5 and 1200000 ties at 7, so the fixed form wins both. 0.00012 ties at 7 with
    // "1.2e-04". The exponent always has at least two digits. The literal 9007199254740993.0
    // rounds to 2^53, so the writer sees 9007199254740992.
    const FCase Cases[] = {
        {100000.0, "1e+05"},  {0.0001, "1e-04"},      {1e15, "1e+15"},         {10000.0, "10000"},
        {123456.0, "123456"}, {1200000.0, "1200000"}, {12000000.0, "1.2e+07"}, {0.001, "0.001"},
        {0.00012, "0.00012"}, {0.000123, "0.000123"}, {0.0000123, "1.23e-05"}, {-100000.0, "-1e+05"},
        {-0.0, "-0"},         {1e300, "1e+300"},      {5e-324, "5e-324"},      {9007199254740993.0, "9007199254740992"},
        {1.5e-7, "1.5e-07"},
    };
    for (const FCase& Case : Cases)
    {
        FJsonWriter Writer;
        Writer.Number(Case.Value);
        EXPECT_EQ(Writer.Text, Case.Written) << Case.Written;
    }
}

// All non-finite values, NaN included, come out as the literal null.
TEST(JsonWriter, WritesNonFiniteNumbersAsNull)
{
    const std::string Text = WriteOne(
        [](FJsonWriter& Writer)
        {
            Writer.Key("Values");
            Writer.BeginArray();
            Writer.Number(std::numeric_limits<double>::infinity());
            Writer.Number(-std::numeric_limits<double>::infinity());
            Writer.Number(std::numeric_limits<double>::quiet_NaN());
            Writer.EndArray();
        });
    EXPECT_EQ(Text, "{\n  \"Values\": [\n    null,\n    null,\n    null\n  ]\n}\n");
}

// The key sits at level 1, and each of the 100 arrays adds a level. The two innermost items are
// therefore indented 2 * 101 = 202 spaces, the innermost "]" 200 spaces, and the outermost "]"
// two.
TEST(JsonWriter, IndentsDeepLevelsLikeShallowOnes)
{
    constexpr int Depth = 100;
    FJsonWriter Writer;
    Writer.BeginObject();
    Writer.Key("Deep");
    for (int Level = 0; Level < Depth; ++Level)
    {
        Writer.BeginArray();
    }
    Writer.Int(7);
    Writer.Int(8);
    for (int Level = 0; Level < Depth; ++Level)
    {
        Writer.EndArray();
    }
    Writer.EndObject();
    const std::string Innermost = "\n" + std::string(2 * (Depth + 1), ' ');
    // Finds the innermost array with both items and its closing bracket as one run.
    EXPECT_NE(Writer.Text.find("[" + Innermost + "7," + Innermost + "8\n" + std::string(2 * Depth, ' ') + "]"),
              std::string::npos);
    EXPECT_TRUE(Writer.Text.ends_with("\n  ]\n}\n"));
}

TEST(JsonWriter, LetsCallersAppendACompactRun)
{
    const std::string Text = WriteOne(
        [](FJsonWriter& Writer)
        {
            Writer.Key("Data");
            // Separator writes what a value needs after Key, here ": ". The caller's compact run
            // then counts as that key's value, as the comma before "After" shows.
            Writer.Separator();
            Writer.Text += "[1,2,3]";
            Writer.KeyInt("After", 4);
        });
    EXPECT_EQ(Text, "{\n  \"Data\": [1,2,3],\n  \"After\": 4\n}\n");
    EXPECT_TRUE(ParseJson(Text));
}

// For each of 200 seeds, rewriting the parsed tree must give the same bytes as the first write.
// The reparse is compared bitwise, so the sign of zero and the exact bits of every double must
// survive.
TEST(JsonWriter, OwnReaderGivesBackWhatWasWritten)
{
    for (uint32_t Seed = 1; Seed <= 200; ++Seed)
    {
        FJsonWriter Writer;
        FDocumentMaker(Seed).Object(Writer, 0);
        const auto Parsed = ParseJson(Writer.Text);
        ASSERT_TRUE(Parsed) << Writer.Text;
        FJsonWriter Again;
        WriteJsonValue(Again, *Parsed);
        EXPECT_EQ(Again.Text, Writer.Text) << "seed " << Seed;
        const auto Reparsed = ParseJson(Again.Text);
        ASSERT_TRUE(Reparsed);
        EXPECT_TRUE(SameJson(*Parsed, *Reparsed)) << "seed " << Seed;
    }
}

// Another program must read what the writer writes, to the same values.
TEST(JsonWriterWithPython, StrictParserReadsTheWorkedExampleAsExpected)
{
    // json.tool exits with a nonzero status on input it rejects; its output is thrown away, so
    // only the status counts.
    Fixture::FTempFolder Folder;
    const std::string Clean = WriteOne(
        [](FJsonWriter& Writer)
        {
            Writer.KeyInt("Version", 1);
            Writer.KeyString("Name", std::string("caf\xC3\xA9 \"q\" \\ \t\x01"));
            Writer.Key("Values");
            Writer.BeginArray();
            Writer.Number(0.5);
            Writer.Number(1e20);
            Writer.Number(std::numeric_limits<double>::quiet_NaN());
            Writer.BeginObject();
            Writer.EndObject();
            Writer.EndArray();
        });
    const auto Written = Folder.WriteText("written.json", Clean);
    const auto Expected = Folder.WriteText(
        "expected.json",
        R"({"Version":1,"Name":"café \"q\" \\ \t\u0001","Values":[0.5,100000000000000000000.0,null,{}]})");
    EXPECT_EQ(Fixture::RunCommand("python3 -m json.tool " + Fixture::ShellQuote(Written.string()) + " > /dev/null"), 0);
    // Runs the helper's "equal" mode on both files and wants exit status 0.
    EXPECT_EQ(Fixture::RunCommand("python3 " + Fixture::ShellQuote(ClientScript("json_check.py")) + " equal " +
                                  Fixture::ShellQuote(Written.string()) + " " + Fixture::ShellQuote(Expected.string())),
              0);
}

TEST(JsonWriterWithPython, RandomDocumentsSurviveARoundTripThroughPython)
{
    // One Python run for all documents: starting it is the slow part.
    Fixture::FTempFolder Folder;
    // Each seed adds a pair of paths, the written document and the file Python writes back.
    constexpr uint32_t DocumentCount = 60;
    std::vector<std::string> Texts;
    std::string Arguments;
    for (uint32_t Seed = 1; Seed <= DocumentCount; ++Seed)
    {
        FJsonWriter Writer;
        FDocumentMaker(Seed).Object(Writer, 0);
        Texts.push_back(Writer.Text);
        const auto Written = Folder.WriteText(fmt::format("doc{}.json", Seed), Writer.Text);
        Arguments += " " + Fixture::ShellQuote(Written.string()) + " " +
                     Fixture::ShellQuote((Folder / fmt::format("back{}.json", Seed)).string());
    }
    // ASSERT, because without the written-back files every later check would fail.
    ASSERT_EQ(
        Fixture::RunCommand("python3 " + Fixture::ShellQuote(ClientScript("json_check.py")) + " redump" + Arguments),
        0);
    for (uint32_t Seed = 1; Seed <= DocumentCount; ++Seed)
    {
        const auto Theirs = ReadWholeFile(Folder / fmt::format("back{}.json", Seed));
        ASSERT_TRUE(Theirs);
        const auto Ours = ParseJson(Texts[Seed - 1]);
        // The bytes are viewed as chars without a copy.
        const auto FromPython =
            ParseJson(std::string_view(reinterpret_cast<const char*>(Theirs->data()), Theirs->size()));
        ASSERT_TRUE(Ours);
        ASSERT_TRUE(FromPython);
        // Python reads "-0" as the integer 0, so zeros compare by value here.
        EXPECT_TRUE(SameJson(*Ours, *FromPython, false)) << "seed " << Seed << "\n" << Texts[Seed - 1];
    }
}

TEST(JsonWriterWithJq, JqReadsTheWriterOutput)
{
    // jq is optional, so the test is skipped rather than failed without it.
    if (!Fixture::HasProgram("jq"))
    {
        GTEST_SKIP() << "jq is not installed";
    }
    Fixture::FTempFolder Folder;
    FJsonWriter Writer;
    FDocumentMaker(7).Object(Writer, 0);
    const auto Written = Folder.WriteText("doc.json", Writer.Text);
    // With -e, jq also exits nonzero when its last output is false or null. The root here is an
    // object, so only a parse failure fails the test.
    EXPECT_EQ(Fixture::RunCommand("jq -e . " + Fixture::ShellQuote(Written.string()) + " > /dev/null"), 0);
}
