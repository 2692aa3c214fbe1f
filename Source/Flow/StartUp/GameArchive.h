#pragma once

// Finding and opening the game archive: the folder argument, the archive
// beside the executable, the remembered path, then the folder picker until
// an archive opens; and the check that refuses an archive that is no game's.

#include "Resources/Archive/ResourceArchive.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

inline constexpr std::string_view ArchiveFileName = "qz-data.rsc";
inline constexpr std::string_view RememberedFileName = "game-folder.txt";

struct FArchiveSearch
{
    std::optional<std::filesystem::path> FolderArgument;
    // Nothing when the program cannot find its own file.
    std::optional<std::filesystem::path> ExecutablePath;
    std::filesystem::path RememberedFile;
    // A folder the player picked; nothing when none was.
    std::function<std::optional<std::filesystem::path>()> PickFolder;
};

struct FOpenedArchive
{
    FResourceArchive Archive;
    std::filesystem::path Path;
    // Found through the folder argument or the picker: worth remembering
    // once the archive has passed its check.
    bool bRemember = false;
};

// The error text is the whole line to print.
std::expected<FOpenedArchive, std::string> OpenGameArchive(const FArchiveSearch& Search);

// The archive's "QZCONF.TXT" is there and begins with "#".
bool HasGameSettings(const FResourceArchive& Archive);
inline constexpr std::string_view UnreadableArchiveMessage =
    "qz-data.rsc is unreadable: QZCONF.TXT missing or corrupt\n";

// The first line of the remembered file as a path; nothing when the file
// cannot be read or the line is empty.
std::optional<std::filesystem::path> ReadRememberedArchive(const std::filesystem::path& File);

// Writes the archive's absolute path as one UTF-8 line, through a temporary
// file; its folder is made first. False when the write failed.
bool RememberArchive(const std::filesystem::path& File, const std::filesystem::path& ArchivePath);
