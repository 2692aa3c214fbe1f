#pragma once

// The crash-saves probe's one-save roles (Probe/OneSave.h) in a process of
// their own, as another game on the machine: started through a launcher (a
// new pid or time namespace, another user) and with an environment of its
// own, with pipes to its standard input and output, in a process group of
// its own that a kill takes down whole.

#include "Profile/CrashSaves/SaveVersions.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CrashSaves
{
// The probe's arguments for one save of Version: "save", or "paused" before
// the PauseAtRename-th rename; "no-flags" as a file system without the
// rename flags.
std::vector<std::string> OneSaveRole(ESaveWriter Writer, const std::filesystem::path& Game, uint32_t Version,
                                     std::optional<uint32_t> PauseAtRename, bool bWithoutFlags);

class FProbeProcess
{
public:
    // Runs Launcher, then the probe with Role; Environment is set on top of
    // this process's own.
    FProbeProcess(const std::vector<std::string>& Launcher, const std::vector<std::string>& Role,
                  const std::vector<std::pair<std::string, std::string>>& Environment = {});
    ~FProbeProcess();
    FProbeProcess(const FProbeProcess&) = delete;
    FProbeProcess& operator=(const FProbeProcess&) = delete;

    // Whether the probe printed Line before its output ended.
    bool Printed(std::string_view Line);
    // The time T of the next line "... in T ms" that the probe printed (a
    // save's or a load's); nothing when its output ended first.
    std::optional<uint32_t> PrintedTime();
    // Lets a paused probe go on; one that has ended meanwhile must not end
    // the test with it.
    void GoOn() const;
    // The probe's exit status; nothing when it did not exit by itself.
    std::optional<int> Wait();
    // Ends the probe and everything it started, as a kill of the game
    // would, and waits until none of their processes is left.
    void Kill();

private:
    // The next line the probe printed; nothing when its output ended first.
    std::optional<std::string> NextLine();

    pid_t Pid = -1;
    int ToProbe = -1;
    int FromProbe = -1;
};
} // namespace CrashSaves
