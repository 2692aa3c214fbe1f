/*
 * Locates and opens the game archive in a fixed order. A folder argument must open. Otherwise the
 * archive beside the executable is tried, or the remembered path when that file is absent, and
 * after that repeated folder picks. Archives found by argument or picker are flagged to be
 * remembered, and the remembered file holds one absolute UTF-8 path line.
 */
#include "Flow/StartUp/GameArchive.h"

#include "Resources/Files/FileHelpers.h"

#include <fmt/format.h>

#include <array>
#include <fstream>

namespace
{
// A remembered path longer than this is no path the game wrote.
constexpr size_t RememberedLineLimit = 32768;

std::string CannotOpen(const std::filesystem::path& Path)
{
    return fmt::format("Cannot open {}. Pass the game folder holding qz-data.rsc once; later runs remember it.\n",
                       Path.string());
}

std::filesystem::path ArchiveInFolder(const std::filesystem::path& Folder)
{
    return Folder / ArchiveFileName;
}

std::filesystem::path ArchiveOfArgument(const std::filesystem::path& Argument)
{
    std::error_code Error;
    // An argument naming a folder means the archive inside it; any other argument, or a failed
    // check, is used as the archive path itself.
    return std::filesystem::is_directory(Argument, Error) ? ArchiveInFolder(Argument) : Argument;
}

std::expected<FOpenedArchive, std::string> TryPicker(const FArchiveSearch& Search, std::filesystem::path LastTried)
{
    // Keeps asking after a pick that does not open and stops on a cancel, so the error names the
    // last path tried.
    while (Search.PickFolder)
    {
        const std::optional<std::filesystem::path> Folder = Search.PickFolder();
        if (!Folder)
        {
            break;
        }
        FOpenedArchive Opened;
        Opened.Path = ArchiveInFolder(*Folder);
        if (Opened.Archive.Open(Opened.Path))
        {
            Opened.bRemember = true;
            return Opened;
        }
        LastTried = Opened.Path;
    }
    return std::unexpected(CannotOpen(LastTried));
}
} // namespace

std::expected<FOpenedArchive, std::string> OpenGameArchive(const FArchiveSearch& Search)
{
    FOpenedArchive Opened;
    // A folder argument that fails ends the search; the picker is not offered.
    if (Search.FolderArgument)
    {
        Opened.Path = ArchiveOfArgument(*Search.FolderArgument);
        if (!Opened.Archive.Open(Opened.Path))
        {
            return std::unexpected(CannotOpen(Opened.Path));
        }
        Opened.bRemember = true;
        return Opened;
    }
    if (!Search.ExecutablePath)
    {
        return std::unexpected(fmt::format("Cannot locate executable: error {}\n", errno));
    }
    Opened.Path = ArchiveInFolder(Search.ExecutablePath->parent_path());
    std::error_code Error;
    // The remembered path replaces the one beside the executable only when no archive is found
    // there; an archive opened from either is not flagged for remembering.
    if (!std::filesystem::exists(Opened.Path, Error) || Error)
    {
        if (std::optional<std::filesystem::path> Remembered = ReadRememberedArchive(Search.RememberedFile))
        {
            Opened.Path = std::move(*Remembered);
        }
    }
    if (Opened.Archive.Open(Opened.Path))
    {
        return Opened;
    }
    return TryPicker(Search, Opened.Path);
}

bool HasGameSettings(const FResourceArchive& Archive)
{
    const std::optional<std::vector<uint8_t>> Settings = Archive.Read("QZCONF.TXT");
    return Settings && !Settings->empty() && Settings->front() == '#';
}

std::optional<std::filesystem::path> ReadRememberedArchive(const std::filesystem::path& File)
{
    std::ifstream Stream(File, std::ios::binary);
    if (!Stream)
    {
        return std::nullopt;
    }
    std::string Line;
    char Character = 0;
    // At most the limit in bytes is read; a line that reaches it is rejected below, as is an empty
    // one, and a trailing CR from a CRLF file is dropped.
    while (Line.size() < RememberedLineLimit && Stream.get(Character) && Character != '\n')
    {
        Line.push_back(Character);
    }
    if (!Line.empty() && Line.back() == '\r')
    {
        Line.pop_back();
    }
    if (Line.empty() || Line.size() >= RememberedLineLimit)
    {
        return std::nullopt;
    }
    return std::filesystem::path(std::u8string(Line.begin(), Line.end()));
}

bool RememberArchive(const std::filesystem::path& File, const std::filesystem::path& ArchivePath)
{
    std::error_code Error;
    std::filesystem::create_directories(File.parent_path(), Error);
    // On any error nothing is written and false is returned.
    const std::filesystem::path Absolute = std::filesystem::absolute(ArchivePath, Error);
    if (Error)
    {
        return false;
    }
    const std::u8string Text = Absolute.u8string() + u8"\n";
    return WriteFileReplacing(File, std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
}
