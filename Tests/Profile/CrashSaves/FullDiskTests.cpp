// Every writer of the game's saves on a disk that fills up while it saves,
// and in a folder it may not write: a save either reports success and the
// new version loads whole, or reports failure and the old version loads
// whole, with nothing left behind.

#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Profile/CrashSaves/WriterTestNames.h"
#include "Support/FailingWrites.h"
#include "Support/SmallDisk.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace CrashSaves;

namespace
{
// Room for eight numbered saves of 80 KB each and then some: the filler
// takes what a case does not want free.
constexpr Fixture::FSmallDiskSize Disk{4u << 20, 1024};
// How far the free space is taken up, in blocks and in files; every writer's
// save fits well within that.
constexpr uint64_t MostFreeBlocks = 48;
constexpr uint64_t MostFreeFiles = 24;
// Cases past the first that succeeds, to see that success stays.
constexpr uint64_t CasesAfterSuccess = 2;

// How many saves come before the one under test. The first of a kind has no
// backup yet whose room a new save frees; a later one has. For numbered
// slots: a few, and seven, so that the new slot must replace the oldest.
std::vector<uint32_t> OldSaveCounts(ESaveWriter Writer)
{
    return Writer == ESaveWriter::NumberedSlots ? std::vector<uint32_t>{3, 7} : std::vector<uint32_t>{1, 2};
}

std::string WriteOldSaves(FVersionWriter& Saver, uint32_t Count, FSaveHistory& History)
{
    for (uint32_t Version = 1; Version <= Count; ++Version)
    {
        if (!Saver.Save(Version))
        {
            return fmt::format("version {} could not be saved before the disk was full\n", Version);
        }
        History.Complete.push_back(Version);
    }
    History.Attempted = Count + 1;
    return {};
}

// The new save after Fill has taken the room away: what went wrong, or
// nothing. bSaved tells the save's own result.
std::string SaveOnFullDisk(ESaveWriter Writer, FVersionWriter& Saver, const std::filesystem::path& Game,
                           uint32_t OldSaves, std::string_view Case, const std::function<bool()>& Fill, bool& bSaved)
{
    FSaveHistory History;
    if (std::string Problem = WriteOldSaves(Saver, OldSaves, History); !Problem.empty())
    {
        return Problem;
    }
    if (!Fill())
    {
        return fmt::format("{}: the disk could not be filled\n", Case);
    }
    bSaved = Saver.Save(History.Attempted);
    const FSaveVerdict Verdict = JudgeSaves(Writer, Game, History);
    const ESaveOutcome Wanted = bSaved ? ESaveOutcome::New : ESaveOutcome::Old;
    std::string Problems;
    if (Verdict.Outcome != Wanted)
    {
        Problems += fmt::format("{}: the save reported {}, the loaders find it {}: {}\n", Case,
                                bSaved ? "success" : "failure", SaveOutcomeName(Verdict.Outcome), Verdict.Detail);
    }
    for (const auto& Leftover : LeftoversIn(Writer, Game))
    {
        Problems += fmt::format("{}: left behind: {}\n", Case, Leftover.lexically_relative(Game).string());
    }
    return Problems;
}

// Runs the save once for each amount of room from none up to MostFree,
// each time on a fresh game folder, until a few cases after the first that
// succeeded; and that after each number of earlier saves.
std::string SaveWithLessAndLessRoom(ESaveWriter Writer, const std::filesystem::path& DiskFolder, uint64_t MostFree,
                                    std::string_view Unit,
                                    const std::function<bool(const std::filesystem::path&, uint64_t)>& Fill)
{
    const auto Game = DiskFolder / "game";
    const auto Filler = DiskFolder / "filler";
    // One writer for all cases, as one run of the game keeps its co-op link.
    FVersionWriter Saver(Writer, Game);
    std::string Problems;
    for (const uint32_t OldSaves : OldSaveCounts(Writer))
    {
        std::optional<uint64_t> FirstSuccess;
        for (uint64_t Free = 0; Free <= MostFree && (!FirstSuccess || Free <= *FirstSuccess + CasesAfterSuccess);
             ++Free)
        {
            std::filesystem::create_directories(Game);
            bool bSaved = false;
            Problems += SaveOnFullDisk(
                Writer, Saver, Game, OldSaves, fmt::format("after {} saves, {} {} free", OldSaves, Free, Unit),
                [&] { return Fill(Filler, Free); }, bSaved);
            if (bSaved && !FirstSuccess)
            {
                FirstSuccess = Free;
            }
            std::filesystem::remove_all(Game);
            std::filesystem::remove_all(Filler);
        }
        if (!FirstSuccess)
        {
            Problems += fmt::format("after {} saves, the save never succeeded, even with {} {} free\n", OldSaves,
                                    MostFree, Unit);
        }
    }
    return Problems;
}

void SetFoldersWritable(const std::filesystem::path& Root, bool bWritable)
{
    const auto Mode = static_cast<std::filesystem::perms>(bWritable ? 0755 : 0555);
    std::filesystem::permissions(Root, Mode);
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
    {
        if (Entry.is_directory() && !Entry.is_symlink())
        {
            std::filesystem::permissions(Entry.path(), Mode);
        }
    }
}

class SavesThatCannotBeWritten : public testing::TestWithParam<ESaveWriter>
{
protected:
    void RunOnDisk(const std::function<std::string(const std::filesystem::path&)>& Body)
    {
        const auto DiskFolder = Scratch / "disk";
        std::filesystem::create_directories(DiskFolder);
        const Fixture::FSmallDiskRun Run = Fixture::RunOnSmallDisk(DiskFolder, Disk, [&] { return Body(DiskFolder); });
        if (!Run.bMounted)
        {
            GTEST_SKIP() << "no small disk here: " << Run.Report;
        }
        EXPECT_EQ(Run.Report, "");
    }

    Fixture::FTempFolder Scratch;
};
} // namespace

TEST_P(SavesThatCannotBeWritten, EveryAmountOfFreeSpaceGivesTheOldOrTheNewSaveWhole)
{
    const ESaveWriter Writer = GetParam();
    RunOnDisk(
        [Writer](const std::filesystem::path& DiskFolder)
        { return SaveWithLessAndLessRoom(Writer, DiskFolder, MostFreeBlocks, "blocks", &Fixture::FillLeavingBlocks); });
}

TEST_P(SavesThatCannotBeWritten, EveryNumberOfFreeFilesGivesTheOldOrTheNewSaveWhole)
{
    const ESaveWriter Writer = GetParam();
    RunOnDisk(
        [Writer](const std::filesystem::path& DiskFolder)
        { return SaveWithLessAndLessRoom(Writer, DiskFolder, MostFreeFiles, "files", &Fixture::FillLeavingFiles); });
}

// The player's folder made read-only (a game folder on a read-only medium,
// or one the player may not write): the save fails and the old one stays.
TEST_P(SavesThatCannotBeWritten, AReadOnlyFolderKeepsTheOldSaveWhole)
{
    const ESaveWriter Writer = GetParam();
    const auto Game = Scratch / "game";
    std::filesystem::create_directories(Game);
    FSaveHistory History;
    FVersionWriter Saver(Writer, Game);
    ASSERT_EQ(WriteOldSaves(Saver, OldSaveCounts(Writer).back(), History), "");
    SetFoldersWritable(Game, false);
    const auto bSaved = Fixture::RunWithoutPrivileges([&] { return Saver.Save(History.Attempted); });
    SetFoldersWritable(Game, true);
    ASSERT_TRUE(bSaved.has_value());
    EXPECT_FALSE(*bSaved);
    const FSaveVerdict Verdict = JudgeSaves(Writer, Game, History);
    EXPECT_EQ(Verdict.Outcome, ESaveOutcome::Old) << Verdict.Detail;
    EXPECT_TRUE(LeftoversIn(Writer, Game).empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, SavesThatCannotBeWritten, testing::ValuesIn(AllSaveWriters), FWriterTestName());
