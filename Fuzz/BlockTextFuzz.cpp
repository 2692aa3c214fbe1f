// Block text from an archive, parsed, looked up and resolved as the level
// loader does: no input may crash, hang or recurse without bound.

#include "Resources/BlockText/BlockText.h"
#include "Resources/BlockText/ClassInheritance.h"
#include "Resources/Values/ValueParsers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Walks the parsed tree depth first and sends every property value through each value parser,
// discarding the results. The recursion is as deep as the parsed tree's nesting.
void ReadValues(const FBlock& Block)
{
    for (const FBlockProperty& Property : Block.Properties)
    {
        (void)ParseInt(Property.Value);
        (void)ParseIndex(Property.Value);
        (void)ParseFloat(Property.Value);
        (void)ParsePoint(Property.Value);
        (void)ParseDirection(Property.Value);
        (void)Block.Get(Property.Key);
    }
    (void)Block.FindChild("Energy");
    (void)Block.FindType("Explosion");
    // Each child is looked up by its own keyword and name, so lookups that hit run as well as the
    // fixed misses above.
    for (const FBlock& Child : Block.Children)
    {
        (void)Block.FindChild(Child.Keyword);
        (void)Block.FindType(Child.Name);
        ReadValues(Child);
    }
}

// Default-property blocks are merged, in file order, into one running Defaults block. Each
// object-class copies the defaults seen before it, so later defaults never reach earlier classes.
// Classes without a Name are skipped.
FClassMap BuildClassMap(const FBlock& Root)
{
    FClassMap Classes;
    FBlock Defaults;
    for (const FBlock& Child : Root.Children)
    {
        if (EqualsIgnoreCaseAscii(Child.Keyword, "default-property"))
        {
            MergeBlock(Defaults, Child, false);
        }
        else if (EqualsIgnoreCaseAscii(Child.Keyword, "object-class") && !Child.Get("Name").empty())
        {
            FClassEntry Entry;
            Entry.Defaults = Defaults;
            Entry.Declared = Child;
            // Keys are lowered, so "Ship" and "SHIP" collide, and try_emplace keeps the first one.
            Classes.try_emplace(ToLowerAscii(Child.Get("Name")), std::move(Entry));
        }
    }
    return Classes;
}

// Treats every child of the root as a placed record. Only records whose class reached the Resolved
// state are merged; all others are skipped silently.
void PlaceObjects(const FBlock& Root, const FClassMap& Classes)
{
    for (const FBlock& Record : Root.Children)
    {
        const auto Class = Classes.find(ToLowerAscii(Record.Get("Class")));
        if (Class == Classes.end() || Class->second.State != EClassState::Resolved)
        {
            continue;
        }
        FBlock Object = Class->second.Resolved;
        // RemoveHaveLines edits the property list, so it works on a copy and the parsed tree stays
        // intact.
        FBlock Copy = Record;
        std::vector<std::string> Items;
        RemoveHaveLines(Copy.Properties, Items);
        MergeBlock(Object, Copy, true);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    (void)SplitLines(Text);
    const auto Root = ParseBlockFile(Text);
    if (!Root)
    {
        return 0;
    }
    ReadValues(*Root);
    FClassMap Classes = BuildClassMap(*Root);
    // The names are copied out first, so the loop does not walk the map that ResolveClass is
    // given.
    std::vector<std::string> Names;
    for (const auto& [Name, Entry] : Classes)
    {
        Names.push_back(Name);
    }
    for (const std::string& Name : Names)
    {
        (void)ResolveClass(Classes, Name);
    }
    // Placement must come after resolution, since PlaceObjects ignores classes that are not
    // Resolved.
    PlaceObjects(*Root, Classes);
    return 0;
}
