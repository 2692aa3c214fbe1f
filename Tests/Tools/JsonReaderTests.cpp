/*
 * Tests ParseJson, ParseJsonText and the lookups over the parsed tree. A document is accepted only
 * as one complete value with whitespace around it. Nesting is capped, strings decode their escapes
 * to bytes, and numbers must equal std::from_chars of their text bit for bit. Lookups that miss,
 * on an absent key, a wrong kind or an index past the end, all return one shared null value, so
 * chains of lookups never fail.
 */
#include "Tools/JsonValue.h"

#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

namespace
{
// Wraps Inner in Levels brackets, so Nested(2, "1") is "[[1]]".
std::string Nested(int Levels, std::string_view Inner)
{
    return std::string(Levels, '[') + std::string(Inner) + std::string(Levels, ']');
}

struct FAcceptCase
{
    std::string Text;
    bool bParses;
};

// Gives each case a readable, stable test name.
void PrintTo(const FAcceptCase& Case, std::ostream* Out)
{
    *Out << (Case.bParses ? "parses " : "fails ") << Case.Text.size() << " bytes " << Fixture::EscapeForName(Case.Text);
}

class JsonDocumentRule : public testing::TestWithParam<FAcceptCase>
{
};

TEST_P(JsonDocumentRule, AcceptsOnlyOneCompleteValue)
{
    EXPECT_EQ(ParseJson(GetParam().Text).has_value(), GetParam().bParses) << GetParam().Text;
}

// Trailing whitespace is accepted; whitespace alone and a leading byte order mark are not. The
// nesting cases agree with a limit of 65 levels counting the innermost value: 65 empty arrays
// parse, and so do 64 arrays around true, but one more fails. 1e999 fails as out of range.
INSTANTIATE_TEST_SUITE_P(
    Documents, JsonDocumentRule,
    testing::Values(FAcceptCase{"", false}, FAcceptCase{" \t\r\n", false}, FAcceptCase{" \r\n{}\t ", true},
                    FAcceptCase{"[1,]", false}, FAcceptCase{"{\"a\":1,}", false}, FAcceptCase{"{,}", false},
                    FAcceptCase{"{\"a\" 1}", false}, FAcceptCase{"{\"a\"", false}, FAcceptCase{"{a:1}", false},
                    FAcceptCase{"{} x", false}, FAcceptCase{"{}\n\n", true}, FAcceptCase{"{}{}", false},
                    FAcceptCase{"[1 2]", false}, FAcceptCase{"[", false}, FAcceptCase{"{\"a\":}", false},
                    FAcceptCase{"TRUE", false}, FAcceptCase{"Null", false}, FAcceptCase{"nul", false},
                    FAcceptCase{"+1", false}, FAcceptCase{"-", false}, FAcceptCase{"1e999", false},
                    FAcceptCase{"0x10", false}, FAcceptCase{"\"abc", false}, FAcceptCase{"\"\\", false},
                    FAcceptCase{"\"\\u12\"", false}, FAcceptCase{"\"\\u12G4\"", false}, FAcceptCase{"\"\\u00e", false},
                    FAcceptCase{Nested(65, ""), true}, FAcceptCase{Nested(66, ""), false},
                    FAcceptCase{Nested(64, "true"), true}, FAcceptCase{Nested(65, "true"), false},
                    FAcceptCase{"[true]x", false}, FAcceptCase{"\xEF\xBB\xBF{}", false}));
} // namespace

// Both "a" members stay in document order, and lookup returns the first.
TEST(JsonReader, KeepsRepeatedKeysInOrderAndLooksUpTheFirst)
{
    const auto Root = ParseJson(R"({"a": 1, "a": 2})");
    ASSERT_TRUE(Root);
    ASSERT_EQ(Root->Kind, EJsonKind::Object);
    ASSERT_EQ(Root->Members.size(), 2u);
    EXPECT_EQ(Root->Members[1].second.Number, 2.0);
    EXPECT_EQ(FindJsonMember(*Root, "a").Number, 1.0);
    const FJsonValue& Missing = FindJsonMember(*Root, "A");
    EXPECT_EQ(Missing.Kind, EJsonKind::Null);
    // GetJsonItem on an object also misses and returns the same null object as the failed member
    // lookup.
    EXPECT_EQ(&Missing, &GetJsonItem(*Root, 0)) << "every miss hands out the one shared null";
}

TEST(JsonReader, LookupsMissOnTheWrongKindAndPastTheEnd)
{
    const auto Array = ParseJson("[1, 2]");
    ASSERT_TRUE(Array);
    EXPECT_EQ(GetJsonItem(*Array, 1).Number, 2.0);
    EXPECT_EQ(GetJsonItem(*Array, 2).Kind, EJsonKind::Null);
    EXPECT_EQ(FindJsonMember(*Array, "0").Kind, EJsonKind::Null);
    // Chained lookups through misses stay on the shared null.
    EXPECT_EQ(FindJsonMember(GetJsonItem(FindJsonMember(*Array, "x"), 3), "y").Kind, EJsonKind::Null);
}

TEST(JsonReader, DecodesStringEscapes)
{
    struct FCase
    {
        std::string Text;
        std::string Bytes;
    };
    const FCase Cases[] = {
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("\uD83D\uDE00")", "\xED\xA0\xBD\xED\xB8\x80"},
        {R"("\q\/")", "q/"},
        {"\"\t\xE9\"", "\t\xE9"},
        {R"("\b\f\n\r\t\"\\")", "\b\f\n\r\t\"\\"},
        {R"("\u0000x")", std::string("\0x", 2)},
        {R"("\u007F\u0080\u07FF\u0800\uFFFF")", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {R"("\u00C9")", "\xC3\x89"},
    };
    for (const auto& Case : Cases)
    {
        const auto Value = ParseJson(Case.Text);
        ASSERT_TRUE(Value) << Case.Text;
        EXPECT_EQ(Value->Kind, EJsonKind::String);
        EXPECT_EQ(Value->String, Case.Bytes) << Case.Text;
    }
}

TEST(JsonReader, ReadsNumbersAsTheStandardConversionDoes)
{
    struct FCase
    {
        std::string Text;
        double Value;
    };
    // Leading zeros are accepted. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
    // rounds to 2^53.
    const FCase Cases[] = {{"007", 7.0},
                           {"0.5", 0.5},
                           {"1e20", 1e20},
                           {"-12.25e-2", -0.1225},
                           {"9007199254740993", 9007199254740992.0},
                           {"4294967295", 4294967295.0}};
    for (const auto& Case : Cases)
    {
        const auto Value = ParseJson(Case.Text);
        ASSERT_TRUE(Value) << Case.Text;
        EXPECT_EQ(Value->Kind, EJsonKind::Number);
        EXPECT_EQ(Value->Number, Case.Value) << Case.Text;
    }
    const auto NegativeZero = ParseJson("-0");
    ASSERT_TRUE(NegativeZero);
    EXPECT_TRUE(std::signbit(NegativeZero->Number));
    // Words from_chars accepts for infinity and NaN parse here too, though 1e999 overflows and
    // fails.
    const auto Infinite = ParseJson("[Infinity, -inf, nan]");
    ASSERT_TRUE(Infinite);
    EXPECT_TRUE(std::isinf(GetJsonItem(*Infinite, 0).Number));
    EXPECT_LT(GetJsonItem(*Infinite, 1).Number, 0.0);
    EXPECT_TRUE(std::isnan(GetJsonItem(*Infinite, 2).Number));
}

TEST(JsonReader, ReadsLiteralsAndNestedContainers)
{
    const auto Root = ParseJson(R"( { "t" : true , "f":false, "n":null, "list":[ {"x":[ ]}, "s" ] } )");
    ASSERT_TRUE(Root);
    EXPECT_EQ(FindJsonMember(*Root, "t").Kind, EJsonKind::Bool);
    EXPECT_TRUE(FindJsonMember(*Root, "t").Bool);
    EXPECT_EQ(FindJsonMember(*Root, "f").Kind, EJsonKind::Bool);
    EXPECT_FALSE(FindJsonMember(*Root, "f").Bool);
    EXPECT_EQ(FindJsonMember(*Root, "n").Kind, EJsonKind::Null);
    const FJsonValue& List = FindJsonMember(*Root, "list");
    EXPECT_EQ(FindJsonMember(GetJsonItem(List, 0), "x").Kind, EJsonKind::Array);
    EXPECT_EQ(GetJsonItem(List, 1).String, "s");
}

TEST(JsonReader, TreeOwnsItsStrings)
{
    std::string Text = R"({"key": "value"})";
    auto Root = ParseJsonText(Text);
    // Overwriting the source after parsing shows that keys and strings were copied into the tree.
    Text.assign(Text.size(), 'x');
    ASSERT_TRUE(Root);
    EXPECT_EQ(Root->Members[0].first, "key");
    EXPECT_EQ(FindJsonMember(*Root, "key").String, "value");
}

// Integers of every length up to past the exact range of a double, signed and
// not, alone and ahead of a fraction or an exponent: each reads as the
// standard conversion of its text.
TEST(JsonReader, ReadsIntegersOfEveryLengthAsTheStandardConversionDoes)
{
    for (int Digits = 1; Digits <= 20; ++Digits)
    {
        for (const char* Sign : {"", "-"})
        {
            for (const char* Tail : {"", ".5", "e3", "E-2", "0"})
            {
                std::string Number = Sign;
                for (int Digit = 0; Digit < Digits; ++Digit)
                {
                    // Digits are always 1 to 9, never 0. For a 3-digit number they are (0+3)%9,
                    // (7+3)%9 and (14+3)%9 plus 1, giving "429".
                    Number += static_cast<char>('1' + (Digit * 7 + Digits) % 9);
                }
                Number += Tail;
                double Expected = 0.0;
                std::from_chars(Number.data(), Number.data() + Number.size(), Expected);
                const auto Value = ParseJson("[" + Number + "]");
                ASSERT_TRUE(Value) << Number;
                const double Read = GetJsonItem(*Value, 0).Number;
                // Comparing bytes rather than values also tells -0 from 0 and catches any
                // difference in rounding.
                EXPECT_EQ(std::memcmp(&Read, &Expected, sizeof Read), 0) << Number;
            }
        }
    }
}

// A quote or backslash at every place of strings shorter and longer than a
// word ends the plain run exactly there.
TEST(JsonReader, FindsEachQuoteAndEscapeWhereverItStands)
{
    for (size_t Length = 1; Length <= 20; ++Length)
    {
        for (size_t Place = 0; Place < Length; ++Place)
        {
            std::string Expected(Length, 'x');
            Expected[Place] = '"';
            // The escaped quote replaces the character at Place, so the decoded string has a quote
            // exactly there.
            std::string Text = "\"" + Expected.substr(0, Place) + "\\\"" + Expected.substr(Place + 1) + "\"";
            auto Value = ParseJson(Text);
            ASSERT_TRUE(Value) << Text;
            EXPECT_EQ(Value->String, Expected) << Text;
            Expected[Place] = '\n';
            Text = "\"" + Expected.substr(0, Place) + "\\n" + Expected.substr(Place + 1) + "\"";
            Value = ParseJson(Text);
            ASSERT_TRUE(Value) << Text;
            EXPECT_EQ(Value->String, Expected) << Text;
            // Cut short before its closing quote, it never ends.
            EXPECT_FALSE(ParseJson(Text.substr(0, Text.size() - 1)).has_value()) << Text;
        }
    }
}
