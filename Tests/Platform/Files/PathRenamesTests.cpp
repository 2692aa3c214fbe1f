/*
 * Checks two ways of renaming. RenameToFreeName is run over pairings of source and target kinds
 * drawn from a parameter table, and RenameRefusingTakenName answers Done, Failed or Unsupported.
 * Make builds each named entry as the kind a case asks for, and the tests compare the folder's
 * entry names and the moved text before and after the call.
 */
#include "Platform/Files/PathRenames.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Fixture::FTempFolder;

namespace
{
enum class EKind
{
    Missing,
    File,
    EmptyFolder,
    FullFolder,
};

// Missing makes nothing. A file holds its own name as text, and a full folder holds one file,
// inner, which also holds the folder's name, so the moved content shows where it came from.
void Make(const FTempFolder& Folder, std::string_view Name, EKind Kind)
{
    switch (Kind)
    {
    case EKind::Missing:
        break;
    case EKind::File:
        Folder.WriteText(Name, Name);
        break;
    case EKind::EmptyFolder:
        std::filesystem::create_directory(Folder / Name);
        break;
    case EKind::FullFolder:
        Folder.WriteText(std::string(Name) + "/inner", Name);
        break;
    }
}

// One row of the table: the kind at from, the kind at to, and whether the rename must succeed.
struct FRenameCase
{
    EKind From;
    EKind To;
    bool bRenamed;
};

class RenamesWithoutFlags : public testing::TestWithParam<FRenameCase>
{
};
} // namespace

// Without the rename flags: a name in use is never taken, whatever stands
// there, and what was to be renamed stays as it was.
TEST_P(RenamesWithoutFlags, TakesOnlyAFreeName)
{
    const FRenameCase& Case = GetParam();
    FTempFolder Folder;
    Make(Folder, "from", Case.From);
    Make(Folder, "to", Case.To);
    // The names are taken before the call, so a refused rename can be shown to have left the
    // folder's entries unchanged.
    const auto Before = Fixture::EntryNames(Folder.Path());
    EXPECT_EQ(RenameToFreeName(Folder / "from", Folder / "to"), Case.bRenamed);
    if (!Case.bRenamed)
    {
        EXPECT_EQ(Fixture::EntryNames(Folder.Path()), Before);
        return;
    }
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::ElementsAre("to"));
    // A moved file is read at to itself, and a moved folder through its inner file; either must
    // still hold the text from.
    const auto Moved = Case.From == EKind::File ? Folder / "to" : Folder / "to" / "inner";
    EXPECT_EQ(Fixture::ReadWholeFile(Moved), Fixture::Bytes("from"));
}

// Only a missing target lets a rename go through. An empty folder at to still counts as taken,
// though a plain POSIX rename of a folder would replace it, and a missing source always fails.
INSTANTIATE_TEST_SUITE_P(Kinds, RenamesWithoutFlags,
                         testing::Values(FRenameCase{EKind::File, EKind::Missing, true},
                                         FRenameCase{EKind::FullFolder, EKind::Missing, true},
                                         FRenameCase{EKind::File, EKind::File, false},
                                         FRenameCase{EKind::File, EKind::EmptyFolder, false},
                                         FRenameCase{EKind::FullFolder, EKind::FullFolder, false},
                                         FRenameCase{EKind::FullFolder, EKind::EmptyFolder, false},
                                         FRenameCase{EKind::FullFolder, EKind::File, false},
                                         FRenameCase{EKind::Missing, EKind::Missing, false}));

TEST(RenameRefusingTakenName, RefusesANameInUseWhereTheSystemHasTheFlag)
{
    FTempFolder Folder;
    Folder.WriteText("from", "from");
    Folder.WriteText("to", "to");
    // Unsupported means the file system lacks the flagged rename, so the test skips instead of
    // failing. Otherwise the taken name must be refused with its content kept, and a free name
    // must be taken.
    const EFlaggedRename Taken = RenameRefusingTakenName(Folder / "from", Folder / "to");
    if (Taken == EFlaggedRename::Unsupported)
    {
        GTEST_SKIP() << "the temporary folder's file system has no such rename";
    }
    EXPECT_EQ(Taken, EFlaggedRename::Failed);
    EXPECT_EQ(Fixture::ReadWholeFile(Folder / "to"), Fixture::Bytes("to"));
    EXPECT_EQ(RenameRefusingTakenName(Folder / "from", Folder / "free"), EFlaggedRename::Done);
}
