/*
 * Checks the localised-text layer. Translate looks an English text up in the Russian tables when
 * the process-wide TextLanguage asks for it, Utf8ToCp1251 turns UTF-8 into single-byte
 * Windows-1251, and FormatText translates a format before it fills in the directives. The tables
 * are checked for duplicate English keys and for Russian forms whose directives match the English
 * ones, using a local scanner that reads a directive the way the formatter does. Tests that depend
 * on the language set it through FLanguageScope, so later tests start from English again.
 */
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/LocalisedTextTables.h"
#include "Resources/Text/TextFormat.h"
#include "Services/ProcessGlobals.h"
#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace
{
// Sets the language for one test and puts English back afterwards.
class FLanguageScope
{
public:
    explicit FLanguageScope(ELanguage Language) { TextLanguage = static_cast<uint8_t>(Language); }
    // Writes English back whatever the language was before, so a nested scope would leave English,
    // not the outer language, once it ends.
    ~FLanguageScope() { TextLanguage = static_cast<uint8_t>(ELanguage::English); }
};

// The directives of a format as the formatter reads them, "%%" left out.
std::vector<std::string> Directives(std::string_view Format)
{
    // Collects each directive as '%', its run of flags, digits and points, and then the one
    // conversion character after them; for "[%3d] %%" this gives {"%3d"}.
    std::vector<std::string> Found;
    // The bound stops before the last character, so a lone trailing '%' is never a directive.
    for (size_t Index = 0; Index + 1 < Format.size(); ++Index)
    {
        if (Format[Index] != '%')
        {
            continue;
        }
        if (Format[Index + 1] == '%')
        {
            // Skipping the second '%' keeps "%%d" from being read as "%d".
            ++Index;
            continue;
        }
        size_t End = Index + 1;
        while (End < Format.size() &&
               (Format[End] == '-' || Format[End] == '.' || (Format[End] >= '0' && Format[End] <= '9')))
        {
            ++End;
        }
        // A directive cut off by the end of the text, such as "%5" in "total %5", has no
        // conversion character and is dropped.
        if (End < Format.size())
        {
            Found.emplace_back(Format.substr(Index, End - Index + 1));
        }
        // The loop's increment then steps past the conversion character.
        Index = End;
    }
    return Found;
}

// Lets tests pass a braced argument list straight to FormatText.
std::string Format(std::string_view Text, std::initializer_list<FFormatArg> Arguments)
{
    return FormatText(Text, Arguments);
}
} // namespace

TEST(Translate, EnglishGivesTheSameView)
{
    FLanguageScope Language(ELanguage::English);
    const std::string_view Back = "Back";
    // Comparing data() pointers checks that English returns the very view it was given, not an
    // equal copy.
    EXPECT_EQ(Translate(Back).data(), Back.data());
    EXPECT_EQ(LanguageCode(), "en");
    // A language value with no table behaves as English in both Translate and LanguageCode.
    TextLanguage = 7;
    EXPECT_EQ(Translate(Back).data(), Back.data());
    EXPECT_EQ(LanguageCode(), "en");
}

TEST(Translate, RussianGivesWindows1251Texts)
{
    FLanguageScope Language(ELanguage::Russian);
    EXPECT_EQ(Translate("Back"), "\xCD\xE0\xE7\xE0\xE4");
    EXPECT_EQ(Translate("English."), "\xD0\xF3\xF1\xF1\xEA\xE8\xE9.");
    EXPECT_EQ(Translate("HUD Green Info"), "Info (affichage vert)");
    EXPECT_EQ(Translate("Find a game on the network, or type its address."),
              "\xCD\xE0\xE9\xF2\xE8 \xE8\xE3\xF0\xF3 \xE2 \xF1\xE5\xF2\xE8 \xE8\xEB\xE8 \xE2\xE2\xE5\xF1\xF2\xE8 "
              "\xE5? \xE0\xE4\xF0\xE5\xF1.");
    // Lookups are exact: a change of case, a trailing space or the empty text misses the table and
    // returns the caller's own view.
    for (const std::string_view Untranslated : {"back", "Back ", "Not a text of the tables", ""})
    {
        EXPECT_EQ(Translate(Untranslated).data(), Untranslated.data()) << Untranslated;
    }
    EXPECT_EQ(LanguageCode(), "fr");
}

TEST(Translate, FirstUseFromSeveralThreadsBuildsOneMap)
{
    FLanguageScope Language(ELanguage::Russian);
    std::vector<std::thread> Threads;
    std::vector<std::string_view> Results(8);
    for (size_t Index = 0; Index < Results.size(); ++Index)
    {
        // Each thread writes only its own slot, so Results needs no lock, and the joins below
        // order those writes before the checks.
        Threads.emplace_back([&Results, Index] { Results[Index] = Translate("Exit"); });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    for (const std::string_view Result : Results)
    {
        // Equal pointers show that every thread got its result from the same stored text.
        EXPECT_EQ(Result.data(), Results.front().data());
    }
}

TEST(TextTables, HaveTheirRowsOnceAndKeepTheDirectives)
{
    // With fixed row counts, a row lost from or added to either table fails here first.
    ASSERT_EQ(GameTextTable().size(), 314u);
    ASSERT_EQ(CoopTextTable().size(), 28u);
    // One set covers both tables, so an English key may appear only once across the game and coop
    // tables together.
    std::unordered_set<std::string_view> Seen;
    for (const auto Table : {GameTextTable(), CoopTextTable()})
    {
        for (const FTextPair& Row : Table)
        {
            EXPECT_TRUE(Seen.insert(Row.English).second) << Row.English;
            if (Row.English == "%d saved session%s available.")
            {
                continue; // its Russian form takes the plural ending once more
            }
            // Matching directive lists keep each argument in the place and type that the English
            // format gives it.
            EXPECT_EQ(Directives(Row.English), Directives(Row.Russian)) << Row.English;
        }
    }
}

TEST(TextTables, GameTextsUseOnlyLettersWindows1251Holds)
{
    for (const FTextPair& Row : GameTextTable())
    {
        // Utf8ToCp1251 writes '?' for any character it cannot map, so an equal '?' count before
        // and after shows that every Russian character had a Windows-1251 byte.
        const std::string Converted = Utf8ToCp1251(Row.Russian);
        EXPECT_EQ(std::count(Converted.begin(), Converted.end(), '?'),
                  std::count(Row.Russian.begin(), Row.Russian.end(), '?'))
            << Row.English;
    }
}

TEST(Utf8ToCp1251, ConvertsRussianLettersAndMarksTheRest)
{
    EXPECT_EQ(Utf8ToCp1251("abc"), "abc");
    EXPECT_EQ(Utf8ToCp1251("\xD0\x90\xD1\x8F"), "\xC0\xFF"); // А я
    // These letters lie outside the range the converter maps, so each comes out as '?'.
    EXPECT_EQ(Utf8ToCp1251("\xD0\x81\xD1\x91"), "??");       // Ё ё
    EXPECT_EQ(Utf8ToCp1251("\xC3\xA9x"), "?x");              // é
    EXPECT_EQ(Utf8ToCp1251("\xE2\x82\xAC!"), "??");          // € pairs its third byte with "!"
    // A lead byte with no continuation byte still yields one '?'.
    EXPECT_EQ(Utf8ToCp1251("a\xD0"), "a?");
}

struct FFormatCase
{
    const char* Format;
    std::vector<FFormatArg> Arguments;
    const char* Expected;
};

// Names each case in the test output by its escaped format string.
void PrintTo(const FFormatCase& Case, std::ostream* Stream)
{
    *Stream << Fixture::EscapeForName(Case.Format);
}

class FormatTextCases : public testing::TestWithParam<FFormatCase>
{
};

TEST_P(FormatTextCases, FormatsAsThePrintfOfTheGame)
{
    FLanguageScope Language(ELanguage::English);
    EXPECT_EQ(FormatText(GetParam().Format, GetParam().Arguments), GetParam().Expected);
}

// The table pins the formatter's rules. '-' leaves the value unpadded ("%-5d" gives "7"). %x, %u
// and %c print plain signed decimal. A string passed to %d gives nothing, or zeros under a '0'
// flag. An int passed to %s or %f gives an empty field or zeros. A missing argument acts the same
// way. An unfinished directive is copied as text. A width too large to read ("%99999999999d") is
// ignored, and "%.0f" of 2.5 ties to "2".
INSTANTIATE_TEST_SUITE_P(
    Table, FormatTextCases,
    testing::Values(FFormatCase{"%05d", {-42}, "-0042"}, FFormatCase{"%5s", {"ab"}, "   ab"},
                    FFormatCase{"%-5d", {7}, "7"}, FFormatCase{"%.2f", {3.14159}, "3.14"},
                    FFormatCase{"%f", {2.5}, "2.500000"}, FFormatCase{"%f", {3}, "0.000000"},
                    FFormatCase{"%s", {3}, ""}, FFormatCase{"%d", {"x"}, ""}, FFormatCase{"%x", {255}, "255"},
                    FFormatCase{"%u", {-1}, "-1"}, FFormatCase{"100%%", {}, "100%"}, FFormatCase{"50%", {}, "50%"},
                    FFormatCase{"total %5", {}, "total %5"}, FFormatCase{"cut %5.", {}, "cut %5."},
                    FFormatCase{"cut %.3", {}, "cut %.3"}, FFormatCase{"%d and %d", {1}, "1 and "},
                    FFormatCase{"%03s", {"7"}, "  7"}, FFormatCase{"%03d", {"text"}, "000"}, FFormatCase{"%s", {}, ""},
                    FFormatCase{"%f", {}, "0.000000"},
                    FFormatCase{"%d", {int64_t{-9223372036854775807 - 1}}, "-9223372036854775808"},
                    FFormatCase{"%.0f", {2.5}, "2"}, FFormatCase{"%.1f", {0.25}, "0.2"},
                    FFormatCase{"%.-3f", {1.0}, "1.000000"}, FFormatCase{"%5.1f|", {-1.25}, " -1.2|"},
                    FFormatCase{"%06.1f", {-1.25}, "-001.2"}, FFormatCase{"%99999999999d", {5}, "5"},
                    FFormatCase{"%-d", {5}, "5d"}, FFormatCase{"[%3d] [%-3d] [%03d]", {1, 2, 3}, "[  1] [2] [003]"},
                    FFormatCase{"%s%s%s%s%s%s%s%s", {"a"}, "a"}, FFormatCase{"%c", {65}, "65"},
                    FFormatCase{"Code #%d : part %d !", {3, 2}, "Code #3 : part 2 !"}));

TEST(FormatText, HugeWidthsAndPrecisionsAreCapped)
{
    FLanguageScope Language(ELanguage::English);
    // A precision of 800 is still under the cap and is kept in full.
    EXPECT_EQ(Format("%.800f", {1.0}), "1." + std::string(800, '0'));
    // A width that does fit in an int is cut to MaxFormatField characters.
    EXPECT_EQ(Format("%2147483647d", {1}).size(), static_cast<size_t>(MaxFormatField));
    // Precision is capped the same way; the two extra characters are "1.".
    EXPECT_EQ(Format("%.2147483647f", {1.0}).size(), static_cast<size_t>(MaxFormatField) + 2);
}

TEST(FormatText, TranslatesItsFormatFirst)
{
    FLanguageScope Language(ELanguage::Russian);
    // The English format is translated before substitution, so the arguments land in the Russian
    // text.
    EXPECT_EQ(FormatText("%d saved session%s available.", {3, ""}),
              "3 \xF1\xE5\xF1\xF1\xE8\xE9 \xE4\xEE\xF1\xF2\xF3\xEF\xED\xEE.");
    EXPECT_EQ(FormatTextInt("Key #%d", 4), "\xCA\xEB\xFE\xF7 #4");
    EXPECT_EQ(FormatTextString("Name : %s", "Jack"), "\xC8\xEC\xFF : Jack");
}

TEST(FormatText, SingleValueEntriesWidenAndView)
{
    FLanguageScope Language(ELanguage::English);
    // The single-int entry takes the lowest 32-bit value without overflow.
    EXPECT_EQ(FormatTextInt("%d", -2147483647 - 1), "-2147483648");
    const std::string Name = "Jack";
    // The string entry accepts a std::string directly.
    EXPECT_EQ(FormatTextString("Well done %s !!!", Name), "Well done Jack !!!");
}
