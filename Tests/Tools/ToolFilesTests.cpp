/*
 * Checks the file helpers used by the tools: whole-file reading and writing, ASCII lower-casing
 * and extension lookup, strict UTF-8 checks and conversion to paths, and the turning of archive
 * entry names into relative paths. The last group has three parts. One checks the ordinary names
 * that must be kept. One checks the names that must be refused with a message starting with the
 * entry. One checks that accepted names, joined to a folder and normalised, never climb out of it.
 */
#include "Tools/ToolFiles.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ToolFiles, WritesAndReadsWholeFiles)
{
    Fixture::FTempFolder Folder;
    // The length constructor keeps the embedded NUL. The NUL, CR LF and 0xFF bytes would show
    // truncation or newline translation in the round trip.
    const std::string Bytes("a\0\r\n\xFF", 5);
    ASSERT_TRUE(WriteWholeFile(Folder / "bytes.bin", Bytes));
    const auto Read = ReadWholeFile(Folder / "bytes.bin");
    ASSERT_TRUE(Read);
    EXPECT_EQ(std::string(Read->begin(), Read->end()), Bytes);

    // Writing an empty span over the existing file must leave it empty, so the write replaces the
    // old content.
    ASSERT_TRUE(WriteWholeFile(Folder / "bytes.bin", std::span<const uint8_t>()));
    const auto Empty = ReadWholeFile(Folder / "bytes.bin");
    ASSERT_TRUE(Empty) << "an empty file is read as empty, not as a failure";
    EXPECT_TRUE(Empty->empty());
}

TEST(ToolFiles, ReportsFilesThatCannotBeReadOrWritten)
{
    Fixture::FTempFolder Folder;
    EXPECT_FALSE(ReadWholeFile(Folder / "missing.txt"));
    EXPECT_FALSE(ReadWholeFile(Folder.Path())) << "a folder is not a file";
    // The parent folder does not exist, and the write must fail.
    EXPECT_FALSE(WriteWholeFile(Folder / "no-such-folder" / "x.txt", "x"));
    EXPECT_FALSE(WriteWholeFile(Folder.Path(), "x"));
}

TEST(ToolFiles, LowerCasesAsciiOnly)
{
    // Only A to Z change; bytes above 0x7F pass through untouched.
    EXPECT_EQ(ToLowerCopyTools("QZCONF.TXT \xC0\xC9z"), "qzconf.txt \xC0\xC9z");
}

TEST(ToolFiles, FindsTheLowerCasedExtension)
{
    // The extension is everything after the last dot, even across backslashes. A trailing dot
    // gives an empty extension, and a leading dot still counts, so ".Hidden" gives "hidden".
    const std::pair<std::string, std::string> Cases[] = {
        {"QZCONF.TXT", "txt"}, {"common\\data\\menu\\v-menu.gaf", "gaf"}, {"README", ""},
        {"name.", ""},         {"common.d\\data\\file", "d\\data\\file"}, {".Hidden", "hidden"},
    };
    for (const auto& [Name, Extension] : Cases)
    {
        EXPECT_EQ(LowerExtension(Name), Extension) << Name;
    }
}

TEST(ToolFiles, Utf8ToPathRefusesInvalidText)
{
    // Valid text comes back byte for byte in the path's string.
    EXPECT_EQ(Utf8ToPath("Caf\xC3\xA9/x.txt").string(), "Caf\xC3\xA9/x.txt");
    EXPECT_THROW(Utf8ToPath("bad\xC3"), std::invalid_argument);
    EXPECT_THROW(Utf8ToPath("\xC0\xAF"), std::invalid_argument) << "overlong slash";
    EXPECT_THROW(Utf8ToPath("\xED\xA0\x80"), std::invalid_argument) << "surrogate";
}

TEST(ToolFiles, ChecksUtf8Strictly)
{
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // The highest code point must be accepted. The next case is one past it.
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")) << "past U+10FFFF";
    EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF")) << "overlong";
    EXPECT_FALSE(IsValidUtf8("\xBF"));
    EXPECT_FALSE(IsValidUtf8("\xF0\x9F\x98"));
}

TEST(ToolFiles, SafeRelativePathKeepsOrdinaryNames)
{
    // Backslashes become slashes and repeated separators collapse. Dots inside a component and a
    // trailing dot are kept.
    const std::pair<std::string, std::string> Cases[] = {
        {"cave\\t2c1.3dx", "cave/t2c1.3dx"},
        {"common/data/menu/v-menu.gaf", "common/data/menu/v-menu.gaf"},
        {"QZCONF.TXT", "QZCONF.TXT"},
        {"a\\\\b//c", "a/b/c"},
        {"a..b\\c.", "a..b/c."},
        {"Caf\xC3\xA9\\x", "Caf\xC3\xA9/x"},
    };
    for (const auto& [Name, Expected] : Cases)
    {
        const auto Path = EntryNameToSafeRelativePath(Name);
        ASSERT_TRUE(Path) << Name << ": " << Path.error();
        EXPECT_EQ(Path->generic_string(), Expected);
        EXPECT_TRUE(Path->is_relative());
    }
}

TEST(ToolFiles, SafeRelativePathRefusesNamesThatLeaveTheFolder)
{
    // Refused: parent and current-folder components, components of dots and spaces, absolute,
    // rooted, UNC and drive paths, any colon, empty and separator-only names, control bytes, and
    // invalid or overlong UTF-8.
    const std::string Hostile[] = {
        "..\\..\\x",
        "../x",
        "a\\..\\..\\b",
        "a/../b",
        "..",
        "a\\...\\b",
        "a\\. .\\b",
        ".\\x",
        "/etc/x",
        "\\x",
        "\\\\server\\share\\x",
        "C:\\x",
        "C:x",
        "x:stream",
        "",
        "\\",
        "//",
        std::string("a\0b", 3),
        "a\nb",
        "bad\xC3",
        "\xC0\xAE\xC0\xAE/x",
    };
    for (const auto& Name : Hostile)
    {
        const auto Path = EntryNameToSafeRelativePath(Name);
        // The streamed message is only built when the assertion fails, and that only happens when
        // Path holds a value.
        ASSERT_FALSE(Path) << testing::PrintToString(Name) << " gave " << Path->string();
        EXPECT_TRUE(Path.error().starts_with(Name)) << "the message names the entry";
    }
}

TEST(ToolFiles, SafeRelativePathStaysInsideTheFolder)
{
    // Whatever it accepts, joined to a folder and normalised, stays below it.
    Fixture::FTempFolder Folder;
    const std::string Names[] = {"a/b/c", "x\\y", "a..\\b", "...a/b", "a/.b"};
    for (const auto& Name : Names)
    {
        const auto Path = EntryNameToSafeRelativePath(Name);
        ASSERT_TRUE(Path) << Name;
        // Normalising folds any ".." against the folder. The relative form must then start with a
        // real component, not "..".
        const auto Joined = (Folder.Path() / *Path).lexically_normal();
        const auto Relative = Joined.lexically_relative(Folder.Path());
        EXPECT_FALSE(Relative.empty());
        EXPECT_NE(*Relative.begin(), "..") << Name;
    }
}
