#pragma once

// The entries of one archive while the demo folder is put together: kept
// sorted by name, so the archive comes out the same whatever order the
// writers run in.

#include "Resources/Archive/ResourceArchive.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace DemoGame
{
class FEntrySet
{
public:
    // A later entry of the same name replaces the earlier one.
    void Add(std::string_view Name, std::vector<uint8_t> Bytes);
    void AddText(std::string_view Name, std::string_view Text);
    bool Contains(std::string_view Name) const;

    std::vector<FArchiveFile> Files() const;

private:
    std::map<std::string, std::vector<uint8_t>, std::less<>> Entries;
};
} // namespace DemoGame
