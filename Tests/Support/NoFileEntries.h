#pragma once

// Entries of a folder that are no plain file, as a player's tools or an
// accident may leave at a name the game wants for a file of its own.

#include <filesystem>
#include <string>

namespace Fixture
{
enum class ENoFile
{
    // A folder with a file in it.
    Folder,
    // A link to a plain file beside it.
    Link,
    DanglingLink,
    NamedPipe,
    Socket,
};

inline constexpr ENoFile EveryNoFile[] = {ENoFile::Folder, ENoFile::Link, ENoFile::DanglingLink, ENoFile::NamedPipe,
                                          ENoFile::Socket};

std::string NameOf(ENoFile Entry);

// Makes the entry at Path (its folder exists; a link's file goes beside it).
// False when the machine refused.
bool MakeNoFile(ENoFile Entry, const std::filesystem::path& Path);

// Whether Path is still the entry that MakeNoFile made, whole.
bool IsNoFileAsMade(ENoFile Entry, const std::filesystem::path& Path);
} // namespace Fixture
