/*
 * Builds the class map from the archive's class library files. LoadClassMap picks the .3dc files
 * in the common folder or the zone's folder, parses each one and adds its object classes through
 * AddClassLibrary. Once all files are in, every class is resolved. Each class keeps a copy of the
 * defaults gathered before it in its file, next to its own block. A parse error, an unnamed or
 * duplicate class, or a resolution failure aborts the whole load with a message.
 */
#include "Game/Level/ClassLibraries.h"

#include "Game/Level/LevelFiles.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Text/TextHelpers.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Class names become lower-case keys, so names differing only in case collide as duplicates across
// all libraries.
std::expected<void, std::string> AddClass(std::string_view LibraryName, const FBlock& Defaults, FBlock&& Declared,
                                          FClassMap& Classes)
{
    std::string Key = ToLowerAscii(Declared.Get("Name"));
    if (Key.empty())
    {
        return std::unexpected(fmt::format("{}: unnamed class", LibraryName));
    }
    if (Classes.contains(Key))
    {
        return std::unexpected(fmt::format("{}: duplicate class '{}'", LibraryName, Key));
    }
    FClassEntry Entry;
    Entry.Defaults = Defaults;
    Entry.Declared = std::move(Declared);
    Classes.emplace(std::move(Key), std::move(Entry));
    return {};
}

// Stops at the first class that fails to resolve and returns its error.
std::expected<void, std::string> ResolveAllClasses(FClassMap& Classes)
{
    for (auto& [Name, Entry] : Classes)
    {
        if (auto Resolved = ResolveClass(Classes, Name); !Resolved)
        {
            return Resolved;
        }
    }
    return {};
}
} // namespace

// Accepts names with exactly one backslash, such as common\x.3dc. The folder part is compared as
// it stands, while the zone is lower-cased before comparing.
bool IsClassLibraryName(std::string_view Name, std::string_view Zone)
{
    if (!Name.ends_with(".3dc") || std::ranges::count(Name, '\\') != 1)
    {
        return false;
    }
    const std::string_view Folder = Name.substr(0, Name.find('\\'));
    return Folder == "common" || Folder == ToLowerAscii(Zone);
}

std::expected<void, std::string> AddClassLibrary(std::string_view LibraryName, FBlock Root, FClassMap& Classes)
{
    // Defaults reach only the classes that follow them in the same file.
    FBlock Defaults;
    for (FBlock& Child : Root.Children)
    {
        const std::string Keyword = ToLowerAscii(Child.Keyword);
        // Keywords compare case-insensitively, and other children are ignored. Each
        // default-property block is merged into the running defaults, so it reaches only the
        // classes after it.
        if (Keyword == "default-property")
        {
            MergeBlock(Defaults, Child, false);
        }
        else if (Keyword == "object-class")
        {
            // Child is moved out of Root, and Root is not used again afterwards.
            if (auto Added = AddClass(LibraryName, Defaults, std::move(Child), Classes); !Added)
            {
                return Added;
            }
        }
    }
    return {};
}

std::expected<FClassMap, std::string> LoadClassMap(const FResourceArchive& Archive,
                                                   const std::vector<std::string>& ArchiveNames, std::string_view Zone)
{
    FClassMap Classes;
    for (const std::string& Name : ArchiveNames)
    {
        if (!IsClassLibraryName(Name, Zone))
        {
            continue;
        }
        // Libraries are read in ArchiveNames order, which decides which file reports a duplicate.
        auto Root = ParseBlockResource(ReadTextResource(Archive, Name));
        if (!Root)
        {
            return std::unexpected(fmt::format("{}: {}", Name, Root.error()));
        }
        if (auto Added = AddClassLibrary(Name, std::move(*Root), Classes); !Added)
        {
            return std::unexpected(Added.error());
        }
    }
    if (auto Resolved = ResolveAllClasses(Classes); !Resolved)
    {
        return std::unexpected(Resolved.error());
    }
    return Classes;
}
