/*
 * Builds the game copies and helpers the verification tests share. FDamagedGame takes the
 * synthetic game's data entries and runs the damage on them. It then writes a new data archive
 * into its temporary folder, copies the slide archive and the intro unchanged, and opens the new
 * archive. EntryNamed and ReplaceInEntry edit the entry list before it is written, and
 * CaptureOutput wraps googletest's capture of standard output.
 */
#include "VerifyFixtures.h"

#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VerifyTest
{
FDamagedGame::FDamagedGame(const FEntryDamage& Damage)
{
    std::vector<FArchiveFile> Entries = DemoGame::DataEntries();
    // The damage runs on the in-memory entries, so it must happen before the archive is written.
    Damage(Entries);
    EXPECT_TRUE(WriteResourceArchive(Temp / DemoGame::DataArchiveFile, Entries));
    for (const std::string_view File : {DemoGame::SlideArchiveFile, DemoGame::IntroFile})
    {
        std::filesystem::copy_file(DemoGameFolder() / File, Temp / File);
    }
    EXPECT_TRUE(Data.Open(Temp / DemoGame::DataArchiveFile));
}

FResourceArchive OpenDemoArchive()
{
    FResourceArchive Archive;
    EXPECT_TRUE(Archive.Open(DemoGameFolder() / DemoGame::DataArchiveFile));
    return Archive;
}

FArchiveFile& EntryNamed(std::vector<FArchiveFile>& Entries, std::string_view Name)
{
    const auto Found =
        std::find_if(Entries.begin(), Entries.end(), [&](const FArchiveFile& File) { return File.Name == Name; });
    if (Found == Entries.end())
    {
        ADD_FAILURE() << "no entry " << Name;
        // A static fallback lets a caller keep writing after the failure is recorded without
        // holding a dangling reference; it is shared by every failed lookup.
        static FArchiveFile Missing;
        return Missing;
    }
    return *Found;
}

void ReplaceInEntry(std::vector<FArchiveFile>& Entries, std::string_view Name, std::string_view From,
                    std::string_view To)
{
    FArchiveFile& File = EntryNamed(Entries, Name);
    std::string Text(File.Data.begin(), File.Data.end());
    const size_t At = Text.find(From);
    // ASSERT in a void function returns at once, leaving the entry untouched; only the first
    // occurrence of From is replaced.
    ASSERT_NE(At, std::string::npos) << From << " in " << Name;
    Text.replace(At, From.size(), To);
    File.Data.assign(Text.begin(), Text.end());
}

FCaptured CaptureOutput(const std::function<int()>& Call)
{
    // Only what the call prints between the start and the end of the capture ends up in Output.
    testing::internal::CaptureStdout();
    FCaptured Captured;
    Captured.Status = Call();
    Captured.Output = testing::internal::GetCapturedStdout();
    return Captured;
}
} // namespace VerifyTest
