/*
 * Tests ExportGaf, which writes one GAF as a folder holding a JSON document, an animation sheet,
 * WAV sounds, font pages with BMFont files and a page of leftover bitmaps. FExported exports into
 * a fresh temporary tree under Common/Menu/VMenu and parses VMenu.json when it was written. Each
 * test builds a GAF with FGafBuilder, then checks the numbers in the JSON and reads pixels back
 * from the PNGs. Where ImageMagick, sox or jq are installed, their view of the files is checked
 * too.
 */
#include "Tools/Gaf/GafExport.h"
#include "Tools/JsonValue.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include "Extract/ToolClients.h"
#include "Support/BitmapBuilders.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"

#include "Gaf/GafTestAnimations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using GafTests::Animation;

// One GAF exported into a fresh tree as Common/Menu/VMenu.
struct FExported
{
    // Created first, so Context.Root can point at it in the constructor and the files last as long
    // as the object.
    Fixture::FTempFolder Folder;
    FExtractContext Context;
    FExtractedEntry Entry;
    bool bResult = false;
    // Empty when no VMenu.json was written or it did not parse; the hostile test depends on this.
    std::optional<FJsonValue> Json;

    // The export result goes to bResult, and errors go to Entry.Error. Windows-1252 is the default
    // table; the font test passes windows-1251 to check code points.
    explicit FExported(const std::vector<uint8_t>& Gaf, const FCodePageTable& Table = Windows1252Table())
    {
        Context.Root = Folder.Path();
        bResult = ExportGaf(Context, Entry, "Common/Menu/VMenu", Gaf, Table);
        if (const auto Bytes = ReadWholeFile(Folder / "Common/Menu/VMenu/VMenu.json"))
        {
            Json = ParseJson(std::string_view(reinterpret_cast<const char*>(Bytes->data()), Bytes->size()));
        }
    }

    const FJsonValue& Member(std::string_view Key) const { return FindJsonMember(*Json, Key); }
    std::filesystem::path File(std::string_view Name) const { return Folder / "Common/Menu/VMenu" / Name; }
    std::string Text(std::string_view Name) const
    {
        const auto Bytes = Fixture::ReadWholeFile(File(Name));
        return std::string(Bytes.begin(), Bytes.end());
    }
};

FGafFrame Frame(uint32_t Bitmap, int32_t X = 0, int32_t Y = 0)
{
    FGafFrame Result;
    Result.Bitmap = Bitmap;
    Result.OffsetX = X;
    Result.OffsetY = Y;
    // Every frame lasts 3, so all frames in these tests share one duration.
    Result.Duration = 3;
    return Result;
}

// Frames * Channels interleaved samples of a ramp that repeats every 64 samples, from -0.5 up to
// just under 0.5.
Sound::FSample Tone(uint32_t Rate, uint32_t Channels, size_t Frames)
{
    Sound::FSample Sample;
    Sample.SampleRate = Rate;
    Sample.Channels = Channels;
    for (size_t Index = 0; Index < Frames * Channels; ++Index)
    {
        Sample.Samples.push_back(static_cast<float>(Index % 64) / 64.0f - 0.5f);
    }
    return Sample;
}

// Flags defaults to 1, which the font test's comment calls proportional; the no-pictures test
// passes 0.
FGafFont FontOf(std::vector<FGafGlyph> Glyphs, uint32_t Flags = 1)
{
    FGafFont Font;
    Font.Flags = Flags;
    Font.CharSpacing = 1;
    Font.Advance = 9;
    Font.LineHeight = 14;
    Font.Baseline = 11;
    Font.Glyphs = std::move(Glyphs);
    return Font;
}
} // namespace

// Each animation starts on a new row: "walk" fills cells 0 to 4 of two rows of three, so "stand"
// starts at cell 6.
TEST(ExportGaf, LaysAnimationsOutInRowsOfCells)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(4, 3, 0x7C00, -2, -1));
    Gaf.AddBitmap(Fixture::SolidBitmap(2, 5, 0x03E0));
    Gaf.AddAnimation(Animation("walk", {Frame(1), Frame(2), Frame(1), Frame(2), Frame(1)}));
    Gaf.AddAnimation(Animation("stand", {Frame(2, 3, 1), Frame(1)}));
    const FExported Out(Gaf.Build());
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    ASSERT_TRUE(Out.Json);
    EXPECT_EQ(Out.Member("Columns").Number, 3);
    EXPECT_EQ(Out.Member("Rows").Number, 3);
    const FJsonValue& Animations = Out.Member("Animations");
    EXPECT_EQ(FindJsonMember(GetJsonItem(Animations, 0), "FirstCell").Number, 0);
    EXPECT_EQ(FindJsonMember(GetJsonItem(Animations, 1), "FirstCell").Number, 6);
    // Frames reach from (-2, -1) to (5, 6): cells of 7 x 7, origin at (2, 1).
    EXPECT_EQ(Out.Member("CellWidth").Number, 7);
    EXPECT_EQ(Out.Member("CellHeight").Number, 7);
    EXPECT_EQ(Out.Member("PivotX").Number, 2);
    EXPECT_EQ(Out.Member("PivotY").Number, 1);
    EXPECT_EQ(Out.Member("Image").String, "VMenu.png");
    const auto Sheet = DecodePng(Fixture::ReadWholeFile(Out.File("VMenu.png")));
    ASSERT_TRUE(Sheet);
    EXPECT_EQ(Sheet->Width, 21u);
    EXPECT_EQ(Sheet->Height, 21u);
    // The first frame of "stand" shows bitmap 2 at (3, 1) from the origin in
    // cell 6 (row 2, column 0), so its first pixel lies at (2 + 3, 14 + 1 + 1).
    const size_t Pixel = (size_t{16} * 21 + 5) * 4;
    EXPECT_EQ(Sheet->Pixels[Pixel + 1], 255);
    EXPECT_EQ(Sheet->Pixels[Pixel + 3], 255);
    EXPECT_EQ(Sheet->Pixels[Pixel - 4 + 3], 0);
    if (ToolClients::Have("identify"))
    {
        EXPECT_EQ(ToolClients::PngSize(Out.File("VMenu.png")), "21x21");
    }
    if (ToolClients::Have("jq"))
    {
        EXPECT_TRUE(ToolClients::JqAccepts(Out.File("VMenu.json")));
    }
}

// Frames with bitmap 0 have nothing to draw, so the layout sizes are zero and FirstCell is -1. No
// PNG is written, only the JSON.
TEST(ExportGaf, AnimationsWithoutBitmapsGiveNoSheet)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(Animation("empty", {Frame(0), Frame(0)}));
    const FExported Out(Gaf.Build());
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    EXPECT_EQ(Out.Member("Image").String, "");
    EXPECT_EQ(Out.Member("Columns").Number, 2);
    for (const char* Key : {"Rows", "CellWidth", "CellHeight", "PivotX", "PivotY"})
    {
        EXPECT_EQ(Out.Member(Key).Number, 0) << Key;
    }
    EXPECT_EQ(FindJsonMember(GetJsonItem(Out.Member("Animations"), 0), "FirstCell").Number, -1);
    ASSERT_EQ(Out.Entry.Files.size(), 1u);
    EXPECT_EQ(Out.Entry.Files[0].Path, "Common/Menu/VMenu/VMenu.json");
}

TEST(ExportGaf, MirroredFramesAreDrawnMirrored)
{
    Fixture::FGafBuilder Gaf;
    // Left column red, the rest green.
    Gaf.AddBitmap(Fixture::BitmapFromRows({"rgg", "rgg"}, "rg", {0x7C00, 0x03E0}));
    // Only the mirrored frame's pixels are expected to change.
    FGafFrame Mirrored = Frame(1);
    Mirrored.bMirrorX = true;
    Mirrored.DrawFlags = 0x100;
    Gaf.AddAnimation(Animation("both", {Frame(1), Mirrored}));
    const FExported Out(Gaf.Build());
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    EXPECT_TRUE(
        FindJsonMember(GetJsonItem(FindJsonMember(GetJsonItem(Out.Member("Animations"), 0), "Frames"), 1), "MirrorX")
            .Bool);
    const auto Sheet = DecodePng(Fixture::ReadWholeFile(Out.File("VMenu.png")));
    ASSERT_TRUE(Sheet);
    // The mirrored frame lies left of the origin: cells are 6 wide.
    ASSERT_EQ(Sheet->Width, 12u);
    const auto Red = [&](uint32_t X) { return Sheet->Pixels[size_t{X} * 4] == 255; };
    EXPECT_TRUE(Red(3));
    EXPECT_FALSE(Red(4));
    // In cell 1, starting at x 6, the source's red left column now lies at the right end, at 6 +
    // 2.
    EXPECT_TRUE(Red(6 + 2));
    EXPECT_FALSE(Red(6 + 1));
}

TEST(ExportGaf, NamesBlendModesAndLinksSounds)
{
    const struct
    {
        uint32_t Flags;
        const char* Blend;
    } Blends[] = {{7, "Additive"}, {0x106, "Additive"}, {9, "InverseSource"}, {0, "Normal"}, {4, "Normal"}};
    for (const auto& Case : Blends)
    {
        // Only the mapping for these five values is checked.
        EXPECT_EQ(BlendName(Case.Flags), Case.Blend) << Case.Flags;
    }

    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(2, 2, 0x1F));
    Gaf.AddSound(Tone(22050, 1, 300));
    Gaf.AddSound(Tone(11025, 2, 100));
    std::vector<FGafFrame> Frames;
    // EventFlags 1 with value 2 names Sound2. Values 0 and 3 name no existing sound, and flags 0
    // names none at all.
    for (const auto& [Flags, Value] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {1, 0}, {1, 3}, {0, 1}})
    {
        FGafFrame Each = Frame(1);
        Each.EventFlags = Flags;
        Each.EventValue = Value;
        Frames.push_back(Each);
    }
    Gaf.AddAnimation(Animation("noisy", Frames));
    const FExported Out(Gaf.Build());
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    // Sounds are numbered from 1 in the order they were added.
    EXPECT_EQ(GetJsonItem(Out.Member("Sounds"), 1).String, "Sound2.wav");
    const FJsonValue& Written = FindJsonMember(GetJsonItem(Out.Member("Animations"), 0), "Frames");
    EXPECT_EQ(FindJsonMember(GetJsonItem(Written, 0), "Sound").String, "Sound2.wav");
    for (size_t Index = 1; Index < 4; ++Index)
    {
        EXPECT_EQ(FindJsonMember(GetJsonItem(Written, Index), "Sound").Kind, EJsonKind::Null) << Index;
    }
    // The 3 that Frame sets comes out as 42 here.
    EXPECT_EQ(FindJsonMember(GetJsonItem(Written, 0), "DurationMs").Number, 42);
    if (ToolClients::Have("soxi"))
    {
        EXPECT_EQ(ToolClients::WavFacts(Out.File("Sound1.wav")), "22050 1 300");
        EXPECT_EQ(ToolClients::WavFacts(Out.File("Sound2.wav")), "11025 2 100");
    }
}

// Glyph index i stands for byte i + 1: index 64 becomes char 65, index 31 the space and index 191
// byte 192. Under windows-1251 byte 192 becomes code 1040, and under windows-1252 it stays 192.
TEST(ExportGaf, FontsGetPagesBmFontFilesAndCodePoints)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(7, 9, 0x7FFF, 0, -9));
    Gaf.AddBitmap(Fixture::SolidBitmap(5, 9, 0x7FFF));
    Gaf.AddBitmap(Fixture::SolidBitmap(3, 3, 0x001F));
    std::vector<FGafGlyph> Glyphs(192);
    Glyphs[64] = {1, 0, -9, 0, 0, 0}; // "A"
    Glyphs[191] = {2, 1, 2, 0, 0, 0}; // byte 0xC0
    Glyphs[31] = {0, 0, 0, 0, 0, 0};  // the space has no picture
    Gaf.AddItem(Fixture::BuildFontItem(std::vector<FGafFont>{FontOf(Glyphs)}));

    const FExported Cyrillic(Gaf.Build(), Windows1251Table());
    ASSERT_TRUE(Cyrillic.bResult) << Cyrillic.Entry.Error;
    const FJsonValue& Font = GetJsonItem(Cyrillic.Member("Fonts"), 0);
    EXPECT_EQ(FindJsonMember(Font, "Image").String, "Font1.png");
    EXPECT_EQ(FindJsonMember(Font, "File").String, "Font1.fnt");
    const FJsonValue& Listed = FindJsonMember(Font, "Glyphs");
    // Only the two glyphs with a picture are listed, while the .fnt also has a char line for the
    // space, which makes three.
    ASSERT_EQ(Listed.Items.size(), 2u);
    EXPECT_EQ(FindJsonMember(GetJsonItem(Listed, 1), "Byte").Number, 192);
    EXPECT_EQ(FindJsonMember(GetJsonItem(Listed, 1), "Code").Number, 1040);
    const std::string Fnt = Cyrillic.Text("Font1.fnt");
    EXPECT_NE(Fnt.find("info face=\"VMenu 1\" size=14 "), std::string::npos) << Fnt;
    EXPECT_NE(Fnt.find("chars count=3\n"), std::string::npos) << Fnt;
    // Proportional: CharSpacing 1 + width 7.
    EXPECT_NE(Fnt.find("char id=65 x=0 y=0 width=7 height=9 xoffset=0 yoffset=-9 xadvance=8 page=0 chnl=15\n"),
              std::string::npos)
        << Fnt;
    EXPECT_NE(Fnt.find("char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n"),
              std::string::npos);
    // Pictures sit side by side on the page: the 7-wide one at x 0, then one pixel of gap, so the
    // 5-wide one starts at x 8 and the page is 13 wide.
    EXPECT_NE(Fnt.find("char id=1040 x=8 y=0 width=5 "), std::string::npos) << Fnt;
    EXPECT_NE(Fnt.find("scaleW=13 scaleH=9 pages=1 packed=0\npage id=0 file=\"Font1.png\"\n"), std::string::npos);
    // Bitmap 3 is used by nothing: it goes to the leftovers.
    const FJsonValue& Leftovers = Cyrillic.Member("Leftovers");
    EXPECT_EQ(FindJsonMember(Leftovers, "Image").String, "Bitmaps.png");
    EXPECT_EQ(FindJsonMember(GetJsonItem(FindJsonMember(Leftovers, "Places"), 0), "Bitmap").Number, 3);
    if (ToolClients::Have("identify"))
    {
        EXPECT_EQ(ToolClients::PngSize(Cyrillic.File("Font1.png")), "64x9");
        EXPECT_EQ(ToolClients::PngSize(Cyrillic.File("Bitmaps.png")), "3x3");
    }

    // The same GAF built again and exported with the Western table, to show the char id follows
    // the table.
    const FExported Western(Gaf.Build(), Windows1252Table());
    ASSERT_TRUE(Western.bResult);
    EXPECT_NE(Western.Text("Font1.fnt").find("char id=192 "), std::string::npos);
}

// With no bitmaps the font's Image is null. The .fnt still names one page with an empty file name
// and a size of 0 by 0.
TEST(ExportGaf, FontWithoutPicturesHasNoPage)
{
    Fixture::FGafBuilder Gaf;
    std::vector<FGafGlyph> Glyphs(40);
    Glyphs[0] = {0, 1, 1, 0, 0, 0};
    Gaf.AddItem(Fixture::BuildFontItem(std::vector<FGafFont>{FontOf(Glyphs, 0)}));
    const FExported Out(Gaf.Build());
    ASSERT_TRUE(Out.bResult) << Out.Entry.Error;
    const FJsonValue& Font = GetJsonItem(Out.Member("Fonts"), 0);
    EXPECT_EQ(FindJsonMember(Font, "Image").Kind, EJsonKind::Null);
    const std::string Fnt = Out.Text("Font1.fnt");
    EXPECT_NE(Fnt.find("scaleW=0 scaleH=0 pages=1 packed=0\npage id=0 file=\"\"\n"), std::string::npos) << Fnt;
    EXPECT_NE(Fnt.find("chars count=1\n"), std::string::npos) << Fnt;
}

// Hot spots two billion pixels apart on each side must make the export fail with an error rather
// than size a huge image. That holds both for an animation sheet and for the leftovers page of
// unused bitmaps.
TEST(ExportGaf, HostileHotSpotsFailTheEntryInsteadOfAllocating)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(1, 1, 1, -2000000000, -2000000000));
    Gaf.AddBitmap(Fixture::SolidBitmap(1, 1, 1, 2000000000, 2000000000));
    Gaf.AddAnimation(Animation("far", {Frame(1), Frame(2)}));
    const FExported Sheet(Gaf.Build());
    EXPECT_FALSE(Sheet.bResult);
    EXPECT_NE(Sheet.Entry.Error.find("animation sheet"), std::string::npos) << Sheet.Entry.Error;
    EXPECT_FALSE(Sheet.Json);

    Fixture::FGafBuilder Leftover;
    Leftover.AddBitmap(Fixture::SolidBitmap(1, 1, 1, -2000000000, 0));
    Leftover.AddBitmap(Fixture::SolidBitmap(1, 1, 1, 2000000000, 0));
    const FExported Page(Leftover.Build());
    EXPECT_FALSE(Page.bResult);
    EXPECT_NE(Page.Entry.Error.find("Bitmaps.png"), std::string::npos) << Page.Entry.Error;
}

// Three bytes that do not decode as a GAF still give a successful export whose document lists no
// bitmaps and no fonts.
TEST(ExportGaf, UndecodableBytesStillGiveADocument)
{
    const FExported Out(std::vector<uint8_t>{1, 2, 3});
    ASSERT_TRUE(Out.bResult);
    ASSERT_TRUE(Out.Json);
    EXPECT_TRUE(Out.Member("Bitmaps").Items.empty());
    EXPECT_TRUE(Out.Member("Fonts").Items.empty());
}
