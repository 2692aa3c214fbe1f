/*
 * Builds small class maps and blocks in memory and checks inheritance, merging, broken parent
 * chains and the value readers, giving false at the first mismatch. CheckClassLibrary resolves a
 * derived class, checks its complete block, and replays merges on a copy of it. It then adds
 * cyclic and missing-parent classes to the same map. RunDataSelfCheck runs those checks before the
 * value readers.
 */
#include "Resources/BlockText/ClassSelfCheck.h"

#include "Resources/BlockText/ClassInheritance.h"
#include "Resources/Values/ValueParsers.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Its first word is "HAVE", so merges treat it as a HAVE line.
const char* const HaveGun = "HAVE\tGun";

FBlock MakeBlock(std::initializer_list<FBlockProperty> Properties, std::initializer_list<FBlock> Children = {})
{
    FBlock Block;
    Block.Properties = Properties;
    Block.Children = Children;
    return Block;
}

FBlock MakeChild(const char* Keyword, const char* Name, std::initializer_list<FBlockProperty> Properties)
{
    FBlock Child = MakeBlock(Properties);
    Child.Keyword = Keyword;
    Child.Name = Name;
    return Child;
}

FClassEntry MakeClass(FBlock Defaults, FBlock Declared)
{
    FClassEntry Entry;
    Entry.Defaults = std::move(Defaults);
    Entry.Declared = std::move(Declared);
    return Entry;
}

FClassMap MakeParentAndChild()
{
    FClassMap Classes;
    Classes.emplace(
        "parent",
        MakeClass(FBlock{}, MakeBlock({{"Altitude", "8"}}, {MakeChild("Energy", "", {{"Initial", "10"}, {"Max", "20"}}),
                                                            MakeChild("TYPE", "Explosion", {{"Name", "First"}}),
                                                            MakeChild("TYPE", "Explosion", {{"Name", "Second"}})})));
    // The child has a parent, so its Resolved block is replaced by the parent's, whose defaults
    // are empty. The child's Library-only default therefore never appears.
    Classes.emplace("child", MakeClass(MakeBlock({{"Altitude", "4"}, {"Library-only", "1"}}),
                                       MakeBlock({{"Derived-From", "parent"}, {"Altitude", "12"}},
                                                 {MakeChild("Energy", "", {{"Initial", "15"}}),
                                                  MakeChild("TYPE", "Explosion", {{"Name", "Third"}})})));
    return Classes;
}

size_t CountKey(const FBlock& Block, std::string_view Key)
{
    // Compares keys exactly, unlike Get.
    return static_cast<size_t>(std::count_if(Block.Properties.begin(), Block.Properties.end(),
                                             [Key](const FBlockProperty& Property) { return Property.Key == Key; }));
}

bool CheckResolvedChild(const FBlock& Resolved)
{
    // Altitude 8 is dropped for the child's 12. The unnamed Energy children merge, so Initial
    // becomes 15 and Max 20 is kept. The children are Energy plus three stacked Explosion types,
    // four in all.
    return Resolved.Get("Altitude") == "12" && Resolved.Get("Library-only").empty() && Resolved.Children.size() == 4 &&
           Resolved.Children.front().Get("Initial") == "15" && Resolved.Children.front().Get("Max") == "20";
}

// Takes a copy, so the resolved entry stays as CheckResolvedChild saw it.
bool CheckMerges(FBlock Resolved)
{
    // While creating, Instance matches the highest unmatched Explosion ("Third"). Its Name is
    // replaced, so there are still four children and the last is named Instance.
    MergeBlock(Resolved, MakeBlock({{"Altitude", "16"}}, {MakeChild("TYPE", "Explosion", {{"Name", "Instance"}})}),
               true);
    if (Resolved.Get("Altitude") != "16" || Resolved.Children.size() != 4 ||
        Resolved.Children.back().Get("Name") != "Instance")
    {
        return false;
    }
    // Removes the three TYPE children, leaving only Energy.
    MergeBlock(Resolved, MakeBlock({{"Override-Attributes", ""}}), false);
    if (Resolved.Children.size() != 1)
    {
        return false;
    }
    MergeBlock(Resolved, MakeBlock({{HaveGun, ""}, {"RANDOM Ammo 1 2", ""}}), false);
    MergeBlock(Resolved, MakeBlock({{HaveGun, ""}}), false);
    if (CountKey(Resolved, HaveGun) != 2)
    {
        return false;
    }
    // The override keys clear both kinds of line.
    MergeBlock(Resolved, MakeBlock({{"Override-Objects", ""}, {"Override-Random-Objects", ""}}), false);
    return CountKey(Resolved, HaveGun) == 0 && CountKey(Resolved, "RANDOM Ammo 1 2") == 0;
}

bool CheckBrokenChains(FClassMap& Classes)
{
    // Resolving "cycle" reaches itself while marked Resolving; "missing" names a parent absent
    // from the map. Both must fail.
    Classes.emplace("cycle", MakeClass(FBlock{}, MakeBlock({{"Derived-From", "cycle"}})));
    Classes.emplace("missing", MakeClass(FBlock{}, MakeBlock({{"Derived-From", "unknown"}})));
    return !ResolveClass(Classes, "cycle") && !ResolveClass(Classes, "missing");
}

bool CheckValueReaders()
{
    return ParsePoint("2147483520, -2147483648").has_value() && !ParsePoint("2147483648, 0") &&
           !ParsePoint("0, -2147483904") && !ParsePoint("nan, 0") && ParseDirection("SE_2") == 8 &&
           !ParseDirection("SE_3") && ParseIndex("1") == 1 && !ParseIndex("-1") && !ParseIndex("2147483647");
}
} // namespace

bool CheckClassLibrary()
{
    FClassMap Classes = MakeParentAndChild();
    if (!ResolveClass(Classes, "child"))
    {
        return false;
    }
    const FBlock& Resolved = Classes.at("child").Resolved;
    // Short-circuiting runs CheckBrokenChains last, so its added entries cannot affect the earlier
    // checks.
    return CheckResolvedChild(Resolved) && CheckMerges(Resolved) && CheckBrokenChains(Classes);
}

bool RunDataSelfCheck()
{
    return CheckClassLibrary() && CheckValueReaders();
}
