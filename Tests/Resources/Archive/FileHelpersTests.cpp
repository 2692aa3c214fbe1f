/*
 * Tests the file-saving helpers and AttachParentConsole. WriteFileKeepingBackup writes new content
 * while keeping the previous file as a ".bak" of one generation. The backup shares the old file's
 * inode. WriteFileReplacing replaces a file without leaving a backup, even with several threads
 * writing at once. Both must refuse a directory target and fail without touching the old files or
 * leaving temporary files. The failure cases use POSIX file-size limits, permissions and dropped
 * privileges, and FileNamesIn confirms that the folder holds exactly the expected names
 * afterwards.
 */
#include "Resources/Archive/FileHelpers.h"
#include "Support/FailingWrites.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using Fixture::Bytes;
using Fixture::FTempFolder;
using Fixture::ReadWholeFile;
using testing::UnorderedElementsAre;

namespace
{
// Lists the plain names of a folder's immediate entries without recursing into subfolders. Any
// leftover temporary file or backup shows up here.
std::vector<std::string> FileNamesIn(const std::filesystem::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        Names.push_back(Entry.path().filename().string());
    }
    return Names;
}
} // namespace

TEST(WriteFileKeepingBackup, CreatesANewFileWithoutBackup)
{
    FTempFolder Folder;
    EXPECT_TRUE(WriteFileKeepingBackup(Folder / "qzconf.txt", Bytes("first")));
    EXPECT_EQ(ReadWholeFile(Folder / "qzconf.txt"), Bytes("first"));
    // A first write has no previous file, so no backup appears.
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("qzconf.txt"));
}

TEST(WriteFileKeepingBackup, KeepsOneGenerationOfBackup)
{
    FTempFolder Folder;
    const auto Path = Folder / "scores.sco";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("first")));
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("second")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("second"));
    EXPECT_EQ(ReadWholeFile(Folder / "scores.sco.bak"), Bytes("first"));

    // Empty content is valid. The backup moves on to "second", and "first" is gone, so only one
    // generation is kept.
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes(""));
    EXPECT_EQ(ReadWholeFile(Folder / "scores.sco.bak"), Bytes("second"));
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("scores.sco", "scores.sco.bak"));
}

TEST(WriteFileKeepingBackup, RefusesADirectoryAndBacksNothingUp)
{
    FTempFolder Folder;
    std::filesystem::create_directory(Folder / "session");
    // The existing directory must survive untouched, and no backup may be made of it.
    EXPECT_FALSE(WriteFileKeepingBackup(Folder / "session", Bytes("x")));
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "session"));
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("session"));
}

TEST(WriteFileKeepingBackup, FailsInAMissingFolderAndLeavesNothing)
{
    FTempFolder Folder;
    EXPECT_FALSE(WriteFileKeepingBackup(Folder / "missing" / "last.txt", Bytes("x")));
    EXPECT_THAT(FileNamesIn(Folder.Path()), testing::IsEmpty());
}

// A write that fails part-way (here: a file size limit, as a full disk would)
// must leave the last good copy untouched and no temporary file behind.
TEST(WriteFileKeepingBackup, AFailedWriteKeepsTheLastGoodCopy)
{
    FTempFolder Folder;
    const auto Path = Folder / "last.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("good")));

    // A file-size limit of 8 bytes makes writing 4096 bytes fail part-way. Ignoring SIGXFSZ means
    // the write returns an error instead of the signal ending the test process. The limit and the
    // handler are restored before any check, so a failing expectation cannot leave them in place.
    rlimit Saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    Small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool bSaved = WriteFileKeepingBackup(Path, std::vector<uint8_t>(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, SavedHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("good"));
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("last.txt"));
}

TEST(WriteFileKeepingBackup, ReplacesAnOldBackupThatIsADirectoryOnlyIfItCan)
{
    FTempFolder Folder;
    const auto Path = Folder / "qz.sco";
    // The backup name is taken by a non-empty directory, so no backup can be made there.
    std::filesystem::create_directories(Folder / "qz.sco.bak" / "inner");
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("one")));
    // The backup cannot be made; the new content is still saved.
    EXPECT_TRUE(WriteFileKeepingBackup(Path, Bytes("two")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("two"));
}

// The backup is the old file itself under a second name: the live name is
// never renamed away, so no moment exists in which it is missing.
TEST(WriteFileKeepingBackup, TheBackupIsTheOldFileUnderASecondName)
{
    FTempFolder Folder;
    const auto Path = Folder / "qzconf.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("old")));
    struct stat Old
    {
    };
    ASSERT_EQ(::stat(Path.c_str(), &Old), 0);
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("new")));
    struct stat Backup
    {
    };
    ASSERT_EQ(::stat((Folder / "qzconf.txt.bak").c_str(), &Backup), 0);
    // The backup has the old file's inode, so it is the same file linked under a second name, not
    // a copy.
    EXPECT_EQ(Backup.st_ino, Old.st_ino);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("new"));
    EXPECT_EQ(ReadWholeFile(Folder / "qzconf.txt.bak"), Bytes("old"));
}

TEST(WriteFileReplacing, ReplacesWithoutLeavingABackup)
{
    FTempFolder Folder;
    const auto Path = Folder / "qz.sco";
    ASSERT_TRUE(WriteFileReplacing(Path, Bytes("one")));
    ASSERT_TRUE(WriteFileReplacing(Path, Bytes("two")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("two"));
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("qz.sco"));
    // A directory target is refused here as well.
    EXPECT_FALSE(WriteFileReplacing(Folder.Path(), Bytes("x")));
}

// A folder the writer may not write to refuses the temporary file: the old
// file and its backup stay as they were.
TEST(WriteFileReplacing, WritersOnSeveralThreadsNeverShareATemporaryFile)
{
    FTempFolder Folder;
    const std::filesystem::path Target = Folder / "qz.sco";
    constexpr int Writers = 8;
    std::vector<std::vector<uint8_t>> Contents;
    for (int Writer = 0; Writer < Writers; ++Writer)
    {
        Contents.push_back(std::vector<uint8_t>(4096, static_cast<uint8_t>('a' + Writer)));
    }
    // Each thread writes only its own slot of the success counter, so the threads never touch the
    // same element.
    std::vector<int> Succeeded(Writers, 0);
    {
        // The threads join when this inner scope ends, so every write has finished before the
        // expectations run.
        std::vector<std::jthread> Threads;
        for (int Writer = 0; Writer < Writers; ++Writer)
        {
            Threads.emplace_back(
                [&, Writer]
                {
                    for (int Round = 0; Round < 20; ++Round)
                    {
                        // All eight threads target the same file, 20 rounds each. Any shared
                        // temporary name between concurrent writers would show up as a failure or
                        // mixed content.
                        Succeeded[Writer] += WriteFileReplacing(Target, Contents[Writer]) ? 1 : 0;
                    }
                });
        }
    }
    // Every one of the 160 writes must report success.
    EXPECT_THAT(Succeeded, testing::Each(20));
    // Whole contents of one writer, never a mix of two.
    EXPECT_THAT(Contents, testing::Contains(ReadWholeFile(Target)));
    EXPECT_THAT(FileNamesIn(Folder.Path()), UnorderedElementsAre("qz.sco"));
}

TEST(WriteFileKeepingBackup, AReadOnlyFolderKeepsTheOldFiles)
{
    FTempFolder Folder;
    const auto Inner = Folder / "game";
    std::filesystem::create_directory(Inner);
    const auto Path = Inner / "qzconf.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("first")));
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("second")));
    ::chmod(Folder.Path().c_str(), 0755);
    ::chmod(Inner.c_str(), 0555);
    ::chmod(Path.c_str(), 0644);

    // Mode 0555 lets no new file be created inside Inner. The write runs without privileges
    // because a privileged process would ignore those permission bits. The permissions are
    // restored right after it runs, before any assertion can return early.
    const auto bWritten = Fixture::RunWithoutPrivileges([&] { return WriteFileKeepingBackup(Path, Bytes("third")); });
    ::chmod(Inner.c_str(), 0755);

    ASSERT_TRUE(bWritten.has_value());
    EXPECT_FALSE(*bWritten);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("second"));
    EXPECT_EQ(ReadWholeFile(Inner / "qzconf.txt.bak"), Bytes("first"));
    EXPECT_THAT(FileNamesIn(Inner), UnorderedElementsAre("qzconf.txt", "qzconf.txt.bak"));
}

TEST(AttachParentConsole, LeavesRedirectedOutputWhereItGoes)
{
    testing::internal::CaptureStdout();
    // Output redirected into gtest's capture must stay there after attaching, and the printf below
    // must still land in it.
    AttachParentConsole();
    std::printf("still captured\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still captured\n");
}
