#pragma once

// The class libraries of a level: every ".3dc" entry directly inside
// "common" or the zone's folder, read into one class map and resolved.

#include "Resources/BlockText/ClassInheritance.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;

// Archive names are lower case; the zone is compared lower-cased.
bool IsClassLibraryName(std::string_view Name, std::string_view Zone);

// Adds the classes of one library text to the map; the error names the library.
std::expected<void, std::string> AddClassLibrary(std::string_view LibraryName, FBlock Root, FClassMap& Classes);

// Every class library of the zone in archive order, then every class resolved.
std::expected<FClassMap, std::string> LoadClassMap(const FResourceArchive& Archive,
                                                   const std::vector<std::string>& ArchiveNames, std::string_view Zone);
