/*
 * Keeps one archive's entries in a map sorted by name, and Files copies them out in that order, so
 * the output never depends on the order in which they were added.
 */
#include "Support/DemoGame/DemoEntrySet.h"

namespace DemoGame
{
void FEntrySet::Add(std::string_view Name, std::vector<uint8_t> Bytes)
{
    Entries.insert_or_assign(std::string(Name), std::move(Bytes));
}

void FEntrySet::AddText(std::string_view Name, std::string_view Text)
{
    Add(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
}

bool FEntrySet::Contains(std::string_view Name) const
{
    // The std::less<> comparator lets find take the string_view as it is, without building a
    // temporary string.
    return Entries.find(Name) != Entries.end();
}

std::vector<FArchiveFile> FEntrySet::Files() const
{
    std::vector<FArchiveFile> Files;
    Files.reserve(Entries.size());
    for (const auto& [Name, Bytes] : Entries)
    {
        Files.push_back({Name, Bytes});
    }
    return Files;
}
} // namespace DemoGame
