#pragma once

// Builds resource archives for tests: through the game's own writer, or in
// the writer's layout with the reader's harder cases added (scrambled
// directory and names, complemented entries, a padded directory), and patches
// single header or directory fields of such bytes.
//
//     FResourceArchive Archive = Fixture::FArchiveBuilder()
//                                    .Add("common/units.3dc", "[Tank]\n")
//                                    .Add("Cave/1.1.3dx", LevelBytes)
//                                    .Open();

#include "Resources/Archive/ArchiveFormat.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Fixture
{
struct FArchiveLayoutOptions
{
    // 0 plain; 1 or 2 scrambles the directory and names blocks.
    uint8_t Scramble = 0;
    // Bytes of zeros after the records, inside the directory block.
    uint32_t DirectoryPadding = 0;
};

class FArchiveBuilder
{
public:
    FArchiveBuilder& Add(std::string Name, std::vector<uint8_t> Bytes);
    FArchiveBuilder& Add(std::string Name, std::string_view Text);
    // In LayoutBytes the entry gets flag bit 0 and is stored complemented;
    // the game's writer knows no flags and stores it plain.
    FArchiveBuilder& AddComplemented(std::string Name, std::vector<uint8_t> Bytes);

    const std::vector<FArchiveFile>& Files() const { return Entries; }

    // Through WriteResourceArchive; throws when the writer refuses.
    std::filesystem::path Write(const std::filesystem::path& Path) const;
    std::filesystem::path Write(const FTempFolder& Folder, std::string_view FileName = "qz-data.rsc") const;

    // The bytes in the writer's layout, laid out by the fixture itself.
    std::vector<uint8_t> LayoutBytes(const FArchiveLayoutOptions& Options = {}) const;
    std::filesystem::path WriteLayout(const FTempFolder& Folder, const FArchiveLayoutOptions& Options,
                                      std::string_view FileName = "qz-data.rsc") const;

    // Writes into the folder and opens the result; throws when opening fails.
    FResourceArchive Open(const FTempFolder& Folder) const;
    // The same in a folder of its own that is gone when this returns: the
    // archive keeps its file open, so reading still works.
    FResourceArchive Open() const;

private:
    std::vector<FArchiveFile> Entries;
    std::vector<bool> Complemented;
};

// Inverse of the reader's restoring: byte b at position i is stored as
// ROL8(NOT b, i mod 8).
void ScrambleBlock(std::span<uint8_t> Block);

// Decode, change and encode again the header, or a directory record of an
// unscrambled archive, inside archive bytes.
void PatchHeader(std::vector<uint8_t>& Archive, const std::function<void(FArchiveHeader&)>& Change);
void PatchRecord(std::vector<uint8_t>& Archive, size_t Index, const std::function<void(FArchiveRecord&)>& Change);

// Opens Path, throwing when that fails.
FResourceArchive OpenArchive(const std::filesystem::path& Path);
} // namespace Fixture
