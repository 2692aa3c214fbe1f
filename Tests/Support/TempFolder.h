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
// The names of the entries of a folder, sorted.
std::vector<std::string> EntryNames(const std::filesystem::path& Folder);
std::vector<unsigned char> Bytes(std::string_view Text);
} // namespace Fixture
