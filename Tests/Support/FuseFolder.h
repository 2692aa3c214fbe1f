#pragma once

// A folder seen through a FUSE mount (bindfs), as a game folder on sshfs,
// ntfs-3g or a network share is: such file systems refuse the rename flags
// that a local disk grants. Unmounted when the value goes.

#include <filesystem>
#include <optional>
#include <string>

namespace Fixture
{
class FFuseFolder
{
public:
    // Mounts Disk (an existing folder) on Mount (an existing, empty folder).
    // Nothing where the machine cannot (no /dev/fuse, no bindfs, a refused
    // mount); Why then says so.
    static std::optional<FFuseFolder> Mount(const std::filesystem::path& Disk, const std::filesystem::path& Mount,
                                            std::string& Why);

    FFuseFolder(FFuseFolder&& Other) noexcept;
    FFuseFolder& operator=(FFuseFolder&& Other) noexcept;
    ~FFuseFolder();

    // The file system type of the mount, as the mount table gives it.
    std::string Type() const;

private:
    explicit FFuseFolder(std::filesystem::path InMount) : MountPoint(std::move(InMount)) {}
    void Unmount();

    std::filesystem::path MountPoint;
};
} // namespace Fixture
