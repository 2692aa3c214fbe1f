#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Fixture
{
// A fresh, empty folder for one test, removed with everything in it when the
// object goes away.
class FTempFolder
{
public:
    FTempFolder();
    ~FTempFolder();
    FTempFolder(const FTempFolder&) = delete;
    FTempFolder& operator=(const FTempFolder&) = delete;

    const std::filesystem::path& Path() const { return Root; }
    std::filesystem::path operator/(std::string_view Name) const { return Root / Name; }

    // Writes a file below the folder, creating the folders on the way.
    std::filesystem::path WriteFile(std::string_view RelativePath, std::span<const unsigned char> Bytes) const;
    std::filesystem::path WriteText(std::string_view RelativePath, std::string_view Text) const;

private:
    std::filesystem::path Root;
};

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& Path);
// The names of the entries of a folder, sorted, once FUSE's hidden names
// are gone from it (WaitForFuseHiddenNames).
std::vector<std::string> EntryNames(const std::filesystem::path& Folder);

// A FUSE file system (sshfs with its default options, say) keeps a file
// removed while still open under a hidden name, ".fuse_hidden<number>",
// until its last close, which the kernel tells it of a moment after the
// close has returned. Waits until no such name is left in the folder or
// below it, so that a test sees what the writers left rather than what the
// file system is about to remove; after a long wait (a file that nobody
// closes) it returns all the same.
void WaitForFuseHiddenNames(const std::filesystem::path& Folder);
// Removes the folder with everything in it, once those names are gone.
void RemoveFolder(const std::filesystem::path& Folder);
// The folder To anew, a copy of From with everything in it.
void CopyFolder(const std::filesystem::path& From, const std::filesystem::path& To);
std::vector<unsigned char> Bytes(std::string_view Text);
} // namespace Fixture
