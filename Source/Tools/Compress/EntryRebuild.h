#pragma once

// Rebuilding one archive entry from its files in the tree, by the entry's
// kind. Lives for one archive: a level's entries share one level rebuild.

#include "Tools/CodePage.h"
#include "Tools/Compress/PackTree.h"
#include "Tools/Levels/LevelRebuild.h"

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;

// An entry that may belong to a level, with the files it lists.
struct FLevelJob
{
    std::string Key;
    std::string Extension;
    const std::vector<FTreeFile>* Files = nullptr;
};

class FEntryRebuilder
{
public:
    FEntryRebuilder(const FResourceArchive& Source, const FCodePageTable& Table) : Source(Source), Table(Table) {}

    // Rebuilds, on up to Workers threads (0: every core), each level of the
    // list that has no result yet, from the files of its first entry in the
    // list; afterwards Rebuild may run on several threads at once for
    // entries of these levels.
    void PrepareLevels(std::span<const FLevelJob> Jobs, unsigned Workers = 0);

    // Key is the entry name normalised (lower case, "\" separators); Present
    // is the entry's bytes in the source archive. Only reads the rebuilder's
    // state for levels that PrepareLevels made ready.
    std::expected<std::vector<uint8_t>, std::string> Rebuild(const std::string& Key, const std::string& Extension,
                                                             std::span<const uint8_t> Present,
                                                             const std::vector<FTreeFile>& Files);

private:
    using FLevelResult = std::expected<FRebuiltLevel, std::string>;

    std::expected<std::vector<uint8_t>, std::string> RebuildSingleFile(const std::string& Key,
                                                                       const std::string& Extension,
                                                                       std::span<const uint8_t> Present,
                                                                       const std::vector<FTreeFile>& Files) const;
    std::expected<std::vector<uint8_t>, std::string> LevelEntry(const std::string& Key, const std::string& Extension,
                                                                const std::vector<FTreeFile>& Files);

    const FResourceArchive& Source;
    const FCodePageTable& Table;
    std::map<std::string, FLevelResult> Levels;
};
