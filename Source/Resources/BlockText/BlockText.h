#pragma once

// The block text format of class libraries, level objects, patrol paths and
// saved sessions: nested blocks of key/value properties, one per line.

#include "Resources/Text/TextHelpers.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

struct FBlockProperty
{
    std::string Key;
    std::string Value;
};

struct FBlock
{
    std::string Keyword;
    std::string Name;
    std::vector<FBlockProperty> Properties;
    std::vector<FBlock> Children;

    // Value of the last property whose key matches without regard to ASCII
    // case; empty when there is none. Valid as long as the block.
    std::string_view Get(std::string_view Key) const;

    // First child with no name whose keyword matches without regard to case.
    const FBlock* FindChild(std::string_view Word) const;
    FBlock* FindChild(std::string_view Word);

    // First child opened by "TYPE <Name> [", both compared exactly.
    const FBlock* FindType(std::string_view TypeName) const;
    FBlock* FindType(std::string_view TypeName);

    // A "type", "add" or "create" block, in any letter case.
    bool IsAttribute() const;
};

// The root block of a text, whose first property is the format line "1.3";
// or one of the parser's error texts, which callers prefix with the file name.
std::expected<FBlock, std::string> ParseBlockFile(std::string_view Text);
std::expected<FBlock, std::string> ParseBlockFileForward(std::string_view Text);

// Parses what a text reader returned, or passes its error on unchanged.
std::expected<FBlock, std::string> ParseBlockResource(const std::expected<std::string, std::string>& Text);
