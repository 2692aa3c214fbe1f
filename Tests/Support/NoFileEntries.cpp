/*
 * Makes and checks entries at a path that are not regular files: a folder holding one file, a link
 * to a regular file, a link to a missing target, a named pipe and a Unix socket. MakeNoFile
 * creates the entry and reports whether that worked. IsNoFileAsMade checks, without following
 * links, that the entry is still of that kind and still has its kept file or target. This lets a
 * test tell whether the code it runs replaced or removed the entry. Both link kinds point at Path
 * with ".target" appended.
 */
#include "Support/NoFileEntries.h"

#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

namespace Fixture
{
namespace
{
constexpr const char* FileInFolder = "kept";

std::filesystem::path LinkTarget(const std::filesystem::path& Path)
{
    return Path.string() + ".target";
}

bool MakeSocket(const std::filesystem::path& Path)
{
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // sun_path has a fixed size and needs room for the closing null, so a path of that length or
    // longer is refused rather than cut short.
    if (Path.string().size() >= sizeof(Address.sun_path))
    {
        return false;
    }
    std::strcpy(Address.sun_path, Path.c_str());
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bBound = Socket >= 0 && ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
    // Closing the socket leaves the bound socket entry in the file system, which is all the check
    // needs.
    if (Socket >= 0)
    {
        ::close(Socket);
    }
    return bBound;
}
} // namespace

std::string NameOf(ENoFile Entry)
{
    constexpr const char* Names[] = {"Folder", "Link", "DanglingLink", "NamedPipe", "Socket"};
    // Indexed by the enum's value, so this order must follow ENoFile's declaration.
    return Names[static_cast<int>(Entry)];
}

bool MakeNoFile(ENoFile Entry, const std::filesystem::path& Path)
{
    std::error_code Error;
    switch (Entry)
    {
    case ENoFile::Folder:
        std::filesystem::create_directory(Path, Error);
        std::ofstream(Path / FileInFolder) << "kept";
        // A failed write of the kept file shows up here through the exists check.
        return !Error && std::filesystem::exists(Path / FileInFolder);
    case ENoFile::Link:
        std::ofstream(LinkTarget(Path)) << "target";
        std::filesystem::create_symlink(LinkTarget(Path), Path, Error);
        return !Error;
    case ENoFile::DanglingLink:
        // No target is made; the link stays dangling because nothing exists at LinkTarget(Path).
        std::filesystem::create_symlink(LinkTarget(Path), Path, Error);
        return !Error;
    case ENoFile::NamedPipe:
        return ::mkfifo(Path.c_str(), 0666) == 0;
    case ENoFile::Socket:
        return MakeSocket(Path);
    }
    return false;
}

bool IsNoFileAsMade(ENoFile Entry, const std::filesystem::path& Path)
{
    std::error_code Error;
    // On error, or for a missing entry, the type matches none of the kinds below, so the result is
    // false.
    const auto Type = std::filesystem::symlink_status(Path, Error).type();
    switch (Entry)
    {
    case ENoFile::Folder:
        return Type == std::filesystem::file_type::directory && std::filesystem::exists(Path / FileInFolder);
    case ENoFile::Link:
        return Type == std::filesystem::file_type::symlink && std::filesystem::is_regular_file(LinkTarget(Path));
    case ENoFile::DanglingLink:
        return Type == std::filesystem::file_type::symlink && !std::filesystem::exists(LinkTarget(Path));
    case ENoFile::NamedPipe:
        return Type == std::filesystem::file_type::fifo;
    case ENoFile::Socket:
        return Type == std::filesystem::file_type::socket;
    }
    return false;
}
} // namespace Fixture
