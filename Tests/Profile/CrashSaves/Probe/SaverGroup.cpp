/*
 * Runs one group of concurrent savers. RunSaverGroup starts a child in the "together" role for
 * each planned version, all holding the read end of one gate pipe; each child reports Starting and
 * blocks on the gate, and closing the driver's write end frees them all at once. A chosen victim
 * can then be killed after a delay, and each child's reports are read into its FSaverEnd under one
 * deadline for the whole group. RunTogether is the child's side, and FSaverGroup's destructor
 * kills and reaps any child still left.
 */
#include "Profile/CrashSaves/Probe/SaverGroup.h"

#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Profile/CrashSaves/Probe/ProbeOptions.h"
#include "Profile/CrashSaves/Probe/TracedSave.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
// Blocks until every holder of the gate's other end has closed it.
void WaitForGate()
{
    char Byte = 0;
    for (;;)
    {
        const ssize_t Count = ::read(GateDescriptor, &Byte, 1);
        // End of file comes once every write end is closed; EINTR reads again, and any other error
        // also lets the saver go.
        if (Count == 0 || (Count < 0 && errno != EINTR))
        {
            return;
        }
    }
}

// The savers of one group; whatever still runs is killed and waited for when
// the group goes, so that no round leaves a writer or a zombie behind.
class FSaverGroup
{
public:
    explicit FSaverGroup(const FSaverGroupPlan& InPlan) : Plan(InPlan) {}
    FSaverGroup(const FSaverGroup&) = delete;
    FSaverGroup& operator=(const FSaverGroup&) = delete;

    ~FSaverGroup()
    {
        // When StartAll failed, the gate is still open here and is closed before the children are
        // ended.
        CloseGate();
        for (FChild& Child : Children)
        {
            EndNow(Child);
        }
    }

    std::vector<FSaverEnd> Run()
    {
        // Each end starts with its planned version and keeps its constructed state until a Saved
        // report sets it.
        std::vector<FSaverEnd> Ends(Plan.Versions.size());
        for (size_t Index = 0; Index < Ends.size(); ++Index)
        {
            Ends[Index].Version = Plan.Versions[Index];
        }
        // On failure one end's Detail says why, and the destructor ends the children already
        // started.
        if (!StartAll(Ends))
        {
            return Ends;
        }
        // Only the driver held the write end, so closing it gives every waiting saver end of file
        // at once.
        CloseGate();
        const uint64_t Opened = NowNs();
        // A victim index past the children is ignored.
        if (Plan.Victim && *Plan.Victim < Children.size())
        {
            SleepUntil(Opened + Plan.KillDelayNs);
            ::kill(Children[*Plan.Victim].Pid, SIGKILL);
        }
        // One deadline, ChildPatienceMs from now, for the whole group; later children get only
        // what is left of it.
        const uint64_t Deadline = NowNs() + static_cast<uint64_t>(ChildPatienceMs) * 1000000u;
        for (size_t Index = 0; Index < Children.size(); ++Index)
        {
            Collect(Index, Opened, Deadline, Ends[Index]);
        }
        return Ends;
    }

private:
    std::vector<std::string> RoleOf(size_t Index) const
    {
        // A saver with no delay or hold-up of its own gets 0.
        const auto At = [&](const std::vector<uint64_t>& Values) { return Index < Values.size() ? Values[Index] : 0; };
        // The order matches RunTogether's reading: role, writer, path, version, delay, marker,
        // hold-up, then an optional no-flags. Savers take the paths in turn: three savers on two
        // paths use paths 0, 1, 0.
        std::vector<std::string> Arguments = {"together",
                                              std::string(SaveWriterName(Plan.Writer)),
                                              Plan.Paths[Index % Plan.Paths.size()].string(),
                                              std::to_string(Plan.Versions[Index]),
                                              std::to_string(At(Plan.StartDelaysNs)),
                                              Plan.Marker.string(),
                                              std::to_string(At(Plan.HoldUpsNs))};
        if (Plan.bWithoutFlags)
        {
            Arguments.emplace_back("no-flags");
        }
        return Arguments;
    }

    // Every saver started and ready behind the closed gate; false (with the
    // savers' ends saying why) otherwise.
    bool StartAll(std::vector<FSaverEnd>& Ends)
    {
        int Pipe[2];
        // The write end is close-on-exec, so no child inherits it and the gate's end of file
        // depends on the driver alone.
        if (::pipe2(Pipe, O_CLOEXEC) != 0)
        {
            Ends.front().Detail = "the gate's pipe could not be made";
            return false;
        }
        Gate = Pipe[1];
        for (size_t Index = 0; Index < Plan.Versions.size(); ++Index)
        {
            // A saver that could not start is left out here, and the count check below finds it.
            if (auto Child = StartProbe(RoleOf(Index), Pipe[0], Plan.bOwnPidNamespaces))
            {
                Children.push_back(*Child);
            }
        }
        ::close(Pipe[0]);
        if (Children.size() != Plan.Versions.size())
        {
            Ends.front().Detail = "a saver could not be started";
            return false;
        }
        // Each saver sends Starting before it waits at the gate, so these reports mean every saver
        // is ready behind it.
        for (size_t Index = 0; Index < Children.size(); ++Index)
        {
            FReport Ready;
            if (ReadReport(Children[Index].Reports, ChildPatienceMs, Ready) != ERead::Report ||
                Ready.Kind != EReportKind::Starting)
            {
                Ends[Index].Detail = fmt::format("the saver of version {} did not get ready", Ends[Index].Version);
                return false;
            }
        }
        return true;
    }

    void CloseGate()
    {
        if (Gate >= 0)
        {
            ::close(Gate);
            Gate = -1;
        }
    }

    // Reads what the saver reported until its pipe ends, then waits for it.
    void Collect(size_t Index, uint64_t Opened, uint64_t Deadline, FSaverEnd& End)
    {
        FChild& Child = Children[Index];
        const bool bVictim = Plan.Victim == Index;
        FReport Report;
        for (;;)
        {
            const uint64_t Now = NowNs();
            // Rounded up by a millisecond, so 2.5 ms left waits 3 ms, and a passed deadline polls
            // with 0.
            const int LeftMs = Now >= Deadline ? 0 : static_cast<int>((Deadline - Now) / 1000000u) + 1;
            const ERead Read = ReadReport(Child.Reports, LeftMs, Report);
            if (Read == ERead::TimedOut)
            {
                // A saver that timed out is killed; its end keeps what its reports had set.
                End.Detail =
                    fmt::format("the save of version {} took longer than {} s", End.Version, ChildPatienceMs / 1000);
                EndNow(Child);
                return;
            }
            if (Read == ERead::Ended)
            {
                break;
            }
            if (Report.Kind == EReportKind::TwoHolders)
            {
                // The detail is read right after its report, so the next read starts at a report's
                // beginning.
                End.MetAnotherHolder = ReadReportDetail(Child.Reports, Report);
            }
            if (Report.Kind == EReportKind::Saved)
            {
                End.End = Report.bSaved != 0 ? ESaverEnd::Saved : ESaverEnd::Failed;
                // Timed from the gate's opening; a stamp before it gives 0.
                End.TookNs = Report.TimeNs > Opened ? Report.TimeNs - Opened : 0;
                End.Detail = ReadReportDetail(Child.Reports, Report);
            }
        }
        const int Status = EndNow(Child);
        // With no Saved report, the victim ended by SIGKILL counts as killed and any other saver
        // as broken, its wait status shown in hex.
        if (End.End == ESaverEnd::Broken && bVictim && WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL)
        {
            End.End = ESaverEnd::Killed;
        }
        else if (End.End == ESaverEnd::Broken)
        {
            End.Detail =
                fmt::format("the saver of version {} ended without a report (status {:#x})", End.Version, Status);
        }
    }

    // Kills the child where it still runs, waits for it and closes its pipe;
    // its wait status.
    static int EndNow(FChild& Child)
    {
        int Status = 0;
        if (Child.Pid > 0)
        {
            // WNOHANG reaps a child that has already ended; only one still running is killed and
            // then waited for, again after EINTR.
            if (::waitpid(Child.Pid, &Status, WNOHANG) != Child.Pid)
            {
                ::kill(Child.Pid, SIGKILL);
                while (::waitpid(Child.Pid, &Status, 0) < 0 && errno == EINTR)
                {
                }
            }
            // Both are reset so a second call, from the destructor after Collect, does nothing.
            Child.Pid = -1;
        }
        if (Child.Reports >= 0)
        {
            ::close(Child.Reports);
            Child.Reports = -1;
        }
        return Status;
    }

    const FSaverGroupPlan& Plan;
    std::vector<FChild> Children;
    int Gate = -1;
};
} // namespace

bool IsTogetherRole(const std::vector<std::string_view>& Arguments)
{
    return !Arguments.empty() && Arguments[0] == "together";
}

int RunTogether(const std::vector<std::string_view>& Arguments)
{
    // Seven arguments, or eight when the last is "no-flags".
    constexpr size_t Given = 7;
    const bool bCounted = Arguments.size() == Given || Arguments.size() == Given + 1;
    const auto Writer = bCounted ? SaveWriterOfName(Arguments[1]) : std::nullopt;
    const auto Version = bCounted ? NumberOf<uint32_t>(Arguments[3]) : std::nullopt;
    const auto DelayNs = bCounted ? NumberOf<uint64_t>(Arguments[4]) : std::nullopt;
    const auto HoldUpNs = bCounted ? NumberOf<uint64_t>(Arguments[6]) : std::nullopt;
    const bool bWithoutFlags = Arguments.size() == Given + 1 && Arguments[Given] == "no-flags";
    // Version 0 is refused, as is an eighth argument other than "no-flags".
    if (!Writer || !Version || *Version == 0 || !DelayNs || !HoldUpNs || (Arguments.size() != Given && !bWithoutFlags))
    {
        return Usage();
    }
    const FLockWatch Watch(Arguments[5], std::chrono::nanoseconds(*HoldUpNs));
    if (!Watch.IsReady())
    {
        std::fprintf(stderr, "cannot open the holders' marker %.*s\n", int(Arguments[5].size()), Arguments[5].data());
        return 2;
    }
    FVersionWriter Saver(*Writer, Arguments[2]);
    FTracedSave Save(*Writer, bWithoutFlags, &Watch);
    // Starting is sent before waiting at the gate; a pipe that refuses it ends the saver with 3.
    if (!SendReport(EReportKind::Starting, *Version, false))
    {
        return 3;
    }
    WaitForGate();
    // The start delay counts from when this saver passed the gate.
    SleepUntil(NowNs() + *DelayNs);
    const bool bSaved = Save.Run(Saver, *Version);
    // TwoHolders is sent before Saved, so the driver has read the holder's text before the report
    // that ends the saver.
    if (const std::string Met = Watch.MetAnother(); !Met.empty())
    {
        SendReport(EReportKind::TwoHolders, *Version, bSaved, Met);
    }
    SendReport(EReportKind::Saved, *Version, bSaved, bSaved ? "" : Save.Told());
    // The save is over: the co-op link's farewell to a host that was never
    // there would only hold the next group back by a fifth of a second.
    std::fflush(nullptr);
    ::_exit(bSaved ? 0 : 1);
}

std::vector<FSaverEnd> RunSaverGroup(const FSaverGroupPlan& Plan)
{
    // When the group goes on return, whatever still runs is killed and reaped.
    FSaverGroup Group(Plan);
    return Group.Run();
}
} // namespace CrashSaves
