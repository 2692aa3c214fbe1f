#pragma once

// Block merging and class inheritance: a class's complete block is its
// parent's (or, without a parent, its library's defaults) with its own block
// merged on top; a placed object's record merges onto its class the same way.

#include "Core/Fnv1aHash.h"
#include "Resources/BlockText/BlockText.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class EClassState : uint8_t
{
    Unresolved = 0,
    Resolving = 1,
    Resolved = 2,
};

struct FClassEntry
{
    // The library's default-property blocks merged so far when the class was read.
    FBlock Defaults;
    // The class's own object-class block.
    FBlock Declared;
    // The complete block, once resolved.
    FBlock Resolved;
    EClassState State = EClassState::Unresolved;
};

// Keyed by the lower-case class name.
using FClassMap = std::unordered_map<std::string, FClassEntry, FFnv1aHash, std::equal_to<>>;

// Merges Source into Destination in place. Creating is true when a placed
// object's record goes onto its class, false for inheritance and defaults.
void MergeBlock(FBlock& Destination, const FBlock& Source, bool bCreating);

// Resolves the named class (a lower-case map key) and every class above it.
// Depth counts the classes of the current chain below this one.
std::expected<void, std::string> ResolveClass(FClassMap& Classes, std::string_view ClassName, int Depth = 0);

// The property's key up to its first blank or tab, compared without case.
bool HasFirstWord(std::string_view Word, const FBlockProperty& Property);

// Not a HAVE or RANDOM line, and Source defines the same key again.
bool IsOverriddenProperty(const FBlock& Source, const FBlockProperty& Property);

// For a bare HAVE line ("HAVE<tab>item"), appends the item and gives true.
bool ExtractHaveItem(std::vector<std::string>& Items, const FBlockProperty& Property);

// The first bare HAVE line of the range, its item appended; or Last.
std::vector<FBlockProperty>::iterator FindHaveLine(std::vector<FBlockProperty>::iterator First,
                                                   std::vector<FBlockProperty>::iterator Last,
                                                   std::vector<std::string>& Items);

// Removes every bare HAVE line of a record, the items going to the list in
// file order and the other properties keeping theirs.
void RemoveHaveLines(std::vector<FBlockProperty>& Properties, std::vector<std::string>& Items);
