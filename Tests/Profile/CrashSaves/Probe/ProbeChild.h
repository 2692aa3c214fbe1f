#pragma once

// The child that saves versions in a loop until it is killed, and the pipe
// on which it tells the driver when it starts and each save it finished.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace CrashSaves
{
// A child that neither starts nor finishes a save in this time is stuck.
inline constexpr int ChildPatienceMs = 60000;

enum class EReportKind : uint32_t
{
    Starting = 1,
    Saved = 2,
};

// Small enough for the pipe to carry each one whole.
struct FReport
{
    EReportKind Kind = EReportKind::Starting;
    uint32_t Version = 0;
    uint32_t bSaved = 0;
    uint32_t Padding = 0;
    uint64_t TimeNs = 0;
};

// The child's role: reports on descriptor 3 before its first write and
// after every save; saves Start, Start+1, ... until a save fails, or only
// Start when bOnce.
int RunChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce);

struct FChild
{
    pid_t Pid = -1;
    int Reports = -1;
};

// Starts this program again in the child's role, its reports piped back.
std::optional<FChild> StartChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce);

enum class ERead : uint8_t
{
    Report,
    Ended,
    TimedOut,
};

ERead ReadReport(int Descriptor, int TimeoutMs, FReport& Report);

// Ends the child (when it still runs) and reads every report it sent.
// Whether it had ended by itself, with its status.
struct FEnded
{
    std::vector<FReport> Reports;
    bool bEndedAlone = false;
    int Status = 0;
};

FEnded EndChild(FChild& Child, bool bKill);
} // namespace CrashSaves
