/*
 * Tests FindFileIgnoringCase, which looks up one name directly inside a folder, comparing ASCII
 * letters regardless of case, and returns the folder joined with the entry's name as stored on
 * disk. FTempFolder gives each test its own folder.
 */
#include "Platform/FileLookup.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

using Fixture::FTempFolder;

TEST(FindFileIgnoringCase, FindsAFileWhateverTheCaseOfItsAsciiLetters)
{
    FTempFolder Folder;
    Folder.WriteText("INTRO.AVI", "film");
    Folder.WriteText("Qz-Slide.rsc", "slides");
    const std::pair<const char*, const char*> Cases[] = {
        {"intro.avi", "INTRO.AVI"},       {"INTRO.AVI", "INTRO.AVI"},       {"Intro.Avi", "INTRO.AVI"},
        {"qz-slide.rsc", "Qz-Slide.rsc"}, {"QZ-SLIDE.RSC", "Qz-Slide.rsc"},
    };
    // Every spelling returns the name as stored, not the one asked for.
    for (const auto& [Asked, Found] : Cases)
    {
        const auto Path = FindFileIgnoringCase(Folder.Path(), Asked);
        ASSERT_TRUE(Path.has_value()) << Asked;
        EXPECT_EQ(*Path, Folder / Found);
    }
}

TEST(FindFileIgnoringCase, FoldsOnlyAsciiLetters)
{
    FTempFolder Folder;
    // Only ASCII letters fold: a differing non-ASCII byte gives no match, while the ASCII
    // extension still matches in either case.
    Folder.WriteText("\xC0.txt", "x");
    EXPECT_FALSE(FindFileIgnoringCase(Folder.Path(), "\xE0.txt"));
    EXPECT_TRUE(FindFileIgnoringCase(Folder.Path(), "\xC0.TXT"));
}

TEST(FindFileIgnoringCase, PrefersAnExactMatchThenTheFirstInOrder)
{
    FTempFolder Folder;
    Folder.WriteText("qzconf.txt", "exact");
    Folder.WriteText("QZCONF.TXT", "upper");
    Folder.WriteText("QzConf.txt", "mixed");
    EXPECT_EQ(FindFileIgnoringCase(Folder.Path(), "qzconf.txt"), Folder / "qzconf.txt");
    // With no exact match, QZCONF.TXT is returned over QzConf.txt; byte by byte 'Z' sorts before
    // 'z'.
    EXPECT_EQ(FindFileIgnoringCase(Folder.Path(), "qzCONF.txt"), Folder / "QZCONF.TXT");
}

// A folder or a link that leads nowhere is found like a file; opening it is
// what fails, and its caller says so.
TEST(FindFileIgnoringCase, FindsEntriesOfEveryKindButNoMissingNamesOrPaths)
{
    FTempFolder Folder;
    std::filesystem::create_directory(Folder / "Session");
    std::filesystem::create_symlink(Folder / "gone", Folder / "Qz.Sco");
    Folder.WriteText("QZCONF.TXT", "file");
    std::filesystem::create_symlink(Folder / "gone", Folder / "qzconf.txt");
    Folder.WriteText("sub/qz.sco", "x");
    // A folder and a dangling link are both returned, and the dangling exact match qzconf.txt is
    // preferred over the real file QZCONF.TXT.
    EXPECT_EQ(FindFileIgnoringCase(Folder.Path(), "session"), Folder / "Session");
    EXPECT_EQ(FindFileIgnoringCase(Folder.Path(), "qz.sco"), Folder / "Qz.Sco");
    EXPECT_EQ(FindFileIgnoringCase(Folder.Path(), "qzconf.txt"), Folder / "qzconf.txt");
    EXPECT_FALSE(FindFileIgnoringCase(Folder.Path(), "missing.txt"));
    // A name with a slash is not looked up in a subfolder, an empty name matches nothing, and a
    // missing folder yields no result.
    EXPECT_FALSE(FindFileIgnoringCase(Folder.Path(), "sub/qz.sco"));
    EXPECT_FALSE(FindFileIgnoringCase(Folder.Path(), ""));
    EXPECT_FALSE(FindFileIgnoringCase(Folder / "nowhere", "qz.sco"));
}
