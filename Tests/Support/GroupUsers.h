#pragma once

// Two users of one machine who share a game folder through a group they both
// belong to, as a family or a class installs a game once for all of them:
// the folders belong to the group and pass it on to what is made in them,
// and each user's processes run with umask 002, so that what one makes the
// other may change. Numeric ids do: running as a user needs no entry in the
// user database, only the rights of root.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Fixture
{
inline constexpr gid_t SharedGroup = 4242;
inline constexpr uid_t UserA = 4201;
inline constexpr uid_t UserB = 4202;

// Whether this process may start others as another user.
bool CanRunAsOtherUsers();

// A launcher that runs the command after it as the user, in the shared
// group alone, with the umask (the group's 002 unless told otherwise). It
// becomes the command: the process number stays the one it was started
// with.
std::vector<std::string> AsGroupUser(uid_t User, mode_t Umask = 002);

// The user that a launcher of AsGroupUser runs its command as; nothing for
// any other launcher.
std::optional<uid_t> UserOfLauncher(std::span<const std::string> Launcher);

// Gives the folder and everything in it to the group: folders take mode
// 2775, files become writable by the group. False when anything refused.
bool ShareWithGroup(const std::filesystem::path& Folder);

bool IsGroupWritable(const std::filesystem::path& Path);
} // namespace Fixture
