/*
 * Gives each test its own folder under the system temporary directory, with file helpers for it.
 * FTempFolder makes the folder, writes files below it and deletes it when destroyed. The free
 * functions read, list, copy and remove folders. Listing, copying and removing first wait through
 * WaitForFuseHiddenNames until no ".fuse_hidden" entries remain.
 */
#include "Support/TempFolder.h"

#include <algorithm>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace Fixture
{
namespace
{
// Shared by every FTempFolder in the process and incremented atomically, so threads making folders
// at the same time get different numbers; the process id in the name keeps separate processes
// apart.
std::atomic<unsigned> gFolderCounter{0};

constexpr std::string_view FuseHiddenPrefix = ".fuse_hidden";
constexpr auto FuseHiddenPause = std::chrono::milliseconds(5);
constexpr auto LongestFuseHiddenWait = std::chrono::seconds(30);

bool HasFuseHiddenName(const std::filesystem::path& Folder)
{
    std::error_code Error;
    // The error_code overloads end the walk at the first error instead of throwing, so a missing
    // or unreadable folder counts as having no hidden names and the wait returns at once.
    for (std::filesystem::recursive_directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        if (It->path().filename().string().starts_with(FuseHiddenPrefix))
        {
            return true;
        }
    }
    return false;
}
} // namespace

FTempFolder::FTempFolder()
{
    const auto Base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a leftover folder only moves
    // the search on to the next counter value; other filesystem errors throw out of
    // create_directory.
    for (int Attempt = 0; Attempt < 1000; ++Attempt)
    {
        auto Candidate = Base / ("talox-test-" + std::to_string(::getpid()) + "-" + std::to_string(gFolderCounter++));
        if (std::filesystem::create_directory(Candidate))
        {
            Root = Candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

FTempFolder::~FTempFolder()
{
    std::error_code Ignored;
    // The error_code overload keeps the destructor from throwing; whatever cannot be removed is
    // left on disk.
    std::filesystem::remove_all(Root, Ignored);
}

std::filesystem::path FTempFolder::WriteFile(std::string_view RelativePath, std::span<const unsigned char> Bytes) const
{
    const auto Path = Root / RelativePath;
    // Throws when the parent folders cannot be made; trunc replaces the contents of an existing
    // file.
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (!Out)
    {
        throw std::runtime_error("cannot write " + Path.string());
    }
    return Path;
}

std::filesystem::path FTempFolder::WriteText(std::string_view RelativePath, std::string_view Text) const
{
    return WriteFile(RelativePath, std::span(reinterpret_cast<const unsigned char*>(Text.data()), Text.size()));
}

std::vector<unsigned char> ReadWholeFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        throw std::runtime_error("cannot read " + Path.string());
    }
    // An empty file gives an empty vector.
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Bytes(std::string_view Text)
{
    return {Text.begin(), Text.end()};
}

void WaitForFuseHiddenNames(const std::filesystem::path& Folder)
{
    const auto Deadline = std::chrono::steady_clock::now() + LongestFuseHiddenWait;
    while (HasFuseHiddenName(Folder) && std::chrono::steady_clock::now() < Deadline)
    {
        std::this_thread::sleep_for(FuseHiddenPause);
    }
}

void RemoveFolder(const std::filesystem::path& Folder)
{
    WaitForFuseHiddenNames(Folder);
    std::filesystem::remove_all(Folder);
}

void CopyFolder(const std::filesystem::path& From, const std::filesystem::path& To)
{
    // To is removed first so that nothing from an earlier To survives among the copied entries; a
    // To that does not exist yet is not an error.
    RemoveFolder(To);
    WaitForFuseHiddenNames(From);
    std::filesystem::copy(From, To, std::filesystem::copy_options::recursive);
}

std::vector<std::string> EntryNames(const std::filesystem::path& Folder)
{
    WaitForFuseHiddenNames(Folder);
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        Names.push_back(Entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted to make results comparable.
    std::sort(Names.begin(), Names.end());
    return Names;
}
} // namespace Fixture
