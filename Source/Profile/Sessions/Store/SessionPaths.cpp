/*
 * Builds the paths where sessions are stored and reads session files up to a size cap. It also
 * checks names before they become parts of a path: level paths used in file names, folder names
 * read as slot numbers, and player names before a folder is removed.
 */
#include "Profile/Sessions/Store/SessionPaths.h"

#include "Platform/UserEnvironment.h"
#include "Services/GameFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <system_error>

std::filesystem::path PlayerSessionFolder(std::string_view PlayerName)
{
    return GameFolder / "session" / PlayerName;
}

std::filesystem::path DefaultSessionFolder(const std::filesystem::path& Folder)
{
    return Folder / "default";
}

std::string SessionSlotName(int64_t Number)
{
    // Pads to at least three digits: 7 gives "s007" and 1234 gives "s1234".
    return fmt::format("s{:03}", Number);
}

std::filesystem::path SessionFilePath(const FSession& Session, std::string_view Extension)
{
    std::string Name = Session.LevelPath;
    // "zone\level" with extension "3do" gives "zone-level.3do" inside the session's folder.
    std::replace(Name.begin(), Name.end(), '\\', '-');
    return Session.Folder / fmt::format("{}.{}", Name, Extension);
}

std::filesystem::path GetDataFolder()
{
    const auto Base = UserConfigFolder();
    // Without a user config folder the result is a relative path, resolved against the working
    // directory.
    return Base ? *Base / "OpenTalox" : std::filesystem::path("OpenTalox");
}

std::optional<std::vector<uint8_t>> ReadSessionFile(const std::filesystem::path& Path)
{
    std::error_code Error;
    const uintmax_t Size = std::filesystem::file_size(Path, Error);
    if (Error || Size > SessionFileLimit)
    {
        return std::nullopt;
    }
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        return std::nullopt;
    }
    // One byte more than allowed shows a file that grew past the limit.
    std::vector<uint8_t> Bytes(static_cast<size_t>(Size) + 1);
    File.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A shorter read than Size, from a file that shrank, is kept and trimmed below. Reaching end
    // of file only sets failbit, so just bad() counts as failure.
    if (File.bad() || static_cast<uintmax_t>(File.gcount()) > SessionFileLimit)
    {
        return std::nullopt;
    }
    Bytes.resize(static_cast<size_t>(File.gcount()));
    return Bytes;
}

namespace
{
bool IsPlainNameCharacter(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-' || C == '_';
}

bool IsPlainName(std::string_view Name)
{
    return !Name.empty() && std::all_of(Name.begin(), Name.end(), IsPlainNameCharacter);
}
} // namespace

bool IsPlainLevelPath(std::string_view LevelPath)
{
    // The split is at the first backslash, so "a\b\c" leaves "b\c" as the level name, and that
    // fails. Exactly one separator is needed.
    const size_t Separator = LevelPath.find('\\');
    return Separator != std::string_view::npos && IsPlainName(LevelPath.substr(0, Separator)) &&
           IsPlainName(LevelPath.substr(Separator + 1));
}

std::optional<int64_t> SlotNumberOfName(std::string_view Name)
{
    if (Name.size() < 2 || (Name[0] != 's' && Name[0] != 'S'))
    {
        return std::nullopt;
    }
    int64_t Number = 0;
    size_t Digits = 0;
    for (size_t Index = 1; Index < Name.size() && Name[Index] >= '0' && Name[Index] <= '9'; ++Index)
    {
        const int Digit = Name[Index] - '0';
        // This test is Number * 10 + Digit <= max rearranged so nothing overflows.
        // "s9223372036854775808" is refused.
        if (Number > (std::numeric_limits<int64_t>::max() - Digit) / 10)
        {
            return std::nullopt;
        }
        Number = Number * 10 + Digit;
        ++Digits;
    }
    // "sx" gives nothing; "s12a" gives 12.
    return Digits > 0 ? std::optional(Number) : std::nullopt;
}

bool DeletePlayerFolder(const std::filesystem::path& SessionsFolder, std::string_view PlayerName)
{
    const std::filesystem::path Name(PlayerName);
    // Separators, "." and "..", an embedded NUL, or a rooted or absolute name could reach outside
    // SessionsFolder, so each is refused.
    if (PlayerName.empty() || PlayerName == "." || PlayerName == ".." ||
        PlayerName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos || Name.is_absolute() ||
        Name.has_root_name())
    {
        return false;
    }
    const std::filesystem::path Target = SessionsFolder / Name;
    std::error_code Error;
    // symlink_status does not follow a link, so a link counts as a link; a plain file at that name
    // is refused.
    const auto Status = std::filesystem::symlink_status(Target, Error);
    if (Error || !(std::filesystem::is_directory(Status) || std::filesystem::is_symlink(Status)))
    {
        return false;
    }
    // remove_all does not follow links: a link is removed, not its target.
    return std::filesystem::remove_all(Target, Error) > 0 && !Error;
}
