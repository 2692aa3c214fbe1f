// Games in other pid namespaces (containers, sandboxes) saving into the same
// game folder, where process numbers mean nothing: a game at work keeps the
// folder and all of its work whatever another game loads and tries to save
// meanwhile, and finishes its save whole; what a killed game left is swept,
// and a slot it left stepped aside put back, by any game, one with the same
// process number included.

#include "Profile/CrashSaves/ProbeProcess.h"
#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Resources/Files/TemporaryNames.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace CrashSaves;

namespace
{
// Gives the process that the namespace starts next the number Number (where
// the system lets it choose), then runs the probe there as a child, so that
// it is not the namespace's first process.
constexpr const char* NumberedStart = "echo $(($0 - 1)) >/proc/sys/kernel/ns_last_pid 2>/dev/null; \"$@\"; exit $?";

// A number that no process here has just now: its process has just ended.
pid_t EndedProcessNumber()
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Child;
}

// The probe in a pid namespace of its own, started as the process Number
// there.
class FProbeElsewhere : public FProbeProcess
{
public:
    FProbeElsewhere(pid_t Number, const std::vector<std::string>& Role)
        : FProbeProcess({"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "sh", "-c", NumberedStart,
                         std::to_string(Number)},
                        Role)
    {
    }
};

bool PidNamespacesWork()
{
    return std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") == 0;
}

// A writer at work in another namespace, and the save this game makes
// meanwhile in the same folder.
struct FMeeting
{
    const char* Name;
    ESaveWriter Elsewhere;
    bool bWithoutFlags;
    // The rename before which the writer elsewhere waits: with the work
    // whole beside the old version, or with the old slot stepped aside.
    uint32_t PauseAtRename;
    ESaveWriter Here;
};

std::string MeetingName(const testing::TestParamInfo<FMeeting>& Info)
{
    return Info.param.Name;
}

void PrintTo(const FMeeting& Meeting, std::ostream* Stream)
{
    *Stream << Meeting.Name;
}

std::filesystem::path WorkFolderOf(ESaveWriter Writer, const std::filesystem::path& Game)
{
    return Writer == ESaveWriter::Settings || Writer == ESaveWriter::Scores ? Game : PlayerFolderIn(Game);
}

class GamesInOtherNamespaces : public testing::TestWithParam<FMeeting>
{
protected:
    void SetUp() override
    {
        if (!PidNamespacesWork())
        {
            GTEST_SKIP() << "this machine makes no pid namespaces (unshare --pid needs the rights of root)";
        }
        std::filesystem::create_directories(Game);
        ASSERT_TRUE(FVersionWriter(GetParam().Elsewhere, Game).Save(1, Faults()));
    }

    FWriteFaults Faults() const
    {
        return Fixture::FileSystemWith(GetParam().bWithoutFlags ? Fixture::ERenameFlags::None
                                                                : Fixture::ERenameFlags::Both);
    }

    std::vector<std::string> Role(std::string_view Kind, ESaveWriter Writer, uint32_t Version) const
    {
        const auto PauseAt = Kind == "paused" ? std::optional(GetParam().PauseAtRename) : std::nullopt;
        return OneSaveRole(Writer, Game, Version, PauseAt, GetParam().bWithoutFlags);
    }

    void ExpectWhole(ESaveWriter Writer, const FSaveHistory& History, ESaveOutcome Outcome) const
    {
        const FSaveVerdict Verdict = JudgeSaves(Writer, Game, History);
        EXPECT_EQ(Verdict.Outcome, Outcome) << SaveWriterName(Writer) << ": " << Verdict.Detail;
        for (const auto& Leftover : LeftoversIn(Writer, Game))
        {
            ADD_FAILURE() << "left behind: " << Leftover.lexically_relative(Game).string();
        }
    }

    Fixture::FTempFolder Scratch;
    std::filesystem::path Game = Scratch / "game";
};

TEST_P(GamesInOtherNamespaces, AGameAtWorkKeepsItsWorkAndFinishesItsSaveWhole)
{
    const FMeeting& Meeting = GetParam();
    FProbeElsewhere Elsewhere(EndedProcessNumber(), Role("paused", Meeting.Elsewhere, 2));
    ASSERT_TRUE(Elsewhere.Printed("paused"));
    const std::filesystem::path Folder = WorkFolderOf(Meeting.Elsewhere, Game);
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(Folder);
    ASSERT_FALSE(Work.empty());

    // This game loads and tries to save in the same folder. A load that
    // finds the slot stepped aside reads it where it stands; the save waits
    // for the game at work and gives up.
    LoadSessions(PlayerFolderIn(Game));
    const bool bLoaded = LoadSessionHeader(DefaultSessionFolder(PlayerFolderIn(Game))).has_value();
    if (Meeting.Elsewhere == ESaveWriter::DefaultSession)
    {
        EXPECT_TRUE(bLoaded) << "the load took the slot of the game at work for missing";
    }
    EXPECT_FALSE(FVersionWriter(Meeting.Here, Game).Save(3, Faults()));
    EXPECT_EQ(Fixture::TemporaryNamesIn(Folder), Work) << "the work of the game at work was touched";

    Elsewhere.GoOn();
    EXPECT_EQ(Elsewhere.Wait(), 0);
    ExpectWhole(Meeting.Elsewhere, {{1}, 2}, ESaveOutcome::New);
    // Then this game's save goes on.
    ASSERT_TRUE(FVersionWriter(Meeting.Here, Game).Save(3, Faults()));
    if (Meeting.Here == Meeting.Elsewhere)
    {
        ExpectWhole(Meeting.Here, {{1, 2}, 3}, ESaveOutcome::New);
    }
    else
    {
        ExpectWhole(Meeting.Here, {{3}, 4}, ESaveOutcome::Old);
    }
}

TEST_P(GamesInOtherNamespaces, WhatAKilledGameLeftIsSweptByAGameWithTheSameProcessNumber)
{
    const FMeeting& Meeting = GetParam();
    const pid_t Number = EndedProcessNumber();
    FProbeElsewhere Killed(Number, Role("paused", Meeting.Elsewhere, 2));
    ASSERT_TRUE(Killed.Printed("paused"));
    Killed.Kill();
    const std::filesystem::path Folder = WorkFolderOf(Meeting.Elsewhere, Game);
    const std::vector<std::string> Left = Fixture::TemporaryNamesIn(Folder);
    ASSERT_FALSE(Left.empty());

    FProbeElsewhere Sweeper(Number, Role("save", Meeting.Here, 3));
    EXPECT_EQ(Sweeper.Wait(), 0);
    for (const std::string& Name : Left)
    {
        EXPECT_FALSE(std::filesystem::exists(Folder / Name)) << Name << " of the killed game stays";
    }
    // Where the killed save had the old slot stepped aside, it is back.
    FSaveHistory History{{1}, 2};
    if (Meeting.Here == Meeting.Elsewhere)
    {
        History = {{1, 3}, 4};
    }
    ExpectWhole(Meeting.Elsewhere, History, ESaveOutcome::Old);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, GamesInOtherNamespaces,
    testing::Values(FMeeting{"Settings", ESaveWriter::Settings, false, 1, ESaveWriter::Settings},
                    FMeeting{"Scores", ESaveWriter::Scores, false, 1, ESaveWriter::Scores},
                    FMeeting{"DefaultSession", ESaveWriter::DefaultSession, false, 1, ESaveWriter::NumberedSlots},
                    FMeeting{"DefaultSessionSteppedAside", ESaveWriter::DefaultSession, true, 2,
                             ESaveWriter::NumberedSlots},
                    FMeeting{"NumberedSlot", ESaveWriter::NumberedSlots, true, 1, ESaveWriter::DefaultSession}),
    MeetingName);
} // namespace
