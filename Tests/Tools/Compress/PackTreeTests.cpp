// Packing an extracted tree of the synthetic game folder back into archives:
// unedited it gives the same archive files, edits reach their entries, and
// the manifest is treated as the outside input it is.
#include "Compress/ExtractedDemo.h"
#include "Tools/Compress/PackTree.h"
#include "Tools/Extract/ExtractCommand.h"
#include "Tools/JsonTreeWriter.h"
#include "Tools/ToolFiles.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

namespace
{
using namespace PackTests;

// An extracted tree with no edits must pack into archives identical byte for byte to the
// originals. The run must report 0 rebuilt, and no qz-data.rsc.packing file may be left behind
// afterwards.
TEST(PackTree, AnUneditedTreePacksToTheSameArchiveFiles)
{
    const FExtractedDemo Demo;
    const FPackRun Run = Demo.Pack();
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_NE(Run.Output.find(" unchanged, 0 rebuilt, 0 failed\n"), std::string::npos) << Run.Output;
    for (const char* Archive : {"qz-data.rsc", "qz-slide.rsc"})
    {
        const auto A = ReadWholeFile(Demo.Packed() / Archive).value_or(std::vector<uint8_t>());
        const auto B = ReadWholeFile(DemoGameFolder() / Archive).value_or(std::vector<uint8_t>());
        // The four-iterator mismatch stops at the shorter end, so Mismatch.first - A.begin() is
        // the first differing byte, or A.size() when A is a prefix of B.
        const auto Mismatch = std::mismatch(A.begin(), A.end(), B.begin(), B.end());
        EXPECT_TRUE(A == B) << Archive << " differs from byte " << (Mismatch.first - A.begin()) << " of " << A.size()
                            << " and " << B.size();
    }
    EXPECT_FALSE(fs::exists(Demo.Packed() / "qz-data.rsc.packing"));
}

// Settings text is turned back into the archive's code page when packed. A two-byte UTF-8
// character outside windows-1252 fails the run, while UTF-8 C3 A9 packs as the single byte E9.
TEST(PackTree, EditedFilesAreRebuiltAndOnlyThey)
{
    const FExtractedDemo Demo;
    const fs::path Settings = Demo.TreeFile("qzconf.txt");
    const fs::path Recording = Demo.TreeFile("cave\\demo.3dr");
    ASSERT_FALSE(Settings.empty());
    ASSERT_FALSE(Recording.empty());
    const std::string Original = AsText(*ReadWholeFile(Settings));
    ASSERT_TRUE(WriteWholeFile(Settings, Original + "Edited = \xD0\x96\r\n")); // not in windows-1252
    ASSERT_TRUE(WriteWholeFile(Recording, ReadWholeFile(Recording).value()));  // touched, same bytes

    FPackRun Run = Demo.Pack();
    // One failed entry keeps its whole archive from being written: status 1 and no qz-data.rsc at
    // all.
    EXPECT_EQ(Run.Status, 1);
    EXPECT_NE(Run.Output.find("FAIL QZCONF.TXT: " + fs::path(Settings).string() + " cannot be converted back"),
              std::string::npos)
        << Run.Output;
    EXPECT_FALSE(fs::exists(Demo.Packed() / "qz-data.rsc"));

    // On this second pack only the settings text counts as rebuilt. The recording was rewritten
    // with its own bytes, so a newer file time alone does not trigger a rebuild.
    ASSERT_TRUE(WriteWholeFile(Settings, Original + "Edited = \xC3\xA9\r\n"));
    Run = Demo.Pack();
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_NE(Run.Output.find("Rebuilt QZCONF.TXT\n"), std::string::npos) << Run.Output;
    EXPECT_NE(Run.Output.find(" unchanged, 1 rebuilt, 0 failed\n"), std::string::npos) << Run.Output;
    const auto Packed = PackedEntry(Demo.Packed() / "qz-data.rsc", "qzconf.txt");
    ASSERT_TRUE(Packed);
    EXPECT_EQ(AsText(*Packed), Original + "Edited = \xE9\r\n");
}

// A recording whose JSON holds a single record is refused. The line names the entry both as the
// failed entry and inside the message, and no data archive is written.
TEST(PackTree, ARecordingTooShortForTheGameIsRefused)
{
    const FExtractedDemo Demo;
    const fs::path Recording = Demo.TreeFile("cave\\demo.3dr");
    ASSERT_TRUE(WriteWholeFile(Recording, std::string(R"({"Records":[{"Time":1,"Input":2}]})")));
    const FPackRun Run = Demo.Pack();
    EXPECT_EQ(Run.Status, 1);
    EXPECT_NE(Run.Output.find("FAIL cave\\demo.3dr: cave\\demo.3dr missing or truncated\n"), std::string::npos)
        << Run.Output;
    EXPECT_FALSE(fs::exists(Demo.Packed() / "qz-data.rsc"));
}

// Pack(true) rebuilds every entry from its tree file. It prints no per-entry Rebuilt lines, yet
// its summary must not read 0 rebuilt.
TEST(PackTree, RebuildingAllRebuildsEveryKindSilently)
{
    const FExtractedDemo Demo;
    const FPackRun Run = Demo.Pack(true);
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_EQ(Run.Output.find("Rebuilt "), std::string::npos);
    EXPECT_EQ(Run.Output.find(" 0 rebuilt"), std::string::npos) << Run.Output;
    for (const char* Name : {"qzconf.txt", "common\\difficulty.3dc", "cave\\demo.3dr"})
    {
        FResourceArchive Source;
        ASSERT_TRUE(Source.Open(DemoGameFolder() / "qz-data.rsc"));
        const auto Packed = PackedEntry(Demo.Packed() / "qz-data.rsc", Name);
        ASSERT_TRUE(Packed) << Name;
        // The class file is only required to be non-empty. The text and the recording must come
        // back as the exact source bytes.
        if (std::string_view(Name).ends_with(".3dc"))
        {
            EXPECT_FALSE(Packed->empty());
        }
        else
        {
            EXPECT_EQ(*Packed, Source.Read(Name)) << Name;
        }
    }
}

// A long file is hashed piece by piece: an edit in any piece, or a byte more
// or less at its end, must still be found, and nothing else rebuilt.
TEST(PackTree, AnEditAnywhereInALongFileIsFound)
{
    const FExtractedDemo Demo;
    const char* const Name = "common\\data\\sound\\darken.wav";
    const fs::path Sound = Demo.TreeFile(Name);
    const std::vector<uint8_t> Original = ReadWholeFile(Sound).value_or(std::vector<uint8_t>());
    // The sound must exceed 200000 bytes so that offset 65536 and beyond exist. The flips hit the
    // adjacent pairs 32767/32768 and 65535/65536 as well as both ends.
    ASSERT_GT(Original.size(), 200000u);
    struct FEdit
    {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Apply;
    };
    // XOR with 0x20 always changes the byte while keeping the file length. The last three edits
    // cover the final byte and a length one larger or one smaller.
    const auto Flip = [](size_t At) { return [At](std::vector<uint8_t>& Bytes) { Bytes[At] ^= 0x20; }; };
    const std::vector<FEdit> Edits = {
        {"first byte", Flip(0)},
        {"byte 32767", Flip(32767)},
        {"byte 32768", Flip(32768)},
        {"byte 65535", Flip(65535)},
        {"byte 65536", Flip(65536)},
        {"last byte", [](std::vector<uint8_t>& Bytes) { Bytes.back() ^= 0x20; }},
        {"one byte more", [](std::vector<uint8_t>& Bytes) { Bytes.push_back(0); }},
        {"one byte less", [](std::vector<uint8_t>& Bytes) { Bytes.pop_back(); }},
    };
    for (const FEdit& Edit : Edits)
    {
        // Each round starts from a fresh copy of Original, so exactly one edit is present per
        // pack. The packed entry must then equal the edited bytes, including an appended zero or a
        // dropped last byte.
        std::vector<uint8_t> Edited = Original;
        Edit.Apply(Edited);
        ASSERT_TRUE(WriteWholeFile(Sound, Edited));
        const FPackRun Run = Demo.Pack();
        EXPECT_EQ(Run.Status, 0) << Edit.What << "\n" << Run.Output;
        EXPECT_NE(Run.Output.find(" unchanged, 1 rebuilt, 0 failed\n"), std::string::npos) << Edit.What;
        EXPECT_EQ(PackedEntry(Demo.Packed() / "qz-data.rsc", Name), Edited) << Edit.What;
    }
}

// Every entry rebuilt, as from a fully edited tree: the threads finish in any
// order, yet the archives and the report match those of a single thread.
TEST(PackTree, RebuildingAllOnSeveralThreadsMatchesOneThread)
{
    const FExtractedDemo Demo;
    // The same tree is packed twice with every entry forced to rebuild, into separate folders, on
    // 1 and on 4 threads.
    const FPackRun Single = Demo.PackInto(Demo.Folder / "One", true, 1);
    const FPackRun Several = Demo.PackInto(Demo.Folder / "Several", true, 4);
    ASSERT_EQ(Single.Status, 0) << Single.Output;
    ASSERT_EQ(Several.Status, 0) << Several.Output;
    EXPECT_EQ(Single.Output.find(" 0 rebuilt"), std::string::npos) << Single.Output;
    for (const char* Archive : {"qz-data.rsc", "qz-slide.rsc"})
    {
        const auto One = ReadWholeFile(Demo.Folder / "One" / Archive);
        const auto Many = ReadWholeFile(Demo.Folder / "Several" / Archive);
        ASSERT_TRUE(One && Many) << Archive;
        EXPECT_FALSE(One->empty()) << Archive;
        EXPECT_TRUE(*One == *Many) << Archive << " differs between one thread and several";
    }
    // Both reports contain their own output folder, which differs between runs. Every occurrence
    // is erased before the texts are compared.
    const auto WithoutFolder = [](std::string Text, const fs::path& Folder)
    {
        const std::string Path = PathToUtf8(Folder);
        // The search restarts from the beginning after each erase, so an occurrence formed by
        // joining the text around an erased one is removed too.
        for (size_t At = Text.find(Path); At != std::string::npos; At = Text.find(Path))
        {
            Text.erase(At, Path.size());
        }
        return Text;
    };
    EXPECT_EQ(WithoutFolder(Single.Output, Demo.Folder / "One"),
              WithoutFolder(Several.Output, Demo.Folder / "Several"));
}

// Each case spoils the manifest; packing must fail that entry or archive and
// write nothing anywhere.
TEST(PackTree, AHostileOrStaleManifestWritesNothing)
{
    struct FCase
    {
        const char* What;
        std::function<void(const FExtractedDemo&, FJsonValue&)> Spoil;
        const char* Message;
    };
    // Replaces the first member's string in qzconf.txt's manifest record, which the messages show
    // is the file's path inside the tree.
    const auto SetPath = [](const char* Path)
    {
        return [Path](const FExtractedDemo& Demo, FJsonValue& Manifest)
        { Demo.FileOf(Manifest, "qzconf.txt")->Members[0].second.String = Path; };
    };
    const std::vector<FCase> Cases = {
        {"absolute path", SetPath("/etc/hostname"), "does not lie inside the tree"},
        {"climbing path", SetPath("../Packed/x.txt"), "does not lie inside the tree"},
        {"climbing inside", SetPath("Text/../../x.txt"), "does not lie inside the tree"},
        {"drive path", SetPath("C:\\x.txt"), "does not lie inside the tree"},
        {"missing file", SetPath("Text/Gone.txt"), "Gone.txt is missing or cannot be read"},
        {"folder for a file", SetPath("Text"), "Text is not a regular file"},
        {"archive file leaving the folder",
         [](const FExtractedDemo&, FJsonValue& Manifest)
         { Manifest.Members[1].second.Items[0].Members[0].second.String = "../Escaped.rsc"; },
         "FAIL cannot write ../Escaped.rsc: not a plain file name"},
    };
    for (const FCase& Case : Cases)
    {
        const FExtractedDemo Demo;
        FJsonValue Manifest = Demo.Manifest();
        Case.Spoil(Demo, Manifest);
        Demo.WriteManifest(Manifest);
        // An archive file holding the four bytes "kept" is put where output goes. Every failure
        // must leave it byte for byte as it was.
        fs::create_directories(Demo.Packed());
        ASSERT_TRUE(WriteWholeFile(Demo.Packed() / "qz-data.rsc", std::string("kept")));
        const FPackRun Run = Demo.Pack();
        EXPECT_EQ(Run.Status, 1) << Case.What;
        EXPECT_NE(Run.Output.find(Case.Message), std::string::npos) << Case.What << "\n" << Run.Output;
        EXPECT_EQ(ReadWholeFile(Demo.Packed() / "qz-data.rsc"), std::vector<uint8_t>({'k', 'e', 'p', 't'}))
            << Case.What;
        // Escaped.rsc is looked for in Demo.Folder, so the escaping archive name must not have
        // been honoured there either.
        EXPECT_FALSE(fs::exists(Demo.Folder / "Escaped.rsc")) << Case.What;
    }
}

// A tree reaches outside itself through no link, and reads nothing but
// regular files: a device or a pipe would never end or never start.
TEST(PackTree, LinksAndFilesThatAreNotRegularAreRefused)
{
    struct FCase
    {
        const char* What;
        std::function<fs::path(const fs::path& File)> Replace;
        const char* Message;
    };
    // Deletes the file and puts a symbolic link to an absolute target in its place.
    const auto LinkTo = [](const char* Target)
    {
        return [Target](const fs::path& File)
        {
            fs::remove(File);
            fs::create_symlink(Target, File);
            return File;
        };
    };
    // Links are refused whatever they point at: a system file, an endless device, a copy inside
    // the tree, or a linked folder. A named pipe is refused as not regular, since reading one with
    // no writer would block.
    const std::vector<FCase> Cases = {
        {"link to a system file", LinkTo("/etc/hostname"), " is a symbolic link; the tree must hold its files itself"},
        {"link to an endless device", LinkTo("/dev/zero"), " is a symbolic link; the tree must hold its files itself"},
        {"link to a file of the tree",
         [](const fs::path& File)
         {
             const fs::path Copy = File.parent_path() / "copy";
             fs::copy_file(File, Copy);
             fs::remove(File);
             fs::create_symlink(Copy, File);
             return File;
         },
         " is a symbolic link; the tree must hold its files itself"},
        {"folder that is a link",
         [](const fs::path& File)
         {
             const fs::path Folder = File.parent_path();
             const fs::path Moved = Folder.parent_path() / "Moved";
             fs::rename(Folder, Moved);
             // The folder is moved aside and a directory link put in its place. Every file below
             // still exists, but is reached through the link, so the message must name the folder.
             fs::create_directory_symlink(Moved, Folder);
             return Folder;
         },
         " is a symbolic link; the tree must hold its files itself"},
        {"pipe",
         [](const fs::path& File)
         {
             fs::remove(File);
             // mkfifo with mode 0600 makes a named pipe at the file's path. EXPECT is used because
             // ASSERT cannot be used in a lambda that returns a path.
             EXPECT_EQ(::mkfifo(File.c_str(), 0600), 0);
             return File;
         },
         " is not a regular file"},
    };
    for (const FCase& Case : Cases)
    {
        const FExtractedDemo Demo;
        // Replace returns the path the error must begin with: the file itself, or its folder for
        // the folder case.
        const fs::path Named = Case.Replace(Demo.TreeFile("qzconf.txt"));
        fs::create_directories(Demo.Packed());
        ASSERT_TRUE(WriteWholeFile(Demo.Packed() / "qz-data.rsc", std::string("kept")));
        const FPackRun Run = Demo.Pack();
        EXPECT_EQ(Run.Status, 1) << Case.What;
        EXPECT_NE(Run.Output.find(PathToUtf8(Named) + Case.Message), std::string::npos) << Case.What << "\n"
                                                                                        << Run.Output;
        EXPECT_EQ(ReadWholeFile(Demo.Packed() / "qz-data.rsc"), std::vector<uint8_t>({'k', 'e', 'p', 't'}))
            << Case.What;
    }

    // The manifest itself is checked before it is read. Linked to /dev/zero, it is refused as a
    // link rather than read forever, and no Out folder is created.
    const Fixture::FTempFolder Folder;
    fs::create_symlink("/dev/zero", Folder / "Manifest.json");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PackTree(Folder.Path(), Folder / "Out", false), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              PathToUtf8(Folder / "Manifest.json") + " is a symbolic link; the tree must hold its files itself\n");
    EXPECT_FALSE(fs::exists(Folder / "Out"));
}

// JSON takes nan and infinity as numbers, but no tool file may hold one: each
// fails its entry with the file and the field, and nothing is written.
TEST(PackTree, NumbersThatAreNotFiniteAreRefusedByFileAndField)
{
    struct FCase
    {
        const char* File;
        const char* From;
        const char* To;
        const char* Field;
    };
    // Each case swaps one literal for a non-finite spelling the JSON reader accepts: NaN, nan,
    // Infinity, -inf or -Infinity. Field gives the zero-based path of that value, so
    // layers[1].objects[0].x is the second layer's first object.
    const FCase Cases[] = {
        {"Cave/Object/Rock/Rock/Rock.json", "\"Duration\": 4", "\"Duration\": NaN", "Animations[0].Frames[0].Duration"},
        {"Cave/Levels/Demo/Recording.json", "\"X\": 160,", "\"X\": nan,", "Records[0].X"},
        {"Common/Classes/Objects.json", "\"Value\": \"bullet-ground-impact\"", "\"Value\": Infinity",
         "Children[0].Fields[0].Value"},
        {"Cave/Levels/T1C1/T1C1.tmj", "\"x\": 160,", "\"x\": -inf,", "layers[1].objects[0].x"},
        {"Cave/Levels/T1C1/Terrain.json", "\"Width\": 21,", "\"Width\": -Infinity,", "Width"},
    };
    for (const FCase& Case : Cases)
    {
        const FExtractedDemo Demo;
        const fs::path File = Demo.Tree() / Case.File;
        std::string Text = AsText(ReadWholeFile(File).value_or(std::vector<uint8_t>()));
        // Only the first occurrence of From is replaced, so Field names where that first match
        // sits.
        const size_t At = Text.find(Case.From);
        ASSERT_NE(At, std::string::npos) << Case.File;
        Text.replace(At, std::string_view(Case.From).size(), Case.To);
        ASSERT_TRUE(WriteWholeFile(File, Text));
        fs::create_directories(Demo.Packed());
        ASSERT_TRUE(WriteWholeFile(Demo.Packed() / "qz-data.rsc", std::string("kept")));
        const FPackRun Run = Demo.Pack();
        EXPECT_EQ(Run.Status, 1) << Case.File;
        // The message starts with the tree file's full path, then the field path, and ends with a
        // newline.
        const std::string Message = PathToUtf8(File) + ": " + Case.Field + " must be a finite number\n";
        EXPECT_NE(Run.Output.find(Message), std::string::npos) << Message << Run.Output;
        EXPECT_EQ(ReadWholeFile(Demo.Packed() / "qz-data.rsc"), std::vector<uint8_t>({'k', 'e', 'p', 't'}))
            << Case.File;
    }
}

TEST(PackTree, ATreeWithoutAReadableManifestIsRefused)
{
    const Fixture::FTempFolder Folder;
    // The first round runs before any Manifest.json exists. The next two write a truncated
    // document and then two bytes that are not JSON. All three must give the same refusal pointing
    // at --extract.
    for (const std::string Manifest : {"", "{\"Archives\":[", "\xFF\xFE"})
    {
        if (!Manifest.empty())
        {
            ASSERT_TRUE(WriteWholeFile(Folder / "Manifest.json", Manifest));
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(PackTree(Folder.Path(), Folder / "Out", false), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "No readable Manifest.json in " + Folder.Path().string() + "; run --extract first\n");
    }
}
} // namespace
