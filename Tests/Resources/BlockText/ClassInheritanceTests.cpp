/*
 * Tests class inheritance over block-text class definitions. Each FClassEntry holds the declared
 * block and the defaults in force for it, and ResolveClass follows Derived-From links, merges each
 * ancestor, and stores the outcome in Resolved and State. MergeBlock decides how a source block's
 * properties and children land in a destination, with different child rules for inheritance and
 * for creation, and the HAVE-line helpers pull item names out of property lists. The local helpers
 * build entries and flatten properties or child values to strings, so whole results can be
 * compared in order. The last test runs the full path from parsed library text to a resolved
 * class.
 */
#include "Resources/BlockText/BlockText.h"
#include "Resources/BlockText/ClassInheritance.h"
#include "Support/BlockTextBuilder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

using Fixture::MakeBlock;

namespace
{
// Defaults stays empty when not given.
FClassEntry MakeClass(FBlock Declared, FBlock Defaults = {})
{
    FClassEntry Entry;
    Entry.Declared = std::move(Declared);
    Entry.Defaults = std::move(Defaults);
    return Entry;
}

// Flattens properties to 'Key=Value' in order, so a comparison checks both values and positions.
std::vector<std::string> Keys(const FBlock& Block)
{
    std::vector<std::string> Result;
    for (const FBlockProperty& Property : Block.Properties)
    {
        Result.push_back(Property.Key + "=" + Property.Value);
    }
    return Result;
}

// Gives one entry per child, empty where the child lacks the key.
std::vector<std::string> ChildValues(const FBlock& Block, std::string_view Key)
{
    std::vector<std::string> Result;
    for (const FBlock& Child : Block.Children)
    {
        Result.emplace_back(Child.Get(Key));
    }
    return Result;
}

// A chain "c0" -> "c1" -> ... -> "c<Count-1>", each deriving from the next.
FClassMap MakeChain(int Count)
{
    FClassMap Classes;
    for (int Index = 0; Index < Count; ++Index)
    {
        FBlock Declared;
        if (Index + 1 < Count)
        {
            // Parents are named in upper case while map keys are lower case, so every link also
            // checks a case-insensitive lookup. The last class has no parent.
            Declared.Properties.push_back({"Derived-From", fmt::format("C{}", Index + 1)});
        }
        Declared.Properties.push_back({fmt::format("Level-{}", Index), "1"});
        Classes.emplace(fmt::format("c{}", Index), MakeClass(std::move(Declared)));
    }
    return Classes;
}

// Prefixes the inner error with one 'class' label per level, outermost first: 2 wraps around 'x'
// give "class 'c0': class 'c1': x".
std::string NestedChainError(int Wraps, const std::string& Inner)
{
    std::string Text = Inner;
    for (int Index = Wraps - 1; Index >= 0; --Index)
    {
        Text = fmt::format("class 'c{}': {}", Index, Text);
    }
    return Text;
}
} // namespace

TEST(ResolveClass, WithoutParentMergesItsOwnBlockOnItsDefaults)
{
    FClassMap Classes;
    Classes.emplace("tank", MakeClass(MakeBlock("OBJECT-CLASS", "", {{"Name", "Tank"}, {"Energy", "5"}}),
                                      MakeBlock("", "", {{"Energy", "1"}, {"Shield", "2"}})));
    Classes.emplace("empty",
                    MakeClass(MakeBlock("OBJECT-CLASS", "", {{"Derived-From", ""}}), MakeBlock("", "", {{"A", "1"}})));
    ASSERT_TRUE(ResolveClass(Classes, "tank"));
    ASSERT_TRUE(ResolveClass(Classes, "empty"));
    const FClassEntry& Tank = Classes.at("tank");
    EXPECT_EQ(Tank.State, EClassState::Resolved);
    // Defaults that are not overridden come first, then the declared properties in their order,
    // with the declared Energy replacing the default one. The keyword comes from the declared
    // block.
    EXPECT_EQ(Keys(Tank.Resolved), (std::vector<std::string>{"Shield=2", "Name=Tank", "Energy=5"}));
    EXPECT_EQ(Tank.Resolved.Keyword, "OBJECT-CLASS");
    // An empty Derived-From counts as no parent, so the defaults still apply.
    EXPECT_EQ(Classes.at("empty").Resolved.Get("A"), "1");
}

TEST(ResolveClass, ChildValuesReplaceTheParentsInAnyCase)
{
    FClassMap Classes;
    Classes.emplace("parent", MakeClass(MakeBlock("", "", {{"Energy", "10"}, {"Speed", "3"}})));
    Classes.emplace("child", MakeClass(MakeBlock("", "", {{"Derived-From", "PARENT"}, {"ENERGY", "5"}}),
                                       MakeBlock("", "", {{"Library-only", "1"}})));
    ASSERT_TRUE(ResolveClass(Classes, "child"));
    // The parent's Speed stays ahead of the child's properties, and ENERGY replaces Energy. The
    // child's own defaults do not appear once it has a parent.
    EXPECT_EQ(Keys(Classes.at("child").Resolved),
              (std::vector<std::string>{"Speed=3", "Derived-From=PARENT", "ENERGY=5"}));
}

TEST(ResolveClass, HaveAndRandomLinesAccumulateUnlessOverridden)
{
    FClassMap Classes;
    Classes.emplace("parent",
                    MakeClass(MakeBlock("", "", {{"HAVE\tGun", ""}, {"RANDOM a 1", ""}, {"RANDOM b 2", ""}})));
    Classes.emplace("keeps", MakeClass(MakeBlock("", "", {{"Derived-From", "parent"}, {"HAVE Shield", ""}})));
    Classes.emplace("drops", MakeClass(MakeBlock(
                                 "", "", {{"Derived-From", "parent"}, {"OVERRIDE-objects", ""}, {"HAVE Shield", ""}})));
    Classes.emplace("rerolls",
                    MakeClass(MakeBlock(
                        "", "", {{"Derived-From", "parent"}, {"Override-Random-Objects", ""}, {"RANDOM c 3", ""}})));
    for (const char* Name : {"keeps", "drops", "rerolls"})
    {
        ASSERT_TRUE(ResolveClass(Classes, Name)) << Name;
    }
    // A child's HAVE and RANDOM lines add to the parent's rather than replacing them. An
    // OVERRIDE-objects line, in any case, drops only the inherited HAVE lines, and an
    // Override-Random-Objects line drops only the RANDOM ones. Both marker lines stay in the
    // result.
    EXPECT_EQ(
        Keys(Classes.at("keeps").Resolved),
        (std::vector<std::string>{"HAVE\tGun=", "RANDOM a 1=", "RANDOM b 2=", "Derived-From=parent", "HAVE Shield="}));
    EXPECT_EQ(Keys(Classes.at("drops").Resolved),
              (std::vector<std::string>{"RANDOM a 1=", "RANDOM b 2=", "Derived-From=parent",
                                        "OVERRIDE-objects=", "HAVE Shield="}));
    EXPECT_EQ(
        Keys(Classes.at("rerolls").Resolved),
        (std::vector<std::string>{"HAVE\tGun=", "Derived-From=parent", "Override-Random-Objects=", "RANDOM c 3="}));
}

TEST(ResolveClass, ErrorsNestAlongTheChain)
{
    FClassMap Classes;
    Classes.emplace("a", MakeClass(MakeBlock("", "", {{"Derived-From", "B"}})));
    Classes.emplace("b", MakeClass(MakeBlock("", "", {{"Derived-From", "c"}})));
    Classes.emplace("self", MakeClass(MakeBlock("", "", {{"Derived-From", "Self"}})));
    Classes.emplace("x", MakeClass(MakeBlock("", "", {{"Derived-From", "y"}})));
    Classes.emplace("y", MakeClass(MakeBlock("", "", {{"Derived-From", "x"}})));
    // Each level of the chain adds its own prefix. Names in messages are lower case whatever their
    // spelling in Derived-From.
    EXPECT_EQ(ResolveClass(Classes, "a").error(), "class 'a': class 'b': missing class 'c'");
    EXPECT_EQ(ResolveClass(Classes, "self").error(), "class 'self': class inheritance cycle at 'self'");
    EXPECT_EQ(ResolveClass(Classes, "x").error(), "class 'x': class 'y': class inheritance cycle at 'x'");
    EXPECT_EQ(ResolveClass(Classes, "nothing").error(), "missing class 'nothing'");
    // A failed chain stays "resolving", so asking again reports a cycle and
    // never loops.
    EXPECT_EQ(ResolveClass(Classes, "b").error(), "class inheritance cycle at 'b'");
}

TEST(ResolveClass, ChainsResolveUpToTheDepthLimit)
{
    FClassMap Resolvable = MakeChain(256);
    ASSERT_TRUE(ResolveClass(Resolvable, "c0"));
    // 256 classes resolve, and the result carries properties from both ends of the chain.
    EXPECT_EQ(Resolvable.at("c0").Resolved.Get("Level-255"), "1");
    EXPECT_EQ(Resolvable.at("c0").Resolved.Get("Level-0"), "1");

    FClassMap TooDeep = MakeChain(257);
    // The 257th class hits the limit, and the error is wrapped by all 256 classes above it.
    EXPECT_EQ(ResolveClass(TooDeep, "c0").error(), NestedChainError(256, "class inheritance limit at 'c256'"));

    // The limit counts unresolved classes only.
    FClassMap Partly = MakeChain(400);
    // Resolving c200 first resolves c200 to c399, leaving 200 unresolved classes on c0's path,
    // within the limit.
    ASSERT_TRUE(ResolveClass(Partly, "c200"));
    EXPECT_TRUE(ResolveClass(Partly, "c0"));
}

TEST(ResolveClass, DoesNotRevisitResolvedAncestors)
{
    FClassMap Classes;
    Classes.emplace("parent", MakeClass(MakeBlock("", "", {{"A", "1"}})));
    Classes.emplace("child", MakeClass(MakeBlock("", "", {{"Derived-From", "parent"}})));
    ASSERT_TRUE(ResolveClass(Classes, "parent"));
    // Changes the stored result after resolving. The child seeing Marker shows that the stored
    // block is reused instead of rebuilt.
    Classes.at("parent").Resolved.Properties.push_back({"Marker", "kept"});
    ASSERT_TRUE(ResolveClass(Classes, "child"));
    EXPECT_EQ(Classes.at("child").Resolved.Get("Marker"), "kept");
}

TEST(MergeBlock, AttributeBlocksAppendOnInheritanceAndMergeOnCreation)
{
    // Two TYPE Gun blocks, and a record whose lowercase 'type GUN' still matches them.
    const FBlock Class =
        MakeBlock("", "", {}, {MakeBlock("TYPE", "Gun", {{"Power", "1"}}), MakeBlock("TYPE", "Gun", {{"Power", "2"}})});
    const FBlock Record = MakeBlock("", "", {}, {MakeBlock("type", "GUN", {{"Power", "9"}})});

    FBlock Inherited = Class;
    // With false, the record's TYPE block is appended after the class's two.
    MergeBlock(Inherited, Record, false);
    EXPECT_EQ(ChildValues(Inherited, "Power"), (std::vector<std::string>{"1", "2", "9"}));

    FBlock Created = Class;
    // With true, it merges into a matching block, the second one here, so Power 2 becomes 9 and
    // only two blocks remain.
    MergeBlock(Created, Record, true);
    EXPECT_EQ(ChildValues(Created, "Power"), (std::vector<std::string>{"1", "9"}));

    FBlock Overridden = Class;
    // An override-ATTRIBUTES line, in any case, drops both inherited Gun blocks, leaving only the
    // source's two children.
    MergeBlock(Overridden,
               MakeBlock("", "", {{"override-ATTRIBUTES", ""}},
                         {MakeBlock("TYPE", "Gun", {{"Power", "7"}}), MakeBlock("Energy", "", {{"Max", "1"}})}),
               false);
    EXPECT_EQ(ChildValues(Overridden, "Power"), (std::vector<std::string>{"7", ""}));
}

TEST(MergeBlock, SameNamedSourceChildrenMergeIntoDifferentDestinations)
{
    FBlock Destination = MakeBlock(
        "", "", {}, {MakeBlock("Energy", "", {{"Id", "first"}}), MakeBlock("Energy", "", {{"Id", "second"}})});
    const FBlock Source = MakeBlock("", "", {},
                                    {MakeBlock("ENERGY", "", {{"Got", "a"}}), MakeBlock("energy", "", {{"Got", "b"}}),
                                     MakeBlock("Energy", "", {{"Got", "c"}})});
    // Non-attribute blocks merge even with false, each destination taking at most one source
    // block. ENERGY a lands in the second destination and energy b in the first; Energy c finds
    // none left and is appended under its own keyword.
    MergeBlock(Destination, Source, false);
    EXPECT_EQ(ChildValues(Destination, "Got"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(ChildValues(Destination, "Id"), (std::vector<std::string>{"first", "second", ""}));
    EXPECT_EQ(Destination.Children[2].Keyword, "Energy");
}

TEST(MergeBlock, AmmoAndGeneratorBlocksAlsoMatchByTheirKey)
{
    const FBlock Class = MakeBlock("", "", {},
                                   {MakeBlock("ADD", "ammo", {{"Name", "Shell"}, {"Count", "1"}}),
                                    MakeBlock("ADD", "ammo", {{"Name", "Rocket"}, {"Count", "2"}}),
                                    MakeBlock("TYPE", "Generator", {{"Product", "tank"}, {"Rate", "1"}})});
    const FBlock Record = MakeBlock("", "", {},
                                    {MakeBlock("add", "AMMO", {{"Name", "SHELL"}, {"Count", "5"}}),
                                     MakeBlock("ADD", "ammo", {{"Name", "mine"}, {"Count", "6"}}),
                                     MakeBlock("TYPE", "generator", {{"Product", "jeep"}, {"Rate", "7"}})});
    FBlock Created = Class;
    // On creation, ammo blocks match by Name in any case and the Generator block matches by
    // Product. Shell takes Count 5 and Rocket keeps 2, while mine and the jeep generator find no
    // match and are appended.
    MergeBlock(Created, Record, true);
    EXPECT_EQ(ChildValues(Created, "Count"), (std::vector<std::string>{"5", "2", "", "6", ""}));
    EXPECT_EQ(ChildValues(Created, "Rate"), (std::vector<std::string>{"", "", "1", "", "7"}));

    FBlock Inherited = Class;
    MergeBlock(Inherited, Record, false);
    // On inheritance, all three record blocks are appended to the class's three.
    EXPECT_EQ(Inherited.Children.size(), 6u);
}

TEST(MergeBlock, LargeSourcesReplaceKeysLikeSmallOnes)
{
    FBlock Destination;
    FBlock Source;
    for (int Index = 0; Index < 100; ++Index)
    {
        Destination.Properties.push_back({fmt::format("Key-{}", Index), "old"});
        if (Index % 2 == 0)
        {
            Source.Properties.push_back({fmt::format("KEY-{}", Index), "new"});
        }
    }
    // Replaced keys leave their places and the source's keys go to the end. The 50 odd keys stay
    // first, then KEY-0 to KEY-98 follow, 100 in all.
    MergeBlock(Destination, Source, false);
    ASSERT_EQ(Destination.Properties.size(), 100u);
    EXPECT_EQ(Destination.Get("key-1"), "old");
    EXPECT_EQ(Destination.Get("key-2"), "new");
    EXPECT_EQ(Destination.Properties[49].Key, "Key-99");
    EXPECT_EQ(Destination.Properties[50].Key, "KEY-0");
}

TEST(HaveLines, OnlyBareHaveLinesGiveItems)
{
    std::vector<std::string> Items;
    // An item is the rest of a bare HAVE key, trimmed. A HAVE key with a value, a longer first
    // word like HAVEN, or another keyword gives none.
    EXPECT_TRUE(ExtractHaveItem(Items, {"HAVE\tGun", ""}));
    EXPECT_TRUE(ExtractHaveItem(Items, {"have   Key 3 ", ""}));
    EXPECT_TRUE(ExtractHaveItem(Items, {"HAVE", ""}));
    EXPECT_FALSE(ExtractHaveItem(Items, {"HAVE", "Gun"}));
    EXPECT_FALSE(ExtractHaveItem(Items, {"HAVEN Gun", ""}));
    EXPECT_FALSE(ExtractHaveItem(Items, {"RANDOM Gun", ""}));
    EXPECT_EQ(Items, (std::vector<std::string>{"Gun", "Key 3", ""}));
}

TEST(HaveLines, RemovingThemKeepsTheOtherPropertiesInOrder)
{
    FBlock Record = MakeBlock(
        "", "",
        {{"Energy", "1"}, {"HAVE\tGun", ""}, {"HAVE", "x"}, {"Name", "n"}, {"HAVE Key 1", ""}, {"Shield", "2"}});
    std::vector<std::string> Items;
    // Only bare HAVE lines are taken, so 'HAVE' with a value stays, and the rest keep their order.
    RemoveHaveLines(Record.Properties, Items);
    EXPECT_EQ(Items, (std::vector<std::string>{"Gun", "Key 1"}));
    EXPECT_EQ(Keys(Record), (std::vector<std::string>{"Energy=1", "HAVE=x", "Name=n", "Shield=2"}));

    std::vector<FBlockProperty> None = {{"A", "1"}};
    // With no HAVE line in the range, the search returns the end iterator.
    EXPECT_EQ(FindHaveLine(None.begin(), None.end(), Items), None.end());
}

TEST(HaveLines, PredicatesCompareFirstWordsAndWholeKeys)
{
    const FBlock Source = MakeBlock("", "", {{"ENERGY", "1"}, {"HAVE Gun", ""}});
    // The first word matches in any case, ends at a blank or tab, and must be the whole word.
    EXPECT_TRUE(HasFirstWord("have", {"Have\tx", ""}));
    EXPECT_TRUE(HasFirstWord("random", {"RANDOM", ""}));
    EXPECT_FALSE(HasFirstWord("have", {"haven", ""}));
    // A property counts as overridden only if the source has the same whole key in any case. HAVE
    // lines never do, even when the source holds the same one.
    EXPECT_TRUE(IsOverriddenProperty(Source, {"energy", "5"}));
    EXPECT_FALSE(IsOverriddenProperty(Source, {"HAVE Gun", ""}));
    EXPECT_FALSE(IsOverriddenProperty(Source, {"Energy Max", ""}));
}

TEST(ClassLibrary, ParsedLibraryResolvesEveryClass)
{
    const auto Root = ParseBlockFile(Fixture::WriteBlockText(Fixture::MakeClassLibrary(40)));
    ASSERT_TRUE(Root);
    FClassMap Classes;
    FBlock Defaults;
    for (const FBlock& Child : Root->Children)
    {
        if (EqualsIgnoreCaseAscii(Child.Keyword, "default-property"))
        {
            MergeBlock(Defaults, Child, false);
        }
        else
        {
            Classes.emplace(ToLowerAscii(Child.Get("Name")), MakeClass(Child, Defaults));
        }
    }
    ASSERT_TRUE(ResolveClass(Classes, "class-39"));
    const FBlock& Last = Classes.at("class-39").Resolved;
    EXPECT_EQ(Last.Get("Energy"), "89");
    EXPECT_EQ(Last.Get("Shield"), "0");
    // Every ancestor's HAVE line and attribute blocks are inherited.
    std::vector<std::string> Items;
    std::vector<FBlockProperty> Properties = Last.Properties;
    RemoveHaveLines(Properties, Items);
    EXPECT_EQ(Items.size(), 40u);
    EXPECT_EQ(Last.Children.size(), 80u);
}
