/*
 * Runs the extract command end to end on archives built in memory and checks the output tree, the
 * console report and Manifest.json against each other. MixedArchive holds one entry of each kind,
 * including names that collide, a name with a byte above 127 and a class file that cannot be
 * parsed. Extract captures what the command prints together with its status. FindEntry and FilesOf
 * look up manifest entries by archive name, and TreeFiles reads the whole written tree for
 * comparison. Where the external programs are installed, each written PNG, WAV and JSON file is
 * also opened with them.
 */
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/CodePage.h"
#include "Tools/Demo/DemoJson.h"
#include "Tools/Extract/ExportArchive.h"
#include "Tools/Extract/ExtractCommand.h"
#include "Tools/Extract/OutputFiles.h"
#include "Tools/JsonValue.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include "Extract/ToolClients.h"
#include "Resources/Images/Tga.h"
#include "Support/ArchiveBuilder.h"
#include "Support/BitmapBuilders.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/LevelBuilder.h"
#include "Support/TempFolder.h"
#include "Support/TgaBuilder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Copies the bytes one for one into a string, with no conversion; the JSON parser and the text
// comparisons take strings.
std::string AsText(const std::vector<uint8_t>& Bytes)
{
    return std::string(Bytes.begin(), Bytes.end());
}

// Empty when the file cannot be read; otherwise whatever ParseJsonText gives back for its text.
std::optional<FJsonValue> ReadJson(const std::filesystem::path& Path)
{
    const auto Bytes = ReadWholeFile(Path);
    if (!Bytes)
    {
        return std::nullopt;
    }
    return ParseJsonText(AsText(*Bytes));
}

// A recording with a count of 2 followed by two 20-byte records that differ only in their first
// byte (0 and 10). The round trip through JSON in the first test must give back exactly these
// bytes.
std::vector<uint8_t> DemoBytes()
{
    std::vector<uint8_t> Bytes = {2, 0, 0, 0};
    for (int Record = 0; Record < 2; ++Record)
    {
        const uint8_t Step[20] = {
            static_cast<uint8_t>(10 * Record), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xC0, 0x42, 0, 0, 0x40, 0x42, 5, 0, 0, 0};
        Bytes.insert(Bytes.end(), Step, Step + 20);
    }
    return Bytes;
}

// A menu GAF whose first font has NameCount glyphs, the last with a picture.
std::vector<uint8_t> MenuGaf(uint32_t GlyphCount)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(6, 8, 0x7FFF));
    FGafFont Font;
    Font.LineHeight = 10;
    // Every glyph except the last stays default-constructed, so the glyph count is the only thing
    // that varies between the code page cases.
    Font.Glyphs.resize(GlyphCount);
    // Bitmap indices start at 1, so this points the last glyph at the one solid bitmap added
    // above.
    Font.Glyphs.back().Bitmap = 1;
    Gaf.AddItem(Fixture::BuildFontItem(std::vector<FGafFont>{Font}));
    return Gaf.Build();
}

// Two bitmaps, one 50-sample mono sound at 11025 Hz and one animation. Only the colour of the
// first bitmap changes from one call to the next, so two menu GAFs built from it differ in content
// and not only in name.
std::vector<uint8_t> SpriteGaf(uint16_t Colour)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(5, 4, Colour, -2, -2));
    Gaf.AddBitmap(Fixture::SolidBitmap(3, 3, 0x001F));
    Sound::FSample Sample;
    Sample.SampleRate = 11025;
    Sample.Channels = 1;
    Sample.Samples.assign(50, 0.25f);
    Gaf.AddSound(Sample);
    Gaf.AddAnimation(Fixture::SimpleAnimation("idle", {1, 1}, 2));
    return Gaf.Build();
}

// An archive with an entry of every kind, the naming cases among them.
Fixture::FArchiveBuilder MixedArchive()
{
    Fixture::FArchiveBuilder Archive;
    Fixture::FLevelBuilder Level("cave", "t1c1");
    Level.PlayerStart(96, 48);
    for (FArchiveFile& File : Level.Files())
    {
        Archive.Add(File.Name, std::move(File.Data));
    }
    // The byte above 127 must reach the tree as UTF-8 under the archive's code page; the first
    // test expects "\xC3\xA9", with the CRLF kept.
    Archive.Add("qzconf.txt", "# settings: caf\xE9\r\n");
    Archive.Add("pic.tga", Fixture::BuildTga(Fixture::MakeTestImage(5, 3)));
    // Both pictures have the stem "pic" and are both written as PNG, so the TGA, added first but
    // converted, ends up as Pic2.png.
    Archive.Add("pic.png", *EncodePng(Fixture::MakeTestImage(2, 2)));
    Archive.Add("common\\data\\menu\\v-menu.gaf", SpriteGaf(0x7C00));
    // "v-menu" and "vmenu" become VMenu and Vmenu, which only differ in case, so this entry's
    // folder and files are numbered Vmenu2.
    Archive.Add("common\\data\\menu\\vmenu.gaf", SpriteGaf(0x03E0));
    Archive.Add("cave\\demo.3dr", DemoBytes());
    Archive.Add("cave\\t1c1-en.txt", "Level one");
    Archive.Add("common\\data\\thing.bin", std::vector<uint8_t>{0, 1, 2, 255});
    Archive.Add("common\\readme", "no extension");
    // The name is stored as a windows-1252 byte; the manifest must list it converted to UTF-8.
    Archive.Add("common\\caf\xE9.txt", "name above 127");
    // Not valid block text, so this entry fails, which makes the whole run return 1.
    Archive.Add("hitek\\broken.3dc", "not a block text");
    return Archive;
}

// The status the extract command returned and everything it printed to standard output.
struct FRun
{
    // Starts at -1, so a run that never assigned it cannot pass for 0 or 1.
    int Status = -1;
    std::string Output;
};

// Threads defaults to 0, and the thread test passes 1 and 4. With no Output, the tests expect an
// "Extracted" folder beside the input.
FRun Extract(const std::filesystem::path& Input, const std::optional<std::filesystem::path>& Output = std::nullopt,
             unsigned Threads = 0)
{
    FRun Run;
    // The capture must begin before the call and be collected after it; gtest allows one stdout
    // capture at a time.
    testing::internal::CaptureStdout();
    Run.Status = ExtractCommand(Input, Output, Threads);
    Run.Output = testing::internal::GetCapturedStdout();
    return Run;
}

// A linear search of the archive's "Entries" by their archive "Name"; null when nothing matches.
const FJsonValue* FindEntry(const FJsonValue& Archive, std::string_view Name)
{
    for (const FJsonValue& Entry : FindJsonMember(Archive, "Entries").Items)
    {
        if (FindJsonMember(Entry, "Name").String == Name)
        {
            return &Entry;
        }
    }
    return nullptr;
}

// The "Path" of each written file of the named entry, in manifest order; empty when the entry is
// missing or wrote nothing.
std::vector<std::string> FilesOf(const FJsonValue& Archive, std::string_view Name)
{
    std::vector<std::string> Paths;
    if (const FJsonValue* Entry = FindEntry(Archive, Name))
    {
        for (const FJsonValue& File : FindJsonMember(*Entry, "Files").Items)
        {
            Paths.push_back(FindJsonMember(File, "Path").String);
        }
    }
    return Paths;
}

// Every file of the tree, relative path -> bytes.
std::map<std::string, std::vector<uint8_t>> TreeFiles(const std::filesystem::path& Root)
{
    std::map<std::string, std::vector<uint8_t>> Files;
    // Keys are generic relative paths with forward slashes, and std::map keeps them sorted, so two
    // trees compare equal exactly when their paths and bytes match.
    for (const auto& Item : std::filesystem::recursive_directory_iterator(Root))
    {
        if (Item.is_regular_file())
        {
            Files[std::filesystem::relative(Item.path(), Root).generic_string()] = *ReadWholeFile(Item.path());
        }
    }
    return Files;
}
} // namespace

// One failed entry (broken.3dc) is enough for status 1, while every other entry is still written
// and listed.
TEST(ExtractCommand, ExtractsAnArchiveIntoATreeThatItsManifestAccountsFor)
{
    Fixture::FTempFolder Folder;
    const Fixture::FArchiveBuilder Archive = MixedArchive();
    const auto ArchivePath = Archive.Write(Folder / "qz-data.rsc");
    const FRun Run = Extract(ArchivePath);
    EXPECT_EQ(Run.Status, 1) << Run.Output;
    const std::filesystem::path Root = Folder / "Extracted";
    EXPECT_NE(Run.Output.find("Extracting " + ArchivePath.string() + "\n"), std::string::npos) << Run.Output;
    EXPECT_NE(Run.Output.find("FAIL hitek\\broken.3dc: unknown block file format\n"), std::string::npos);
    // The summary counts are sorted by extension, with "other" first and the failures last.
    EXPECT_NE(Run.Output.find("Extracted to " + Root.string() +
                              ": 1 other, 3 3dc, 1 3dg, 1 3di, 1 3do, 1 3dp, 1 3dr, 1 3dx, 1 bin, 23 gaf, 1 png, "
                              "1 tga, 3 txt; 1 failed\n"),
              std::string::npos)
        << Run.Output;

    if (ToolClients::Have("jq"))
    {
        EXPECT_TRUE(ToolClients::JqAccepts(Root / "Manifest.json"));
    }
    const auto Manifest = ReadJson(Root / "Manifest.json");
    ASSERT_TRUE(Manifest);
    EXPECT_EQ(FindJsonMember(*Manifest, "Version").Number, 1);
    const FJsonValue& Written = GetJsonItem(FindJsonMember(*Manifest, "Archives"), 0);
    EXPECT_EQ(FindJsonMember(Written, "File").String, "qz-data.rsc");
    EXPECT_EQ(FindJsonMember(Written, "TextEncoding").String, "windows-1252");

    // Every entry is accounted for, and every file has the bytes it was hashed with.
    std::map<std::string, int> Seen;
    const FJsonValue& Entries = FindJsonMember(Written, "Entries");
    // One manifest entry for each archive entry, failed ones included.
    ASSERT_EQ(Entries.Items.size(), Archive.Files().size());
    for (const FJsonValue& Entry : Entries.Items)
    {
        for (const FJsonValue& File : FindJsonMember(Entry, "Files").Items)
        {
            const std::string Path = FindJsonMember(File, "Path").String;
            const auto Bytes = ReadWholeFile(Root / Path);
            ASSERT_TRUE(Bytes) << Path;
            // The hash is written as 16 lowercase hex digits, so it must be formatted the same way
            // here before comparing.
            EXPECT_EQ(fmt::format("{:016x}", HashFileBytes(*Bytes)), FindJsonMember(File, "Hash").String) << Path;
            ++Seen[Path];
        }
    }
    // Apart from the level's shared files, no file belongs to two entries.
    for (const auto& [Path, Count] : Seen)
    {
        // The level's files are reported under more than one entry, so only paths below
        // Cave/Levels/T1C1/ may be seen more than once.
        EXPECT_TRUE(Count == 1 || Path.starts_with("Cave/Levels/T1C1/")) << Path;
    }
    // The only written file that no entry lists is Manifest.json itself.
    EXPECT_EQ(TreeFiles(Root).size(), Seen.size() + 1);

    EXPECT_EQ(FilesOf(Written, "pic.png"), std::vector<std::string>{"Text/Pic.png"});
    // The PNG already held the name Pic, so the TGA's converted picture was numbered.
    EXPECT_EQ(FilesOf(Written, "pic.tga"), std::vector<std::string>{"Text/Pic2.png"});
    // With no extension in the archive name the path still ends in a dot, since the stem and an
    // empty extension are joined.
    EXPECT_EQ(FilesOf(Written, "common\\readme"), std::vector<std::string>{"Common/Readme."});
    EXPECT_EQ(FilesOf(Written, "cave\\demo.3dr"), std::vector<std::string>{"Cave/Levels/Demo/Recording.json"});
    EXPECT_EQ(FilesOf(Written, "cave\\t1c1-en.txt"), std::vector<std::string>{"Cave/Levels/T1C1/PageEn.txt"});
    // Both menu GAFs map to the same folder when case is ignored, so this second one goes to
    // Vmenu2 and so does its JSON; back() is the JSON document in this entry's list.
    EXPECT_EQ(FilesOf(Written, "common\\data\\menu\\vmenu.gaf").back(), "Common/Menu/Vmenu2/Vmenu2.json");
    // The name with a byte above 127 is converted like every other text.
    EXPECT_TRUE(FindEntry(Written, "common\\caf\xC3\xA9.txt"));
    // The parse error of a failed entry is kept in the manifest, word for word as printed after
    // FAIL.
    EXPECT_EQ(FindJsonMember(*FindEntry(Written, "hitek\\broken.3dc"), "Error").String, "unknown block file format");

    // Converted files read back to what the archive holds.
    EXPECT_EQ(AsText(*ReadWholeFile(Root / "Text/Qzconf.txt")), "# settings: caf\xC3\xA9\r\n");
    // The TGA was stored as PNG, and its pixels must match what ReadTga decodes from the archive's
    // bytes.
    const auto Picture = DecodePng(*ReadWholeFile(Root / "Text/Pic2.png"));
    ASSERT_TRUE(Picture);
    EXPECT_EQ(Picture->Pixels, ReadTga(Fixture::BuildTga(Fixture::MakeTestImage(5, 3)))->Pixels);
    EXPECT_EQ(JsonToDemo(AsText(*ReadWholeFile(Root / "Cave/Levels/Demo/Recording.json"))), DemoBytes());
    // The class file comes from the level builder. Rebuilding block text from the JSON and parsing
    // both texts compares structure, not formatting.
    const auto Classes = JsonToClassText(AsText(*ReadWholeFile(Root / "Common/Classes/Objects.json")));
    ASSERT_TRUE(Classes);
    const auto Rebuilt = ParseBlockFile(*Classes);
    const auto Original = ParseBlockFile(AsText(*Archive.Open().Read("common\\objects.3dc")));
    ASSERT_TRUE(Rebuilt && Original);
    EXPECT_TRUE(CompareBlocks(*Rebuilt, *Original));

    // Each file opens in its own client.
    if (!ToolClients::Have("identify") || !ToolClients::Have("soxi"))
    {
        // Skips only what is left of the test; everything checked above still counts.
        GTEST_SKIP() << "ImageMagick or sox is not installed";
    }
    for (const auto& [Path, Bytes] : TreeFiles(Root))
    {
        const auto Extension = LowerExtension(Path);
        if (Extension == "png")
        {
            const auto Decoded = DecodePng(Bytes);
            ASSERT_TRUE(Decoded) << Path;
            EXPECT_EQ(ToolClients::PngSize(Root / Path), fmt::format("{}x{}", Decoded->Width, Decoded->Height)) << Path;
        }
        else if (Extension == "wav")
        {
            // The only sound in the archive is the 50-sample mono tone at 11025 Hz from SpriteGaf,
            // so every WAV must report these facts.
            EXPECT_EQ(ToolClients::WavFacts(Root / Path), "11025 1 50") << Path;
        }
        else if (Extension == "json" || Extension == "tmj")
        {
            EXPECT_TRUE(ToolClients::JqAccepts(Root / Path)) << Path;
        }
    }
}

// Same archive, two output folders: the tree written by one worker must match the one written by
// four byte for byte, names and numbering included.
TEST(ExtractCommand, OutputIsTheSameOnOneThreadAsOnMany)
{
    Fixture::FTempFolder Folder;
    const auto ArchivePath = MixedArchive().Write(Folder / "qz-data.rsc");
    ASSERT_EQ(Extract(ArchivePath, Folder / "One", 1).Status, 1);
    ASSERT_EQ(Extract(ArchivePath, Folder / "Four", 4).Status, 1);
    const auto One = TreeFiles(Folder / "One");
    const auto Four = TreeFiles(Folder / "Four");
    EXPECT_GT(One.size(), 20u);
    // The guard above keeps this comparison from passing on two nearly empty trees.
    EXPECT_TRUE(One == Four);
}

// Given a folder, the command finds both archives, even with the data archive's name in upper
// case, and writes one tree and one manifest.
TEST(ExtractCommand, AGameFolderGivesOneTreeForBothArchivesDataFirst)
{
    Fixture::FTempFolder Folder;
    Fixture::FArchiveBuilder Slides;
    Slides.Add("slides\\slide-001.tga", Fixture::BuildTga(Fixture::MakeTestImage(4, 4)));
    Slides.Add("qzconf.txt", "slide copy");
    Slides.Write(Folder / "qz-slide.rsc");
    Fixture::FArchiveBuilder Data;
    Data.Add("qzconf.txt", "data");
    // Written after the slide archive, yet processed first.
    Data.Write(Folder / "QZ-DATA.RSC");
    const FRun Run = Extract(Folder.Path(), Folder / "Out");
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    // Data comes first in the printed log, whatever order the files have on disk.
    EXPECT_LT(Run.Output.find("QZ-DATA.RSC"), Run.Output.find("qz-slide.rsc"));
    EXPECT_NE(Run.Output.find(": 1 tga, 2 txt; 0 failed\n"), std::string::npos) << Run.Output;
    const auto Manifest = ReadJson(Folder / "Out/Manifest.json");
    ASSERT_TRUE(Manifest);
    const FJsonValue& Archives = FindJsonMember(*Manifest, "Archives");
    ASSERT_EQ(Archives.Items.size(), 2u);
    EXPECT_EQ(FindJsonMember(GetJsonItem(Archives, 0), "File").String, "QZ-DATA.RSC");
    // The second archive's names do not overwrite the first's.
    EXPECT_EQ(FilesOf(GetJsonItem(Archives, 0), "qzconf.txt"), std::vector<std::string>{"Text/Qzconf.txt"});
    // Names are shared across the whole tree, so the second archive's config is numbered instead
    // of overwriting the first's.
    EXPECT_EQ(FilesOf(GetJsonItem(Archives, 1), "qzconf.txt"), std::vector<std::string>{"Text/Qzconf2.txt"});
    EXPECT_EQ(FilesOf(GetJsonItem(Archives, 1), "slides\\slide-001.tga"),
              std::vector<std::string>{"Slides/Slide001.png"});
}

// Neither case may leave an output folder behind.
TEST(ExtractCommand, ReportsFoldersWithoutArchivesAndArchivesThatDoNotOpen)
{
    Fixture::FTempFolder Folder;
    testing::internal::CaptureStderr();
    // A folder with no data archive is an error written to stderr, and the command returns 1
    // without printing to stdout.
    EXPECT_EQ(ExtractCommand(Folder.Path(), std::nullopt), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No qz-data.rsc in " + Folder.Path().string() + "\n");
    EXPECT_FALSE(std::filesystem::exists(Folder / "Extracted"));

    const auto Garbage = Folder.WriteText("broken.rsc", "not an archive");
    const FRun Run = Extract(Garbage);
    EXPECT_EQ(Run.Status, 1);
    // An archive that cannot be opened is reported like a failed entry and counted once as
    // "other".
    EXPECT_NE(Run.Output.find("FAIL broken.rsc: cannot open the archive\n"), std::string::npos) << Run.Output;
    EXPECT_NE(Run.Output.find(": 1 other; 1 failed\n"), std::string::npos) << Run.Output;
    EXPECT_FALSE(std::filesystem::exists(Folder / "Extracted"));
}

TEST(ExtractCommand, TheMenuFontDecidesTheCodePage)
{
    // With 192 glyphs or more in the menu font the text is read as windows-1251, and at 191 as
    // windows-1252. The same byte 0xC0 then gives a different UTF-8 text.
    const struct
    {
        uint32_t Glyphs;
        const char* Encoding;
        const char* Text;
    } Cases[] = {{192, "windows-1251", "\xD0\x90"}, {191, "windows-1252", "\xC3\x80"}};
    for (const auto& Case : Cases)
    {
        Fixture::FTempFolder Folder;
        Fixture::FArchiveBuilder Archive;
        Archive.Add("common\\data\\menu\\v-menu.gaf", MenuGaf(Case.Glyphs));
        Archive.Add("qzconf.txt", "\xC0");
        const auto ArchivePath = Archive.Write(Folder / "qz-data.rsc");
        FExtractContext Context;
        Context.Root = Folder / "Out";
        // Called directly on one archive, with a context whose only setting is the output root, so
        // the returned encoding can be checked without a manifest.
        const FExtractedArchive Result = ExportArchive(Context, ArchivePath, "");
        EXPECT_EQ(Result.TextEncoding, Case.Encoding);
        // Shows that the chosen table really was used to convert the text file, not just reported.
        EXPECT_EQ(AsText(*ReadWholeFile(Folder / "Out/Text/Qzconf.txt")), Case.Text) << Case.Glyphs;
    }
}
