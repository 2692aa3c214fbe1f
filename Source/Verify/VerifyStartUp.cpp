/*
 * Runs a verification mode for a start-up that has not opened the archive. It returns at once when
 * no mode is asked for. Otherwise it finds, opens and accepts the archive, prints its entry count
 * and hands over to RunVerificationMode. Failing to open or accept the archive gives exit status 1
 * with a message on stderr.
 */
#include "Verify/VerifyStartUp.h"

#include "Flow/CommandLine/CommandLine.h"
#include "Platform/ExecutablePath.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Verify/VerifyModes.h"

#include <cstdio>
#include <system_error>

namespace
{
// A game folder that names a directory gets qz-data.rsc appended; any other value, such as a file
// or a path that does not exist, is used as the archive itself. Without one, the archive is looked
// for beside the executable, or by bare name when that path is unknown.
std::filesystem::path ArchivePath(const FPlayingOptions& Options)
{
    if (Options.GameFolder)
    {
        std::error_code Error;
        return std::filesystem::is_directory(*Options.GameFolder, Error) ? *Options.GameFolder / "qz-data.rsc"
                                                                         : *Options.GameFolder;
    }
    const std::optional<std::filesystem::path> Executable = ExecutablePath();
    return (Executable ? Executable->parent_path() : std::filesystem::path()) / "qz-data.rsc";
}

bool HasSettingsEntry(const FResourceArchive& Archive)
{
    const std::optional<std::vector<uint8_t>> Settings = Archive.Read("QZCONF.TXT");
    // The entry must exist, be non-empty and begin with '#'.
    return Settings && !Settings->empty() && Settings->front() == '#';
}
} // namespace

std::optional<int> RunVerificationFromCommandLine(const FPlayingOptions& Options)
{
    if (!HasVerificationMode(Options))
    {
        return std::nullopt;
    }
    const std::filesystem::path Path = ArchivePath(Options);
    FResourceArchive Archive;
    if (!Archive.Open(Path))
    {
        std::fprintf(stderr, "Cannot open %s. Pass the game folder holding qz-data.rsc once; later runs remember it.\n",
                     Path.string().c_str());
        return 1;
    }
    if (!HasSettingsEntry(Archive))
    {
        std::fputs("qz-data.rsc is unreadable: QZCONF.TXT missing or corrupt\n", stderr);
        return 1;
    }
    std::printf("qz-data.rsc: %zu entries\n", Archive.EntryCount());
    std::fflush(stdout);
    // The archive's parent folder is the game folder, whether the option named the folder or the
    // file.
    return RunVerificationMode(Options, Archive, Path.parent_path());
}
