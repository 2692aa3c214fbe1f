#include "Resources/BlockText/BlockText.h"
#include "Support/BlockTextBuilder.h"
#include "Support/TestNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
FBlock ParseOk(std::string_view Text)
{
    auto Result = ParseBlockFile(Text);
    // On failure the parser's error is printed, and an empty block is returned so the caller's
    // checks fail instead of crashing.
    EXPECT_TRUE(Result.has_value()) << (Result ? "" : Result.error());
    return Result ? *Result : FBlock{};
}

std::string ParseError(std::string_view Text)
{
    auto Result = ParseBlockFile(Text);
    EXPECT_FALSE(Result.has_value());
    // A successful parse yields a text that no expected error equals, so the caller's comparison
    // fails visibly.
    return Result ? std::string("<parsed>") : Result.error();
}

// Opens Depth blocks one inside the other after the format line, then closes them all, so the
// deepest block sits Depth levels below the root.
std::string NestedText(int Depth)
{
    std::string Text = "1.3\n";
    for (int Level = 0; Level < Depth; ++Level)
    {
        Text += "BLOCK [\n";
    }
    for (int Level = 0; Level < Depth; ++Level)
    {
        Text += "]\n";
    }
    return Text;
}
} // namespace

struct FParseErrorCase
{
    const char* Text;
    const char* Error;
};

// gtest calls this to print a parameter, so each case is shown by its escaped text.
void PrintTo(const FParseErrorCase& Case, std::ostream* Stream)
{
    *Stream << Fixture::EscapeForName(Case.Text);
}

class BlockTextErrors : public testing::TestWithParam<FParseErrorCase>
{
};

TEST_P(BlockTextErrors, GivesTheExactText)
{
    EXPECT_EQ(ParseError(GetParam().Text), GetParam().Error);
}

// The format line must be the first line left after comments and blanks, and must be exactly 1.3.
// A '#' starts a comment even inside brackets, so 'KEY [ a#b ]' loses its closing bracket. The
// quoted line in an error has its leading blanks and its carriage return trimmed.
INSTANTIATE_TEST_SUITE_P(Texts, BlockTextErrors,
                         testing::Values(FParseErrorCase{"", "unknown block file format"},
                                         FParseErrorCase{"# only a comment\n\n   \t\n", "unknown block file format"},
                                         FParseErrorCase{"1.30\n", "unknown block file format"},
                                         FParseErrorCase{"1.3.0\n", "unknown block file format"},
                                         FParseErrorCase{"A = 1\n1.3\n", "unknown block file format"},
                                         FParseErrorCase{"1.3\n]\n", "unbalanced ']'"},
                                         FParseErrorCase{"1.3\nA [\n]\n]\n", "unbalanced ']'"},
                                         FParseErrorCase{"1.3\nA [\n", "unterminated block"},
                                         FParseErrorCase{"1.3\nKEY [ a#b ]\n", "unsupported line 'KEY [ a'"},
                                         FParseErrorCase{"1.3\nKEY [ a ] b\n", "unsupported line 'KEY [ a ] b'"},
                                         FParseErrorCase{"1.3\n\t  X [y\r\n", "unsupported line 'X [y'"}));

TEST(BlockText, FormatLineAloneIsTheRootsOnlyProperty)
{
    // The format line, with its comment cut, is kept as the root's first property with an empty
    // value.
    const FBlock Root = ParseOk("1.3 # File format version\n");
    EXPECT_TRUE(Root.Keyword.empty());
    EXPECT_TRUE(Root.Name.empty());
    ASSERT_EQ(Root.Properties.size(), 1u);
    EXPECT_EQ(Root.Properties[0].Key, "1.3");
    EXPECT_EQ(Root.Properties[0].Value, "");
    EXPECT_TRUE(Root.Children.empty());
}

TEST(BlockText, LineKindsGiveTheirPropertiesAndBlocks)
{
    const FBlock Root = ParseOk("\n# heading\n1.3\n"
                                "Name = Big Gun = 2\n"
                                "k [a [b]]\n"
                                "e [ ]\n"
                                "HAVE\tLaser # the item\n"
                                "TYPE Gun [\n"
                                "  Energy = 5\n"
                                "]\n"
                                "OBJECT-CLASS [\n]\n"
                                "CREATE-OBJECT  tank  1 [\n]\n");
    // A key-value line splits at the first '=' only. 'k [a [b]]' keeps the inner brackets of a
    // one-line bracket value, and 'e [ ]' gives an empty one. A line with neither becomes a key
    // holding the whole line. A line ending in '[' opens a child whose first word is the keyword
    // and whose remaining text, inner spacing kept, is the name.
    ASSERT_EQ(Root.Properties.size(), 5u);
    EXPECT_EQ(Root.Properties[1].Key, "Name");
    EXPECT_EQ(Root.Properties[1].Value, "Big Gun = 2");
    EXPECT_EQ(Root.Properties[2].Key, "k");
    EXPECT_EQ(Root.Properties[2].Value, "a [b]");
    EXPECT_EQ(Root.Properties[3].Key, "e");
    EXPECT_EQ(Root.Properties[3].Value, "");
    EXPECT_EQ(Root.Properties[4].Key, "HAVE\tLaser");
    EXPECT_EQ(Root.Properties[4].Value, "");
    ASSERT_EQ(Root.Children.size(), 3u);
    EXPECT_EQ(Root.Children[0].Keyword, "TYPE");
    EXPECT_EQ(Root.Children[0].Name, "Gun");
    EXPECT_EQ(Root.Children[0].Get("energy"), "5");
    EXPECT_EQ(Root.Children[1].Keyword, "OBJECT-CLASS");
    EXPECT_EQ(Root.Children[1].Name, "");
    EXPECT_EQ(Root.Children[2].Keyword, "CREATE-OBJECT");
    EXPECT_EQ(Root.Children[2].Name, "tank  1");
}

TEST(BlockText, CarriageReturnLineEndsParseLikeLineFeeds)
{
    const std::string Unix = "1.3\nA [\n\tKey = Value\n\tB x [\n\t]\n]\n";
    std::string Dos;
    for (const char C : Unix)
    {
        Dos += C == '\n' ? std::string("\r\n") : std::string(1, C);
    }
    const FBlock FromUnix = ParseOk(Unix);
    const FBlock FromDos = ParseOk(Dos);
    // The two trees are compared by the text the fixture writer produces for each.
    EXPECT_EQ(Fixture::WriteBlockText(FromUnix), Fixture::WriteBlockText(FromDos));
    EXPECT_EQ(FromDos.Children[0].Get("Key"), "Value");
}

TEST(BlockText, NestingLimitIsSixtyThreeBelowTheRoot)
{
    // The limit gives the same error for 64 levels and for 100000, so very deep input is refused
    // with one message.
    EXPECT_TRUE(ParseBlockFile(NestedText(63)).has_value());
    EXPECT_EQ(ParseError(NestedText(64)), "property nesting limit exceeded");
    EXPECT_EQ(ParseError(NestedText(100000)), "property nesting limit exceeded");
}

TEST(BlockText, ManyClosingBracketsAndOpenBlocksDoNotExhaustAnything)
{
    std::string Text = "1.3\n";
    for (int Index = 0; Index < 20000; ++Index)
    {
        Text += "A [\n]\n";
    }
    // Each of the 20000 sibling blocks closes before the next opens, so depth never passes 1 and
    // every block is kept.
    EXPECT_EQ(ParseOk(Text).Children.size(), 20000u);
}

TEST(BlockText, GetTakesTheLastDefinitionWithoutRegardToCase)
{
    const FBlock Root = ParseOk("1.3\nEnergy = 1\nENERGY = 2\nShield =\n");
    // The last of two definitions that differ only in case wins. An empty value reads the same as
    // a missing key.
    EXPECT_EQ(Root.Get("energy"), "2");
    EXPECT_EQ(Root.Get("SHIELD"), "");
    EXPECT_EQ(Root.Get("Missing"), "");
}

TEST(BlockText, CaseFoldsOnlyAsciiLetters)
{
    // 0xC0 and 0xE0 are the Windows-1251 capital and small A: not folded.
    const FBlock Root = ParseOk("1.3\n\xC0 = upper\nk\xE9y = x\n");
    EXPECT_EQ(Root.Get("\xC0"), "upper");
    EXPECT_EQ(Root.Get("\xE0"), "");
    // ASCII letters fold around the 0xE9 byte, which must match exactly.
    EXPECT_EQ(Root.Get("K\xE9Y"), "x");
}

TEST(BlockText, FindTypeIsExactAndFindChildWantsNoName)
{
    const FBlock Root = ParseOk("1.3\ntype Gun [\n]\nTYPE Gun [\n\tA = 2\n]\nTYPE [\n\tA = 3\n]\n");
    // Of the two 'Gun' blocks it returns the 'TYPE Gun' one, which holds A = 2, and a lowercase
    // name finds none.
    const FBlock* Gun = Root.FindType("Gun");
    ASSERT_NE(Gun, nullptr);
    EXPECT_EQ(Gun->Get("A"), "2");
    EXPECT_EQ(Root.FindType("gun"), nullptr);
    // The keyword matches in any case, but only a block without a name is found, so this yields
    // the bare TYPE block.
    const FBlock* Bare = Root.FindChild("type");
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->Get("A"), "3");
    EXPECT_EQ(Root.FindChild("gun"), nullptr);
}

TEST(BlockText, ParseBlockResourcePassesTheReadersErrorOn)
{
    const std::expected<std::string, std::string> Missing = std::unexpected(std::string("zone\\x.3dp missing"));
    // An error from the resource reader comes through unchanged, and a text is parsed as a block
    // file.
    EXPECT_EQ(ParseBlockResource(Missing).error(), "zone\\x.3dp missing");
    const std::expected<std::string, std::string> Text = std::string("1.3\nA = 1\n");
    EXPECT_EQ(ParseBlockResource(Text)->Get("a"), "1");
}

TEST(BlockText, WrittenTreesReadBackTheSame)
{
    // The fixture library of 5 classes writes to text that parses and writes back identically.
    const FBlock Library = Fixture::MakeClassLibrary(5);
    const std::string Text = Fixture::WriteBlockText(Library);
    const FBlock Parsed = ParseOk(Text);
    EXPECT_EQ(Fixture::WriteBlockText(Parsed), Text);
    ASSERT_EQ(Parsed.Children.size(), 6u);
    EXPECT_EQ(Parsed.Children[3].Get("Derived-From"), "class-1");
    EXPECT_EQ(Parsed.Children[3].Properties[5].Key, "HAVE\titem-2");
}

TEST(TextHelpers, TrimTakesOnlyBlanksTabsAndCarriageReturns)
{
    // Only blanks, tabs and carriage returns are trimmed; form feeds and line feeds stay.
    EXPECT_EQ(Trim(" \t\r \r"), "");
    EXPECT_EQ(Trim("\fx\n"), "\fx\n");
    EXPECT_EQ(Trim(" \tx y\r"), "x y");
    EXPECT_EQ(Trim(""), "");
}

TEST(TextHelpers, SplitLinesCutsCommentsAndDropsEmptyLines)
{
    const std::vector<std::string_view> Expected = {"a", "b c", "d"};
    // Comments are cut and each line is trimmed. Lines left empty, including a lone '#', are
    // dropped.
    EXPECT_EQ(SplitLines("a\n\n# x\nb c # y\r\n\t d\t\n#"), Expected);
    EXPECT_TRUE(SplitLines("").empty());
}

TEST(TextHelpers, ParentFolderNameUsesBackslashesOnly)
{
    // The name is the folder just above the file. With no backslash, or only a leading one, it is
    // empty, and forward slashes do not count.
    EXPECT_EQ(ParentFolderName("a\\b\\c.gaf"), "b");
    EXPECT_EQ(ParentFolderName("b\\c.gaf"), "b");
    EXPECT_EQ(ParentFolderName("c.gaf"), "");
    EXPECT_EQ(ParentFolderName("\\c.gaf"), "");
    EXPECT_EQ(ParentFolderName("a/b/c.gaf"), "");
}

TEST(TextHelpers, LowerCaseCopiesFoldAsciiOnly)
{
    EXPECT_EQ(ToLowerAscii("AbC-\xC0Z"), "abc-\xC0z");
    EXPECT_EQ(ToLowerCopy("TANK"), "tank");
}
