#pragma once

// A folder seen through a FUSE mount, as a game folder on sshfs, ntfs-3g, a
// union mount or a network share is: such file systems refuse the rename
// flags that a local disk grants, and sshfs and unionfs-fuse show a file and
// its hard link under different inode numbers. Unmounted when the value
// goes.

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace Fixture
{
enum class EFuseKind
{
    // The folder's own files, passed through.
    Bindfs,
    // Served by a local sftp-server over a pipe, no network.
    Sshfs,
    // unionfs-fuse with the folder as its one writable branch.
    Unionfs,
};

class FFuseFolder
{
public:
    // Mounts Disk (an existing folder) on Mount (an existing, empty folder)
    // with the kind of file system given. Nothing where the machine cannot
    // (no /dev/fuse, a tool missing, a refused mount); Why then says so.
    static std::optional<FFuseFolder> Mount(const std::filesystem::path& Disk, const std::filesystem::path& Mount,
                                            std::string& Why, EFuseKind Kind = EFuseKind::Bindfs);

    FFuseFolder(FFuseFolder&& Other) noexcept;
    FFuseFolder& operator=(FFuseFolder&& Other) noexcept;
    ~FFuseFolder();

    // The file system type of the mount, as the mount table gives it.
    std::string Type() const;

private:
    FFuseFolder(std::filesystem::path InMount, pid_t InServer) : MountPoint(std::move(InMount)), Server(InServer) {}
    void Unmount();

    std::filesystem::path MountPoint;
    // The process group of socat, which carries sshfs's sftp session and
    // ends with it; 0 for the other kinds, which serve the mount alone.
    pid_t Server = 0;
};
} // namespace Fixture
