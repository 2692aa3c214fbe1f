/*
 * Builds block trees for tests and writes them out as block text. MakeBlock and MakeObjectClass
 * assemble nodes, MakeClassLibrary grows a chain of derived classes under a root from
 * MakeRootBlock, and WriteBlockText turns a root into text through WriteBlockBody, which recurses
 * one tab deeper per child. The root's first property "1.3" stands for the format line, so the
 * writer skips it and writes its own header line instead.
 */
#include "Support/BlockTextBuilder.h"

#include <fmt/format.h>

namespace Fixture
{
namespace
{
void WriteProperty(std::string& Text, const FBlockProperty& Property, size_t Depth)
{
    Text.append(Depth, '\t');
    // A property with an empty value is written as its bare key, as the "1.3" line and the HAVE
    // lines are.
    if (Property.Value.empty())
    {
        Text += Property.Key;
    }
    else if (Property.Value.find('[') != std::string::npos || Property.Value.find('=') != std::string::npos)
    {
        // The bracket form keeps '[' and '=' of a value as they are.
        fmt::format_to(std::back_inserter(Text), "{} [{}]", Property.Key, Property.Value);
    }
    else
    {
        fmt::format_to(std::back_inserter(Text), "{} = {}", Property.Key, Property.Value);
    }
    Text += '\n';
}

void WriteBlockBody(std::string& Text, const FBlock& Block, size_t Depth, size_t FirstProperty)
{
    // Properties come before children; each child opens with its keyword, an optional name and "
    // [", and closes with "]" at the parent's depth.
    for (size_t Index = FirstProperty; Index < Block.Properties.size(); ++Index)
    {
        WriteProperty(Text, Block.Properties[Index], Depth);
    }
    for (const FBlock& Child : Block.Children)
    {
        Text.append(Depth, '\t');
        Text += Child.Keyword;
        if (!Child.Name.empty())
        {
            Text += ' ';
            Text += Child.Name;
        }
        Text += " [\n";
        WriteBlockBody(Text, Child, Depth + 1, 0);
        Text.append(Depth, '\t');
        Text += "]\n";
    }
}
} // namespace

FBlock MakeRootBlock()
{
    FBlock Root;
    Root.Properties.push_back({"1.3", ""});
    return Root;
}

FBlock MakeBlock(std::string_view Keyword, std::string_view Name, std::initializer_list<FBlockProperty> Properties,
                 std::initializer_list<FBlock> Children)
{
    FBlock Block;
    Block.Keyword = Keyword;
    Block.Name = Name;
    Block.Properties = Properties;
    Block.Children = Children;
    return Block;
}

std::string WriteBlockText(const FBlock& Root)
{
    std::string Text = "1.3 # block text written by the test fixtures\n";
    // Only a leading "1.3" key is skipped; a root without it has every property written after the
    // header line.
    const bool bHasFormatLine = !Root.Properties.empty() && Root.Properties.front().Key == "1.3";
    WriteBlockBody(Text, Root, 0, bHasFormatLine ? 1 : 0);
    return Text;
}

FBlock MakeObjectClass(std::string_view ClassName, std::string_view Parent,
                       std::initializer_list<FBlockProperty> Properties, std::initializer_list<FBlock> Children)
{
    FBlock Class = MakeBlock("OBJECT-CLASS", "", {{"Name", std::string(ClassName)}}, Children);
    if (!Parent.empty())
    {
        Class.Properties.push_back({"Derived-From", std::string(Parent)});
    }
    // The order is Name, then Derived-From when a parent is given, then the caller's properties.
    Class.Properties.insert(Class.Properties.end(), Properties);
    return Class;
}

FBlock MakeClassLibrary(size_t Count)
{
    FBlock Root = MakeRootBlock();
    Root.Children.push_back(MakeBlock("DEFAULT-PROPERTY", "", {{"Energy", "100"}, {"Shield", "0"}}));
    for (size_t Index = 0; Index < Count; ++Index)
    {
        // Class 0 has no parent; class 3, say, derives from "class-2", so each class's parent
        // comes before it in the root.
        const std::string Parent = Index == 0 ? std::string() : fmt::format("class-{}", Index - 1);
        // The moduli vary values across classes while keeping them deterministic: index 20 gets
        // Energy 70, Altitude "3.5", unit-20.gaf and item-6.
        FBlock Class = MakeObjectClass(fmt::format("class-{}", Index), Parent,
                                       {{"Energy", fmt::format("{}", 50 + Index % 200)},
                                        {"Altitude", fmt::format("{}.5", Index % 17)},
                                        {"Anim-File", fmt::format("common\\anim\\unit-{}.gaf", Index % 31)},
                                        {fmt::format("HAVE\titem-{}", Index % 7), ""},
                                        {"Direction", "se_1"}});
        Class.Children.push_back(MakeBlock("TYPE", "Explosion", {{"Name", "small-blast"}, {"Radius", "24"}}));
        Class.Children.push_back(MakeBlock("ADD", "ammo", {{"Name", "shell"}, {"Count", "20"}}));
        Root.Children.push_back(std::move(Class));
    }
    return Root;
}
} // namespace Fixture
