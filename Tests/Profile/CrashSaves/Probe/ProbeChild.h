#pragma once

// The child that saves versions in a loop until it is killed, and the pipe
// on which it tells the driver when it starts and each save it finished.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    // A saver among others found the lock held by another while it worked
    // (LockWatch.h), before it reports its end.
    TwoHolders = 3,
};

// Small enough for the pipe to carry each one whole.
struct FReport
{
    EReportKind Kind = EReportKind::Starting;
    uint32_t Version = 0;
    uint32_t bSaved = 0;
    // The length of the text that follows the report: where a save that
    // failed stopped.
    uint32_t DetailBytes = 0;
    uint64_t TimeNs = 0;
};

// The reports' and the gate's descriptors in a child.
inline constexpr int ReportDescriptor = 3;
inline constexpr int GateDescriptor = 4;

// The clock of the reports' times, the same in every process.
uint64_t NowNs();
void SleepUntil(uint64_t TimeNs);

// The longest text that follows a report, short enough for the pipe to
// carry it whole with the report.
inline constexpr size_t MostDetailBytes = 2048;

// Sends one report, with the text (cut to MostDetailBytes) after it, to the
// driver; false when the pipe refused it.
bool SendReport(EReportKind Kind, uint32_t Version, bool bSaved, std::string_view Detail = {});

// The child's role: reports on descriptor 3 before its first write and
// after every save, a failed one with what it told (TracedSave.h); saves
// Start, Start+1, ... until a save fails, or only Start when bOnce.
int RunChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce);

struct FChild
{
    pid_t Pid = -1;
    int Reports = -1;
};

// Starts this program again in the child's role, its reports piped back.
std::optional<FChild> StartChild(ESaveWriter Writer, const std::filesystem::path& Folder, uint32_t Start, bool bOnce);

// Starts this program again with the arguments (after its name), its
// reports piped back on the child's descriptor 3 and, where a gate is given,
// that descriptor as the child's descriptor 4; where asked, in a pid
// namespace of its own (PidNamespaceLauncher), as a game on another machine
// that sees no process of the others. The child is killed when the driver
// ends, however it ends.
std::optional<FChild> StartProbe(std::vector<std::string> Arguments, int Gate = -1, bool bOwnPidNamespace = false);

// The command that runs a program as the first process of a new pid
// namespace with its own /proc, and kills it when the command is killed.
inline const std::vector<std::string> PidNamespaceLauncher = {"unshare", "--pid", "--fork", "--mount-proc",
                                                              "--kill-child"};

// Why this machine cannot start a program in a pid namespace of its own
// (what the launcher said); empty where it can.
std::string WhyNoPidNamespace();

enum class ERead : uint8_t
{
    Report,
    Ended,
    TimedOut,
};

ERead ReadReport(int Descriptor, int TimeoutMs, FReport& Report);
// The text that follows a report; whatever of it arrived when the pipe ends.
std::string ReadReportDetail(int Descriptor, const FReport& Report);

// A report with the text that followed it.
struct FReceived
{
    FReport Report;
    std::string Detail;
};

// Ends the child (when it still runs) and reads every report it sent.
// Whether it had ended by itself, with its status.
struct FEnded
{
    std::vector<FReceived> Reports;
    bool bEndedAlone = false;
    int Status = 0;
};

FEnded EndChild(FChild& Child, bool bKill);
} // namespace CrashSaves
