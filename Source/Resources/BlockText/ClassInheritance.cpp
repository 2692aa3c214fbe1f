#include "Resources/BlockText/ClassInheritance.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
// Unresolved classes in one chain, counting the first one called.
constexpr int MaxChainDepth = 256;

std::unexpected<std::string> ClassError(std::string_view Format, std::string_view Name)
{
    return std::unexpected(fmt::format(fmt::runtime(Format), Name));
}

std::string_view ItemOfHaveLine(std::string_view Key)
{
    const size_t Split = Key.find_first_of(" \t");
    return Split == std::string_view::npos ? std::string_view{} : Trim(Key.substr(Split + 1));
}
} // namespace

std::expected<void, std::string> ResolveClass(FClassMap& Classes, std::string_view ClassName, int Depth)
{
    const auto Found = Classes.find(ClassName);
    if (Found == Classes.end())
    {
        return ClassError("missing class '{}'", ClassName);
    }
    FClassEntry& Entry = Found->second;
    if (Entry.State == EClassState::Resolved)
    {
        return {};
    }
    if (Entry.State == EClassState::Resolving)
    {
        return ClassError("class inheritance cycle at '{}'", ClassName);
    }
    if (Depth >= MaxChainDepth)
    {
        return ClassError("class inheritance limit at '{}'", ClassName);
    }
    Entry.State = EClassState::Resolving;
    Entry.Resolved = Entry.Defaults;
    if (const std::string_view Parent = Entry.Declared.Get("Derived-From"); !Parent.empty())
    {
        const std::string ParentKey = ToLowerAscii(Parent);
        if (auto Result = ResolveClass(Classes, ParentKey, Depth + 1); !Result)
        {
            return std::unexpected(fmt::format("class '{}': {}", ClassName, Result.error()));
        }
        // Entries are node-based, so Entry survives lookups of other keys.
        Entry.Resolved = Classes.find(ParentKey)->second.Resolved;
    }
    MergeBlock(Entry.Resolved, Entry.Declared, false);
    Entry.Resolved.Keyword = Entry.Declared.Keyword;
    Entry.Resolved.Name = Entry.Declared.Name;
    Entry.State = EClassState::Resolved;
    return {};
}

bool ExtractHaveItem(std::vector<std::string>& Items, const FBlockProperty& Property)
{
    if (!Property.Value.empty() || !HasFirstWord("have", Property))
    {
        return false;
    }
    // A lone "HAVE" names no item; it still counts as a HAVE line and leaves
    // an empty name. Whoever looks items up by these names must let an empty
    // one match nothing, not every object that has no "Name".
    Items.emplace_back(ItemOfHaveLine(Property.Key));
    return true;
}

std::vector<FBlockProperty>::iterator FindHaveLine(std::vector<FBlockProperty>::iterator First,
                                                   std::vector<FBlockProperty>::iterator Last,
                                                   std::vector<std::string>& Items)
{
    return std::find_if(First, Last,
                        [&Items](const FBlockProperty& Property) { return ExtractHaveItem(Items, Property); });
}

void RemoveHaveLines(std::vector<FBlockProperty>& Properties, std::vector<std::string>& Items)
{
    auto Kept = FindHaveLine(Properties.begin(), Properties.end(), Items);
    if (Kept == Properties.end())
    {
        return;
    }
    for (auto It = std::next(Kept); It != Properties.end(); ++It)
    {
        if (!ExtractHaveItem(Items, *It))
        {
            *Kept++ = std::move(*It);
        }
    }
    Properties.erase(Kept, Properties.end());
}
