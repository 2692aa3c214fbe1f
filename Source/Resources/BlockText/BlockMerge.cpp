/*
 * Merges one block onto another in place, recursing through children. Override keys in the source
 * first strip the destination's attribute children or its HAVE or RANDOM lines. Destination
 * properties whose keys the source defines again are then dropped, and the source's properties are
 * appended. Each source child is merged into a matching destination child or appended. HAVE and
 * RANDOM lines are never dropped as redefinitions, so they pile up across merges until an override
 * key clears them. When not creating, attribute children are appended without matching, so
 * inheritance stacks them.
 */
#include "Resources/BlockText/ClassInheritance.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace
{
// Above this many source keys a hashed set of them beats comparing each pair.
constexpr size_t LinearKeySearchLimit = 16;

// When there is no blank or tab, find_first_of gives npos and the whole key is kept, so
// "HAVE\tGun" gives "HAVE" and "have" gives "have".
std::string_view FirstWord(std::string_view Key)
{
    return Key.substr(0, Key.find_first_of(" \t"));
}

bool IsHaveOrRandomLine(const FBlockProperty& Property)
{
    return HasFirstWord("have", Property) || HasFirstWord("random", Property);
}

// The keys of a source block, compared without case.
class FSourceKeys
{
public:
    // The set is filled only above the limit, and Contains tests the same size. Both therefore
    // always agree on which path is used. Source is held by reference and must outlive this
    // object.
    explicit FSourceKeys(const FBlock& InSource) : Source(InSource)
    {
        if (Source.Properties.size() > LinearKeySearchLimit)
        {
            for (const FBlockProperty& Property : Source.Properties)
            {
                LowerKeys.insert(ToLowerAscii(Property.Key));
            }
        }
    }

    bool Contains(std::string_view Key) const
    {
        if (Source.Properties.size() > LinearKeySearchLimit)
        {
            // Lowering both sides gives the same answer as the case-blind comparison on the linear
            // path.
            return LowerKeys.contains(ToLowerAscii(Key));
        }
        return std::any_of(Source.Properties.begin(), Source.Properties.end(),
                           [Key](const FBlockProperty& Property) { return EqualsIgnoreCaseAscii(Property.Key, Key); });
    }

private:
    const FBlock& Source;
    std::unordered_set<std::string, FFnv1aHash, std::equal_to<>> LowerKeys;
};

bool SourceHasKey(const FBlock& Source, std::string_view Key)
{
    return std::any_of(Source.Properties.begin(), Source.Properties.end(),
                       [Key](const FBlockProperty& Property) { return EqualsIgnoreCaseAscii(Property.Key, Key); });
}

void ApplyOverrideKeys(FBlock& Destination, const FBlock& Source)
{
    if (SourceHasKey(Source, "override-attributes"))
    {
        // This runs before the source's children are merged, so the source's own attribute
        // children survive while inherited ones go.
        std::erase_if(Destination.Children, [](const FBlock& Child) { return Child.IsAttribute(); });
    }
    if (SourceHasKey(Source, "override-objects"))
    {
        std::erase_if(Destination.Properties,
                      [](const FBlockProperty& Property) { return HasFirstWord("have", Property); });
    }
    if (SourceHasKey(Source, "override-random-objects"))
    {
        std::erase_if(Destination.Properties,
                      [](const FBlockProperty& Property) { return HasFirstWord("random", Property); });
    }
}

void RemoveRedefinedProperties(FBlock& Destination, const FBlock& Source)
{
    const FSourceKeys Keys(Source);
    // Because HAVE and RANDOM lines are exempt, merging the same HAVE line twice leaves two
    // copies.
    std::erase_if(Destination.Properties, [&Keys](const FBlockProperty& Property)
                  { return !IsHaveOrRandomLine(Property) && Keys.Contains(Property.Key); });
}

// The key that must match too when an object record's child merges into a
// class child: the ammunition's name, the generator's product.
std::optional<std::string_view> ExtraMatchKey(const FBlock& Child)
{
    if (EqualsIgnoreCaseAscii(Child.Keyword, "add") && EqualsIgnoreCaseAscii(Child.Name, "ammo"))
    {
        return "Name";
    }
    if (EqualsIgnoreCaseAscii(Child.Keyword, "type") && EqualsIgnoreCaseAscii(Child.Name, "generator"))
    {
        return "Product";
    }
    return std::nullopt;
}

bool ChildrenMatch(const FBlock& Existing, const FBlock& Incoming, std::optional<std::string_view> ExtraKey)
{
    if (!EqualsIgnoreCaseAscii(Existing.Keyword, Incoming.Keyword) ||
        !EqualsIgnoreCaseAscii(Existing.Name, Incoming.Name))
    {
        return false;
    }
    // Get gives an empty value for a missing key, so two children that both lack the extra key
    // still match.
    return !ExtraKey || EqualsIgnoreCaseAscii(Existing.Get(*ExtraKey), Incoming.Get(*ExtraKey));
}

// The highest-placed unmatched child among the first Count that matches.
std::optional<size_t> FindMatchingChild(const FBlock& Destination, const std::vector<bool>& Matched,
                                        const FBlock& Incoming)
{
    const std::optional<std::string_view> ExtraKey = ExtraMatchKey(Incoming);
    // Counts down from size minus one to zero without unsigned wrap. Of several equal children,
    // the last placed is tried first.
    for (size_t Index = Matched.size(); Index-- > 0;)
    {
        if (!Matched[Index] && ChildrenMatch(Destination.Children[Index], Incoming, ExtraKey))
        {
            return Index;
        }
    }
    return std::nullopt;
}

void MergeChildren(FBlock& Destination, const FBlock& Source, bool bCreating)
{
    // Children appended here never take part in matching.
    std::vector<bool> Matched(Destination.Children.size(), false);
    for (const FBlock& Incoming : Source.Children)
    {
        // With inheritance, the parent's two TYPE Explosion children plus the child's one give
        // three, not one merged child.
        if (Incoming.IsAttribute() && !bCreating)
        {
            Destination.Children.push_back(Incoming);
            continue;
        }
        if (const std::optional<size_t> Index = FindMatchingChild(Destination, Matched, Incoming))
        {
            // Marking the match sends a second equal incoming child to a different existing one,
            // or appends it.
            Matched[*Index] = true;
            MergeBlock(Destination.Children[*Index], Incoming, bCreating);
        }
        else
        {
            Destination.Children.push_back(Incoming);
        }
    }
}
} // namespace

bool HasFirstWord(std::string_view Word, const FBlockProperty& Property)
{
    return EqualsIgnoreCaseAscii(FirstWord(Property.Key), Word);
}

bool IsOverriddenProperty(const FBlock& Source, const FBlockProperty& Property)
{
    // Uses the same rule as RemoveRedefinedProperties, always with the linear scan.
    return !IsHaveOrRandomLine(Property) && SourceHasKey(Source, Property.Key);
}

void MergeBlock(FBlock& Destination, const FBlock& Source, bool bCreating)
{
    // The order matters. Removing redefined keys after appending would delete the source's own
    // properties, because they match themselves. The override keys themselves are appended like
    // any other property.
    ApplyOverrideKeys(Destination, Source);
    RemoveRedefinedProperties(Destination, Source);
    Destination.Properties.insert(Destination.Properties.end(), Source.Properties.begin(), Source.Properties.end());
    MergeChildren(Destination, Source, bCreating);
}
