/*
 * Turns the shared-group scheme into commands and file modes. AsGroupUser builds a setpriv prefix,
 * and UserOfLauncher reads the user back out of one through the same two constants. ShareWithGroup
 * walks a folder and hands every entry to SharedGroup.
 */
#include "Support/GroupUsers.h"

#include <sys/stat.h>

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace Fixture
{
namespace
{
constexpr std::string_view SetPriv = "setpriv";
constexpr std::string_view RealUser = "--reuid=";

// lchown changes the group alone (uid -1 keeps the owner) and leaves a link's target untouched.
// chmod is skipped for links because it would follow them. Files keep their mode plus group read
// and write, so 0644 becomes 0664.
bool GiveToGroup(const std::filesystem::path& Path, bool bFolder)
{
    struct stat Status
    {
    };
    if (::lstat(Path.c_str(), &Status) != 0 || ::lchown(Path.c_str(), uid_t(-1), SharedGroup) != 0)
    {
        return false;
    }
    const mode_t Mode = bFolder ? 02775 : (Status.st_mode & 07777) | S_IRGRP | S_IWGRP;
    return S_ISLNK(Status.st_mode) || ::chmod(Path.c_str(), Mode) == 0;
}
} // namespace

bool CanRunAsOtherUsers()
{
    return ::geteuid() == 0;
}

std::vector<std::string> AsGroupUser(uid_t User, mode_t Umask)
{
    const std::string Group = std::to_string(SharedGroup);
    char Mask[8];
    // Three octal digits, so umask 027 gives "027"; bits above 0777 are dropped.
    std::snprintf(Mask, sizeof(Mask), "%03o", static_cast<unsigned>(Umask & 0777));
    // setpriv sets no umask: a shell sets it and then becomes the command.
    return {std::string(SetPriv),
            std::string(RealUser) + std::to_string(User),
            "--regid=" + Group,
            "--groups=" + Group,
            "sh",
            "-c",
            "umask " + std::string(Mask) + " && exec \"$0\" \"$@\""};
}

// Searching from the first "setpriv" word on, the first word starting "--reuid=" decides.
// "--reuid=4201" gives 4201, while "--reuid=42x" gives nothing, without looking at later words.
std::optional<uid_t> UserOfLauncher(std::span<const std::string> Launcher)
{
    for (auto Word = std::ranges::find(Launcher, SetPriv); Word != Launcher.end(); ++Word)
    {
        std::string_view Text = *Word;
        if (!Text.starts_with(RealUser))
        {
            continue;
        }
        Text.remove_prefix(RealUser.size());
        uid_t User = 0;
        const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), User);
        return Error == std::errc() && End == Text.data() + Text.size() ? std::optional(User) : std::nullopt;
    }
    return std::nullopt;
}

bool ShareWithGroup(const std::filesystem::path& Folder)
{
    bool bShared = GiveToGroup(Folder, true);
    std::error_code Error;
    for (std::filesystem::recursive_directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        // bShared comes last so that every entry is still changed after one fails. A link to a
        // folder counts as a link, and the walk stops at the first error.
        bShared = GiveToGroup(It->path(), It->is_directory() && !It->is_symlink()) && bShared;
    }
    return bShared && !Error;
}

bool IsGroupWritable(const std::filesystem::path& Path)
{
    struct stat Status
    {
    };
    return ::lstat(Path.c_str(), &Status) == 0 && (Status.st_mode & S_IWGRP) != 0;
}
} // namespace Fixture
