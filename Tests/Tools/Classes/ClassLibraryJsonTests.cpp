/*
 * Tests the conversion of block-text class libraries to a JSON form and back, along with the text
 * formatter's layout, its two styles and the texts it refuses. Parse turns library text into a
 * block tree, ToJson exports a tree, and ExpectRoundTrip chains text, JSON, text and tree,
 * requiring the last tree to compare equal to the first.
 */
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/JsonValue.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
FBlock Parse(std::string_view Text)
{
    auto Root = ParseBlockFile(Text);
    // A parse failure fails the test with the parser's message, and an empty FBlock is returned so
    // the caller can go on.
    EXPECT_TRUE(Root) << (Root ? "" : Root.error());
    return Root ? *Root : FBlock{};
}

std::string ToJson(const FBlock& Root)
{
    FJsonWriter Writer;
    BlockToJson(Writer, Root);
    return Writer.Text;
}

// Library text -> JSON -> library text -> tree: the tree must survive.
void ExpectRoundTrip(std::string_view Text)
{
    const FBlock Original = Parse(Text);
    // ASSERT here leaves only this helper, so the loop over libraries keeps checking the remaining
    // texts.
    const auto Rebuilt = JsonToClassText(ToJson(Original));
    ASSERT_TRUE(Rebuilt) << Text;
    const auto Again = ParseBlockFile(*Rebuilt);
    ASSERT_TRUE(Again) << *Rebuilt;
    EXPECT_TRUE(CompareBlocks(Original, *Again)) << *Rebuilt;
}

// A root with no keyword holding one child block "TYPE x" with a single property.
FBlock BlockWith(std::string Key, std::string Value)
{
    FBlock Child;
    Child.Keyword = "TYPE";
    Child.Name = "x";
    Child.Properties.push_back({std::move(Key), std::move(Value)});
    FBlock Root;
    Root.Children.push_back(Child);
    return Root;
}
} // namespace

TEST(ClassLibraryJson, FormatLineAloneExportsEmptyAndRebuildsToTheFormatLine)
{
    const std::string Json = ToJson(Parse("1.3\n"));
    const auto Document = ParseJson(Json);
    ASSERT_TRUE(Document);
    EXPECT_EQ(FindJsonMember(*Document, "Format").String, "1.3");
    EXPECT_EQ(FindJsonMember(*Document, "Kind").Kind, EJsonKind::String);
    EXPECT_TRUE(FindJsonMember(*Document, "Fields").Items.empty());
    EXPECT_EQ(FindJsonMember(*Document, "Children").Kind, EJsonKind::Array);
    // Rebuilt text always begins with "1.3" and ends lines with CRLF; JSON lacking Format, or
    // giving it empty, still yields the "1.3" line.
    EXPECT_EQ(JsonToClassText(Json), "1.3\r\n");
    EXPECT_EQ(JsonToClassText("{}"), "1.3\r\n");
    EXPECT_EQ(JsonToClassText("{\"Format\": \"\"}"), "1.3\r\n");
}

TEST(ClassLibraryJson, RecognisesFormatLines)
{
    const struct
    {
        const char* Key;
        const char* Value;
        bool bFormat;
    } Cases[] = {{"1.3", "", true}, {"2.a", "", true},   {"1", "", false},
                 {".5", "", false}, {"1.3", "x", false}, {"", "", false}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(IsFormatLine(Case.Key, Case.Value), Case.bFormat) << Case.Key << "=" << Case.Value;
    }
}

TEST(ClassLibraryJson, LaysOutNestedBlocksWithTabs)
{
    FBlock Type;
    Type.Keyword = "TYPE";
    Type.Name = "Tank";
    Type.Properties = {{"Energy", "40"}, {"HAVE Gun", ""}};
    FBlock Nameless = Type;
    Nameless.Name.clear();
    Nameless.Properties.clear();
    FBlock Outer;
    Outer.Keyword = "ADD";
    Outer.Name = "Weapon";
    Outer.Children = {Type, Nameless};
    FBlock Root;
    Root.Properties = {{"Top", "1"}};
    Root.Children = {Outer};
    // The style gives "\n" line ends and root brackets off; an empty format argument still prints
    // "1.3" first.
    const auto Text = FormatBlockList(Root, "", FBlockTextStyle{"\n", false});
    ASSERT_TRUE(Text);
    // Keys and values are joined by a tab and "= ", bare properties print alone, one blank line
    // parts root properties from blocks, each level indents by one tab, and a nameless empty block
    // prints "TYPE [" with its closing bracket.
    EXPECT_EQ(*Text, "1.3\nTop\t= 1\n\nADD Weapon [\n\tTYPE Tank [\n\t\tEnergy\t= 40\n\t\tHAVE Gun\n\t]\n"
                     "\tTYPE [\n\t]\n]\n");
}

TEST(ClassLibraryJson, RootBracketsStyleAppliesToTheRootOnly)
{
    FBlock Root = BlockWith("Deep", "2");
    Root.Properties = {{"LEVEL-NAME", "Cave"}, {"Bare", ""}};
    // With root brackets on, root properties print as "Key [Value]" while the nested "Deep" keeps
    // the tab-and-equals layout.
    const auto Text = FormatBlockList(Root, "1.3", FBlockTextStyle{"\n", true});
    ASSERT_TRUE(Text);
    EXPECT_EQ(*Text, "1.3\nLEVEL-NAME [Cave]\nBare\n\nTYPE x [\n\tDeep\t= 2\n]\n");
}

TEST(ClassLibraryJson, MissingOrMistypedMembersReadAsEmpty)
{
    // Name 5 is not a string, so the header is "TYPE ["; the non-object field 7 becomes an empty
    // line holding only the indent tab; a field with no Value prints bare.
    const auto Text = JsonToClassText(
        R"({"Children": [{"Kind": "TYPE", "Name": 5, "Fields": [{"Name": "Bare"}, 7, {"Name": "K", "Value": "V"}]}]})");
    ASSERT_TRUE(Text);
    EXPECT_EQ(*Text, "1.3\r\n\r\nTYPE [\r\n\tBare\r\n\t\r\n\tK\t= V\r\n]\r\n");
    // A JSON array or text that is not JSON gives no result.
    EXPECT_FALSE(JsonToClassText("[1, 2]"));
    EXPECT_FALSE(JsonToClassText("not json"));
}

TEST(ClassLibraryJson, CompareBlocksSeesCaseAndOrder)
{
    // CompareBlocks is case-sensitive on keys and order-sensitive on children.
    const FBlock A = Parse("1.3\nTYPE a [\nKey = 1\n]\nTYPE b [\n]\n");
    EXPECT_TRUE(CompareBlocks(A, Parse("1.3\nTYPE a [\nKey = 1\n]\nTYPE b [\n]\n")));
    EXPECT_FALSE(CompareBlocks(A, Parse("1.3\nTYPE a [\nkey = 1\n]\nTYPE b [\n]\n")));
    EXPECT_FALSE(CompareBlocks(A, Parse("1.3\nTYPE b [\n]\nTYPE a [\nKey = 1\n]\n")));
}

TEST(ClassLibraryJson, LibrariesSurviveTheRoundTrip)
{
    const char* Libraries[] = {
        "1.3\n",
        "1.3\nTYPE Tank [\n\tEnergy = 40\n\tHAVE Gun\n\tADD Weapon [\n\t\tName = gun\n\t]\n]\n",
        // Properties that merely look like the format line stay properties.
        "1.3\n2.5\nTYPE a [\n\t1.3\n\tADD b [\n\t\t7.x\n\t]\n]\n",
        // Keys with "=" and values with brackets need the bracket layout.
        "1.3\nTYPE a [\n\tx=y [z]\n\tList [a[1] b]\n\tPath = c:\\data\\x.gaf\n\tEq = a=b\n]\n",
        "1.3\nroot = 1\n] []\n",
    };
    for (const char* Library : Libraries)
    {
        ExpectRoundTrip(Library);
    }
}

TEST(ClassLibraryJson, RefusesTextsThatWouldAddLinesOrBlocks)
{
    const struct
    {
        const char* Key;
        const char* Value;
    } Cases[] = {{"Energy", "40\n]\nTYPE Evil ["},
                 {"Energy", "40 # hidden"},
                 {"Key[", "1"},
                 {"Line\rBreak", ""},
                 {"Trailing ", "x"}};
    for (const auto& Case : Cases)
    {
        EXPECT_FALSE(FormatBlockList(BlockWith(Case.Key, Case.Value), "1.3", {})) << Case.Key << Case.Value;
    }

    FBlock BadHeader = BlockWith("K", "V");
    // A keyword with a space or an empty keyword cannot head a block, and a format argument that
    // carries a line break and a block opener is refused too.
    BadHeader.Children[0].Keyword = "TYPE Two";
    EXPECT_FALSE(FormatBlockList(BadHeader, "1.3", {}));
    BadHeader.Children[0].Keyword.clear();
    EXPECT_FALSE(FormatBlockList(BadHeader, "1.3", {}));
    EXPECT_FALSE(FormatBlockList(FBlock{}, "1.3\nTYPE x [", {}));
}
