// The synthetic game folder extracted whole: every entry of both archives is
// in the manifest with the hashes of its files, every converted file reads
// back through the project's own readers to what the archive holds, and every
// picture, sound, JSON document and map opens in its real client.
#include "Tools/Classes/ClassLibraryJson.h"
#include "Tools/CodePage.h"
#include "Tools/Demo/DemoJson.h"
#include "Tools/Extract/ExtractCommand.h"
#include "Tools/Extract/OutputFiles.h"
#include "Tools/JsonValue.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include "Extract/ToolClients.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Images/Tga.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Copies the bytes into a string unchanged, with no code-page conversion.
std::string AsText(std::span<const uint8_t> Bytes)
{
    return std::string(Bytes.begin(), Bytes.end());
}

// Extracts the synthetic game folder into Folder/Tree with stdout captured. Manifest stays empty
// if Manifest.json cannot be read.
struct FDemoExtraction
{
    Fixture::FTempFolder Folder;
    int Status = -1;
    std::string Output;
    std::optional<FJsonValue> Manifest;

    FDemoExtraction()
    {
        testing::internal::CaptureStdout();
        Status = ExtractCommand(DemoGameFolder(), Folder / "Tree");
        Output = testing::internal::GetCapturedStdout();
        if (const auto Bytes = ReadWholeFile(Folder / "Tree/Manifest.json"))
        {
            Manifest = ParseJsonText(AsText(*Bytes));
        }
    }

    std::filesystem::path Root() const { return Folder / "Tree"; }
};

// The function-local static makes both tests share one extraction, made on the first call and kept
// until the program exits.
const FDemoExtraction& Extraction()
{
    static const FDemoExtraction Run;
    return Run;
}

// The first written file of an entry whose name ends with the suffix.
std::optional<std::string> FileEndingWith(const FJsonValue& Entry, std::string_view Suffix)
{
    // Files are scanned in manifest order and the first match wins; nullopt when none ends with
    // Suffix.
    for (const FJsonValue& File : FindJsonMember(Entry, "Files").Items)
    {
        if (FindJsonMember(File, "Path").String.ends_with(Suffix))
        {
            return FindJsonMember(File, "Path").String;
        }
    }
    return std::nullopt;
}

void ExpectReadsBack(const FDemoExtraction& Run, const std::string& Name, const std::vector<uint8_t>& Bytes,
                     const FJsonValue& Entry, const FCodePageTable& Table)
{
    // The check is chosen by lowercased extension. Entries of any other extension get no read-back
    // check here.
    const std::string Extension = LowerExtension(Name);
    const auto Read = [&](std::string_view Suffix) -> std::optional<std::vector<uint8_t>>
    {
        const auto Path = FileEndingWith(Entry, Suffix);
        return Path ? ReadWholeFile(Run.Root() / *Path) : std::nullopt;
    };
    if (Extension == "txt")
    {
        const auto Text = Read(".txt");
        ASSERT_TRUE(Text) << Name;
        // The UTF-8 text, converted back through the archive's code page, must equal the entry's
        // original bytes.
        EXPECT_EQ(Utf8ToCodePage(AsText(*Text), Table), AsText(Bytes)) << Name;
    }
    else if (Extension == "tga")
    {
        const auto Png = Read(".png");
        ASSERT_TRUE(Png) << Name;
        // A TGA entry is written as PNG, and only the decoded pixels are compared.
        EXPECT_EQ(DecodePng(*Png)->Pixels, ReadTga(Bytes)->Pixels) << Name;
    }
    else if (Extension == "3dc")
    {
        const auto Json = Read(".json");
        ASSERT_TRUE(Json) << Name;
        const auto Rebuilt = JsonToClassText(AsText(*Json));
        ASSERT_TRUE(Rebuilt) << Name;
        // The original is decoded to UTF-8 before parsing, and the comparison is block by block,
        // so the rebuilt text's layout is not checked.
        const auto Original = ParseBlockFile(CodePageToUtf8(AsText(Bytes), Table));
        const auto Again = ParseBlockFile(*Rebuilt);
        ASSERT_TRUE(Original && Again) << Name;
        EXPECT_TRUE(CompareBlocks(*Original, *Again)) << Name;
    }
    else if (Extension == "3dr")
    {
        const auto Json = Read(".json");
        ASSERT_TRUE(Json) << Name;
        const auto Recording = JsonToDemo(AsText(*Json));
        // The rebuilt recording may be shorter than the entry, since trailing bytes are dropped,
        // and must equal its prefix.
        ASSERT_TRUE(Recording && Recording->size() <= Bytes.size()) << Name;
        EXPECT_TRUE(std::equal(Recording->begin(), Recording->end(), Bytes.begin())) << Name;
    }
    else if (Extension == "wav")
    {
        // Sounds are written unchanged and must match the entry byte for byte.
        EXPECT_EQ(Read(".wav"), Bytes) << Name;
    }
}
} // namespace

TEST(ExtractDemoGameFolder, EveryEntryIsInTheManifestWithTheHashesOfItsFiles)
{
    const FDemoExtraction& Run = Extraction();
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_NE(Run.Output.find("; 0 failed\n"), std::string::npos) << Run.Output;
    ASSERT_TRUE(Run.Manifest);
    const FJsonValue& Archives = FindJsonMember(*Run.Manifest, "Archives");
    ASSERT_EQ(Archives.Items.size(), 2u);
    std::set<std::string> Listed;
    for (size_t Index = 0; Index < 2; ++Index)
    {
        const FJsonValue& Written = GetJsonItem(Archives, Index);
        FResourceArchive Archive;
        ASSERT_TRUE(Archive.Open(DemoGameFolder() / FindJsonMember(Written, "File").String));
        const FCodePageTable& Table = CodePageTable(FindJsonMember(Written, "TextEncoding").String);
        std::vector<std::string> Names = Archive.ListNames();
        // Names are sorted so that the i-th manifest entry pairs with the i-th name; the manifest
        // lists entries in that order.
        std::sort(Names.begin(), Names.end());
        const FJsonValue& Entries = FindJsonMember(Written, "Entries");
        ASSERT_EQ(Entries.Items.size(), Names.size());
        for (size_t Entry = 0; Entry < Names.size(); ++Entry)
        {
            const FJsonValue& Record = GetJsonItem(Entries, Entry);
            const auto Bytes = Archive.Read(Names[Entry]);
            ASSERT_TRUE(Bytes);
            // Entry names are stored as UTF-8, converted from the archive's code page.
            EXPECT_EQ(FindJsonMember(Record, "Name").String, CodePageToUtf8(Names[Entry], Table));
            EXPECT_EQ(FindJsonMember(Record, "Size").Number, Bytes->size()) << Names[Entry];
            EXPECT_EQ(FindJsonMember(Record, "Error").Kind, EJsonKind::Null) << Names[Entry];
            EXPECT_FALSE(FindJsonMember(Record, "Files").Items.empty()) << Names[Entry];
            for (const FJsonValue& File : FindJsonMember(Record, "Files").Items)
            {
                const std::string Path = FindJsonMember(File, "Path").String;
                const auto Written = ReadWholeFile(Run.Root() / Path);
                ASSERT_TRUE(Written) << Path;
                // The hash is written as 16 lowercase hex digits, zero-padded.
                EXPECT_EQ(fmt::format("{:016x}", HashFileBytes(*Written)), FindJsonMember(File, "Hash").String);
                Listed.insert(Path);
            }
            ExpectReadsBack(Run, Names[Entry], *Bytes, Record, Table);
        }
    }
    // Nothing in the tree that the manifest does not list.
    for (const auto& Item : std::filesystem::recursive_directory_iterator(Run.Root()))
    {
        // generic_string gives forward slashes, the form the manifest paths use. Directories and
        // Manifest.json are the only unlisted items allowed.
        const std::string Path = std::filesystem::relative(Item.path(), Run.Root()).generic_string();
        EXPECT_TRUE(Item.is_directory() || Path == "Manifest.json" || Listed.contains(Path)) << Path;
    }
}

TEST(ExtractDemoGameFolder, EveryFileOpensInItsRealClient)
{
    // The whole test is skipped if any one of the four programs is missing.
    for (const char* Program : {"identify", "soxi", "jq", "tmxrasterizer"})
    {
        if (!ToolClients::Have(Program))
        {
            GTEST_SKIP() << Program << " is not installed";
        }
    }
    const FDemoExtraction& Run = Extraction();
    std::map<std::string, std::vector<std::filesystem::path>> ByExtension;
    for (const auto& Item : std::filesystem::recursive_directory_iterator(Run.Root()))
    {
        if (Item.is_regular_file())
        {
            ByExtension[LowerExtension(Item.path().filename().string())].push_back(Item.path());
        }
    }
    ASSERT_FALSE(ByExtension["png"].empty());
    ASSERT_FALSE(ByExtension["wav"].empty());
    ASSERT_FALSE(ByExtension["tmj"].empty());

    const auto& Pictures = ByExtension["png"];
    // The test reads line Index as identify's answer for Pictures[Index].
    const auto Sizes = ToolClients::LinesForEach("identify -format '%wx%h\\n'", Pictures);
    ASSERT_TRUE(Sizes);
    for (size_t Index = 0; Index < Pictures.size(); ++Index)
    {
        const auto Decoded = DecodePng(*ReadWholeFile(Pictures[Index]));
        ASSERT_TRUE(Decoded) << Pictures[Index];
        EXPECT_EQ((*Sizes)[Index], fmt::format("{}x{}", Decoded->Width, Decoded->Height)) << Pictures[Index];
    }

    const auto& Sounds = ByExtension["wav"];
    const auto Rates = ToolClients::LinesForEach("soxi -r", Sounds);
    const auto Channels = ToolClients::LinesForEach("soxi -c", Sounds);
    const auto Samples = ToolClients::LinesForEach("soxi -s", Sounds);
    ASSERT_TRUE(Rates && Channels && Samples);
    for (size_t Index = 0; Index < Sounds.size(); ++Index)
    {
        const auto Sample = ReadWav(*ReadWholeFile(Sounds[Index]));
        ASSERT_TRUE(Sample) << Sounds[Index];
        EXPECT_EQ((*Rates)[Index], std::to_string(Sample->SampleRate)) << Sounds[Index];
        EXPECT_EQ((*Channels)[Index], std::to_string(Sample->Channels)) << Sounds[Index];
        // soxi -s counts samples per channel, so the decoded total is divided by Channels.
        EXPECT_EQ((*Samples)[Index], std::to_string(Sample->Samples.size() / Sample->Channels)) << Sounds[Index];
    }

    for (const char* Extension : {"json", "tmj"})
    {
        // jq names each document it read whole; a bad one fails the run.
        EXPECT_TRUE(ToolClients::LinesForEach("jq -r input_filename", ByExtension[Extension])) << Extension;
    }
    for (const auto& Map : ByExtension["tmj"])
    {
        const auto Json = ParseJsonText(AsText(*ReadWholeFile(Map)));
        ASSERT_TRUE(Json);
        // One output file serves every map and is removed first, so a picture left from an earlier
        // map cannot pass.
        const auto Rendered = Run.Folder / "rendered.png";
        std::filesystem::remove(Rendered);
        ASSERT_TRUE(ToolClients::RenderTiledMap(Map, Rendered)) << Map;
        // Each tile is taken as 64 by 32 pixels, so a map 21 tiles wide must render 1344 pixels
        // wide.
        EXPECT_EQ(ToolClients::PngSize(Rendered), fmt::format("{}x{}", FindJsonMember(*Json, "width").Number * 64,
                                                              FindJsonMember(*Json, "height").Number * 32))
            << Map;
    }
}
