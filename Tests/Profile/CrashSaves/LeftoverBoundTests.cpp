// The bound of what kills leave outside the saves' layout (LeftoverBound.h)
// against the writers' own steps, on a file system without the rename
// flags, where a slot steps aside and its new folder stands beside it.
// After a few whole saves, a writer is killed at every one of its steps in
// turn; from where the lock's names were most held and most was left, the
// next writer is killed at every one of its own, and so on, as kills in a
// row that no whole save comes between. No kill leaves more than the bound
// of that many kills; one kill leaves, past the lock's shared names, what
// one save makes at once; a writer killed after a holder was killed makes
// three names on its way to the lock.

#include "Profile/CrashSaves/LeftoverBound.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Profile/CrashSaves/WriterTestNames.h"
#include "Resources/Files/TemporaryNames.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

using namespace CrashSaves;

namespace
{
// Deep enough for a writer on its way to the lock to meet a lock and a
// break lock whose holders were both killed.
constexpr size_t KillsInARow = 3;

// Whole saves before the kills: the backups are there, and numbered slots
// fill the page, so that the next one prunes the oldest.
uint32_t WholeSavesOf(ESaveWriter Writer)
{
    return Writer == ESaveWriter::NumberedSlots ? 7 : 2;
}

bool IsSharedLockName(const std::filesystem::path& Path)
{
    return Path.filename() == ".lock" || Path.filename() == ".lock.break";
}

// ".lock.tmp-<owner>", ".lock.break.tmp-<owner>", ".lock.gone.tmp-<owner>".
bool IsLockTakingName(const std::filesystem::path& Path)
{
    const std::string Name = Path.filename().string();
    const auto Parsed = ParseTemporaryName(Name);
    return Parsed && (Parsed->Base == ".lock" || Parsed->Base == ".lock.break" || Parsed->Base == ".lock.gone");
}

// A kill right after such a step finds the names as the kill right before
// it does.
bool KeepsNames(EWriteStep Step)
{
    return Step == EWriteStep::WriteFile || Step == EWriteStep::SyncFile || Step == EWriteStep::SyncFolder ||
           Step == EWriteStep::Lock;
}

std::string NamesOf(const std::vector<std::filesystem::path>& Paths, const std::filesystem::path& Folder)
{
    std::string Text;
    for (const auto& Path : Paths)
    {
        Text += " " + Path.lexically_relative(Folder).string();
    }
    return Text;
}

// What the kills of one writer at each of its steps left, at most.
struct FKillScan
{
    // The step whose kill left the lock's shared names most held, and then
    // the most entries.
    size_t ChosenStep = 0;
    size_t MostBeyondShared = 0;
    size_t MostNewLockTakingNames = 0;
};

class KillsInARowLeave : public testing::TestWithParam<ESaveWriter>
{
protected:
    Fixture::FFaultyWrite SaveOf(uint32_t Version)
    {
        return [this, Version](const FWriteFaults& Faults) { return Saver.Save(Version, Faults); };
    }

    // The folder after the whole saves, then the kills chosen so far.
    void Replay(const std::vector<size_t>& Kills)
    {
        Fixture::CopyFolder(Whole, Game);
        for (size_t Index = 0; Index < Kills.size(); ++Index)
        {
            ASSERT_TRUE(Fixture::RunKilledAtStep(Kills[Index], SaveOf(FirstKilled + Index), Base));
        }
    }

    // Kills the writer after the kills so far at each of its steps, each
    // kill checked against the bound of one more kill.
    FKillScan ScanKills(const std::vector<size_t>& Kills)
    {
        FKillScan Scan;
        Replay(Kills);
        const uint32_t Version = FirstKilled + static_cast<uint32_t>(Kills.size());
        const auto Steps = Fixture::RecordWriteSteps(SaveOf(Version), Base);
        const size_t Bound = LeftoverBoundOf(Writer, Kills.size() + 1).Total();
        std::tuple<size_t, size_t> Most{0, 0};
        for (size_t Step = 0; Step < Steps.size(); ++Step)
        {
            if (Step > 0 && KeepsNames(Steps[Step - 1].Step))
            {
                continue;
            }
            // The writers killed before draw other owners in each replay.
            Replay(Kills);
            const auto Before = LeftoversIn(Writer, Game);
            EXPECT_TRUE(Fixture::RunKilledAtStep(Step, SaveOf(Version), Base));
            const auto Left = LeftoversIn(Writer, Game);
            EXPECT_LE(Left.size(), Bound)
                << "kill " << Kills.size() + 1 << " at step " << Step << " left" << NamesOf(Left, Game);
            const auto Shared = static_cast<size_t>(std::ranges::count_if(Left, IsSharedLockName));
            const auto NewLockTaking = static_cast<size_t>(std::ranges::count_if(
                Left, [&](const auto& Path)
                { return IsLockTakingName(Path) && std::ranges::find(Before, Path) == Before.end(); }));
            Scan.MostBeyondShared = std::max(Scan.MostBeyondShared, Left.size() - Shared);
            Scan.MostNewLockTakingNames = std::max(Scan.MostNewLockTakingNames, NewLockTaking);
            if (std::tuple(Shared, Left.size()) >= Most)
            {
                Most = {Shared, Left.size()};
                Scan.ChosenStep = Step;
            }
        }
        return Scan;
    }

    const ESaveWriter Writer = GetParam();
    const FWriteFaults Base = Fixture::FileSystemWith(Fixture::ERenameFlags::None);
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const std::filesystem::path Whole = Scratch / "whole";
    FVersionWriter Saver{Writer, Game};
    const uint32_t FirstKilled = WholeSavesOf(Writer) + 1;
};
} // namespace

TEST_P(KillsInARowLeave, NoMoreThanTheWritersStepsMake)
{
    // The settings and the scores go into the game folder, which the game
    // makes first.
    std::filesystem::create_directories(Game);
    for (uint32_t Version = 1; Version < FirstKilled; ++Version)
    {
        ASSERT_TRUE(Saver.Save(Version, Base));
    }
    Fixture::CopyFolder(Game, Whole);
    const FLeftoverBound Bound = LeftoverBoundOf(Writer, 1);
    std::vector<size_t> Kills;
    size_t MostLockTakingNames = 0;
    for (size_t Kill = 1; Kill <= KillsInARow; ++Kill)
    {
        const FKillScan Scan = ScanKills(Kills);
        if (Kill == 1)
        {
            EXPECT_EQ(Scan.MostBeyondShared, Bound.SaveNames) << "what one killed save leaves";
        }
        else
        {
            EXPECT_LE(Scan.MostNewLockTakingNames, Bound.NamesPerKill)
                << "the names that kill " << Kill << " left on the way to the lock";
            MostLockTakingNames = std::max(MostLockTakingNames, Scan.MostNewLockTakingNames);
        }
        Kills.push_back(Scan.ChosenStep);
    }
    // A game that meets a killed holder's lock and a killed breaker's break
    // lock makes all of them at once.
    EXPECT_EQ(MostLockTakingNames, Bound.NamesPerKill) << "the most names a killed game left on the way to the lock";
}

INSTANTIATE_TEST_SUITE_P(Writers, KillsInARowLeave, testing::ValuesIn(AllSaveWriters), FWriterTestName());
