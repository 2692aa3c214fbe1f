// A GAF exported to its folder, edited there and rebuilt: edits arrive in
// the bitmaps, animations, fonts and sounds they were made to, everything
// else stays, and edits the GAF cannot take are refused with what to restore.
#include "Tools/Gaf/GafCompare.h"
#include "Tools/Gaf/GafExport.h"
#include "Tools/Gaf/GafRebuild.h"
#include "Tools/JsonTreeWriter.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"
#include "Support/BitmapBuilders.h"
#include "Support/FontBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"
#include "Support/WavBuilder.h"

#include "Gaf/GafTestAnimations.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using GafTests::Animation;

namespace fs = std::filesystem;

// Red fills bitmap 1 and Blue fills bitmap 2, so a rebuilt pixel can be checked against its
// original colour, as the Red check after the column edit does.
constexpr uint16_t Red = 0x7C00;
constexpr uint16_t Blue = 0x001F;

// Builds a frame that shows bitmap number Bitmap, counted from 1 (0 shows none), for 3 ticks.
// DrawFlags is set only together with bMirrorX, so the two fields agree and an unedited rebuild
// can compare equal.
FGafFrame Frame(uint32_t Bitmap, bool bMirrorX = false)
{
    FGafFrame Result;
    Result.Bitmap = Bitmap;
    Result.bMirrorX = bMirrorX;
    Result.DrawFlags = bMirrorX ? 0x100 : 0;
    Result.Duration = 3;
    return Result;
}

// Bitmap 1 shown by two frames, bitmap 2 mirrored, bitmap 3 a glyph,
// bitmap 4 shown by nothing; one sound, one font, and an animation that
// shows no bitmap.
std::vector<uint8_t> SampleGaf()
{
    // The last two SolidBitmap arguments become the bitmap's X and Y. Bitmap 1 therefore spans X
    // from -2 to 1, which the column edit below relies on.
    Fixture::FGafBuilder Gaf;
    Gaf.AddBitmap(Fixture::SolidBitmap(4, 4, Red, -2, -2));
    Gaf.AddBitmap(Fixture::SolidBitmap(3, 2, Blue, 1, 0));
    Gaf.AddBitmap(Fixture::SolidBitmap(5, 7, 0x7FFF));
    Gaf.AddBitmap(Fixture::SolidBitmap(2, 2, 0x03E0));
    Gaf.AddAnimation(Animation("walk", {Frame(1), Frame(1), Frame(2, true)}));
    // This unnamed animation's single Frame(0) is the animation that shows nothing. One refusal
    // case later gives it a bitmap.
    Gaf.AddAnimation(Animation("", {Frame(0)}));
    Sound::FSample Tone;
    Tone.SampleRate = 11025;
    Tone.Channels = 1;
    Tone.Samples.assign(64, 0.25f);
    Gaf.AddSound(Tone);
    FGafFont Font;
    Font.Flags = 1;
    Font.Advance = 6;
    Font.LineHeight = 8;
    // Only glyph entry 32 is filled. The last refusal case moves its place on Font1.png and
    // expects "bitmap 3 lies outside", so this glyph is drawn from bitmap 3.
    Font.Glyphs.resize(64);
    Font.Glyphs[32] = {3, 0, -7, 0, 0, 0};
    Gaf.AddItem(Fixture::BuildFontItem(std::vector<FGafFont>{Font}));
    return Gaf.Build();
}

// The GAF exported as Common/Menu/Sample; files are edited in place.
struct FGafFolder
{
    // Each fixture gets its own temporary root, so every test and every refusal case starts from a
    // fresh export.
    Fixture::FTempFolder Folder;
    std::vector<uint8_t> Gaf = SampleGaf();
    // Collects the exported file list and, on failure, the error message printed by the export
    // check.
    FExtractedEntry Entry;
    // Maps each exported file's full path to the bytes export wrote. Rebuild compares against this
    // snapshot to decide what changed.
    std::map<fs::path, std::vector<uint8_t>> Exported;

    FGafFolder()
    {
        FExtractContext Context;
        Context.Root = Folder.Path();
        // A failed export is only recorded as a failure, so the fixture is still built. The reads
        // below then throw through value() if a listed file is absent.
        EXPECT_TRUE(ExportGaf(Context, Entry, "Common/Menu/Sample", Gaf, Windows1252Table())) << Entry.Error;
        for (const FExtractedFile& File : Entry.Files)
        {
            Exported[Path(File.Path)] = ReadWholeFile(Path(File.Path)).value();
        }
    }

    fs::path Path(std::string_view Relative) const { return Folder / Relative; }
    // Resolves a name inside the entry folder, where the tests find Sample.json, Sample.png,
    // Bitmaps.png, Font1.fnt, Font1.png and Sound1.wav.
    fs::path File(std::string_view Name) const { return Folder / "Common/Menu/Sample" / Name; }

    FJsonValue Json() const
    {
        const auto Bytes = ReadWholeFile(File("Sample.json")).value();
        return ParseJsonText(std::string(Bytes.begin(), Bytes.end())).value();
    }

    void WriteJson(const FJsonValue& Value) const
    {
        FJsonWriter Writer;
        WriteJsonValue(Writer, Value);
        // A fatal assertion here returns only from WriteJson. The calling test goes on, and a
        // later rebuild check then reports the failure.
        ASSERT_TRUE(WriteWholeFile(File("Sample.json"), Writer.Text));
    }

    FImageRgba Picture(std::string_view Name) const { return DecodePng(ReadWholeFile(File(Name)).value()).value(); }

    void WritePicture(std::string_view Name, const FImageRgba& Picture) const
    {
        ASSERT_TRUE(WriteWholeFile(File(Name), EncodePng(Picture).value()));
    }

    // Reads every exported file back and marks a file bChanged when its bytes differ from the
    // snapshot. bRebuild is set for changed files, or for all of them when bRebuildAll is true.
    // Files follow the map's sorted path order.
    std::expected<std::vector<uint8_t>, std::string> Rebuild(bool bRebuildAll = false) const
    {
        std::vector<FTreeFile> Files;
        for (const auto& [Path, Bytes] : Exported)
        {
            // A deleted file reads as empty bytes and so counts as changed.
            FTreeFile File{Path, ReadWholeFile(Path).value_or(std::vector<uint8_t>()), false, false};
            File.bChanged = File.Bytes != Bytes;
            File.bRebuild = File.bChanged || bRebuildAll;
            Files.push_back(std::move(File));
        }
        return RebuildGaf(Gaf, Files, Windows1252Table());
    }
};

// Returns a mutable reference to the first member named Key. It throws on a miss rather than
// returning FindJsonMember's shared null, so a mistyped key fails the test instead of editing
// nothing.
FJsonValue& Member(FJsonValue& Value, std::string_view Key)
{
    for (auto& [Name, Item] : Value.Members)
    {
        if (Name == Key)
        {
            return Item;
        }
    }
    throw std::runtime_error("no member");
}

FJsonValue Number(double Value)
{
    FJsonValue Json;
    Json.Kind = EJsonKind::Number;
    Json.Number = Value;
    return Json;
}

// Writes the colour (0, 255, 255) with the given alpha at (X, Y). Pixels are 4 bytes, row-major.
// For example, (2, 1) on a 10-wide picture starts at byte (1 * 10 + 2) * 4 = 48. Passing alpha 0
// erases a pixel.
void Paint(FImageRgba& Picture, uint32_t X, uint32_t Y, uint8_t Alpha = 255)
{
    uint8_t* Pixel = Picture.Pixels.data() + (size_t{Y} * Picture.Width + X) * 4;
    Pixel[0] = 0;
    Pixel[1] = 255;
    Pixel[2] = 255;
    Pixel[3] = Alpha;
}

TEST(RebuildGaf, AnUneditedFolderRebuildsToTheSameGaf)
{
    const FGafFolder Folder;
    // Rebuilding every file although none changed checks that the whole write-back path reproduces
    // the GAF. CompareGaf returns an empty string when nothing differs.
    const auto Rebuilt = Folder.Rebuild(true);
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    EXPECT_EQ(CompareGaf(Folder.Gaf, *Rebuilt), "");
}

TEST(RebuildGaf, EditsArriveWhereTheyWereMade)
{
    const FGafFolder Folder;
    FJsonValue Json = Folder.Json();
    FJsonValue& Walk = Member(Json, "Animations").Items[0];
    Member(Member(Walk, "Frames").Items[2], "OffsetX") = Number(5);
    Member(Member(Json, "Fonts").Items[0], "LineGap") = Number(3);
    Folder.WriteJson(Json);
    // Both cells of bitmap 1 get the same extra column left of it.
    FImageRgba Sheet = Folder.Picture("Sample.png");
    // CellWidth, PivotX and PivotY are top-level members of Sample.json giving the sheet's cell
    // size and the pivot inside each cell.
    const uint32_t CellWidth = static_cast<uint32_t>(FindJsonMember(Json, "CellWidth").Number);
    const uint32_t PivotX = static_cast<uint32_t>(FindJsonMember(Json, "PivotX").Number);
    const uint32_t PivotY = static_cast<uint32_t>(FindJsonMember(Json, "PivotY").Number);
    // Cells 0 and 1 hold walk's two frames of bitmap 1. That bitmap starts at X -2 and spans Y -2
    // to 1. So column PivotX - 3 is the one just left of it, and rows PivotY - 2 to PivotY + 1
    // cover all four of its rows. Both copies get the same paint, because copies edited
    // differently are refused.
    for (uint32_t Cell = 0; Cell < 2; ++Cell)
    {
        for (uint32_t Row = 0; Row < 4; ++Row)
        {
            Paint(Sheet, CellWidth * Cell + PivotX - 3, PivotY - 2 + Row);
        }
    }
    Folder.WritePicture("Sample.png", Sheet);
    FImageRgba Leftovers = Folder.Picture("Bitmaps.png");
    Paint(Leftovers, 0, 0);
    Folder.WritePicture("Bitmaps.png", Leftovers);
    // Replaces the 64-sample 11025 Hz tone with three 16-bit mono samples at 8000 Hz. The rebuilt
    // sound must take both the new rate and the new length.
    const std::vector<int16_t> Samples = {1000, -1000, 2000};
    ASSERT_TRUE(WriteWholeFile(Folder.File("Sound1.wav"), Fixture::MakePcmWav(1, 8000, 16, Fixture::Pcm16(Samples))));

    const auto Rebuilt = Folder.Rebuild();
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    const auto Before = DecodeGafSprites(Folder.Gaf).value();
    const auto Bitmaps = DecodeGafSprites(*Rebuilt).value();
    const auto Animations = DecodeGafAnimations(*Rebuilt, Bitmaps.size()).value();
    // Bitmap 1 is a column wider and keeps its pixels where they were drawn.
    EXPECT_EQ(Bitmaps[0].Width, 5u);
    EXPECT_EQ(Bitmaps[0].X, -3);
    EXPECT_EQ(Bitmaps[0].Y, -2);
    EXPECT_EQ(Bitmaps[0].Pixels[1], Red);
    // Bitmaps 2 and 3 were not touched and must come back as they were.
    EXPECT_TRUE(CompareBitmapLists(std::span(Bitmaps).subspan(1, 2), std::span(Before).subspan(1, 2)));
    EXPECT_NE(Bitmaps[3].Pixels[0], Before[3].Pixels[0]);
    EXPECT_EQ(Bitmaps[3].Pixels[1], Before[3].Pixels[1]);
    EXPECT_EQ(Animations[0].Frames[2].OffsetX, 5);
    EXPECT_TRUE(Animations[0].Frames[2].bMirrorX);
    EXPECT_EQ(DecodeGafFonts(*Rebuilt).value()[0].LineGap, 3);
    const auto Sounds = DecodeGafSounds(*Rebuilt).value();
    EXPECT_EQ(Sounds[0].SampleRate, 8000u);
    EXPECT_EQ(Sounds[0].Samples.size(), 3u);
}

TEST(RebuildGaf, AnErasedCellLeavesOneKeyPixelAtThePivot)
{
    const FGafFolder Folder;
    FImageRgba Sheet = Folder.Picture("Sample.png");
    // The mirrored frame's cell is the third, in the second row of two
    // columns; it alone shows bitmap 2.
    const FJsonValue Json = Folder.Json();
    const uint32_t CellWidth = static_cast<uint32_t>(FindJsonMember(Json, "CellWidth").Number);
    const uint32_t CellHeight = static_cast<uint32_t>(FindJsonMember(Json, "CellHeight").Number);
    ASSERT_EQ(FindJsonMember(Json, "Columns").Number, 2);
    // With two columns, cell index 2 is row 1, column 0. That is X from 0 to CellWidth - 1 and Y
    // from CellHeight to 2 * CellHeight - 1, all set fully transparent.
    for (uint32_t Y = CellHeight; Y < 2 * CellHeight; ++Y)
    {
        for (uint32_t X = 0; X < CellWidth; ++X)
        {
            Paint(Sheet, X, Y, 0);
        }
    }
    Folder.WritePicture("Sample.png", Sheet);
    const auto Rebuilt = Folder.Rebuild();
    ASSERT_TRUE(Rebuilt) << Rebuilt.error();
    // Index 1 is bitmap 2, the only bitmap that cell shows.
    const FBitmap Erased = DecodeGafSprites(*Rebuilt).value()[1];
    EXPECT_EQ(Erased.Width, 1u);
    EXPECT_EQ(Erased.Height, 1u);
    EXPECT_EQ(Erased.Pixels[0], Erased.KeyColour);
}

// Each case makes one edit that cannot be written back.
TEST(RebuildGaf, EditsTheGafCannotTakeAreRefusedWithWhatToRestore)
{
    using FEdit = std::function<void(const FGafFolder&)>;
    // Wraps a change to the parsed Sample.json into an edit that reads the file, applies the
    // change and writes it back.
    const auto EditJson = [](std::function<void(FJsonValue&)> Change)
    {
        return [Change](const FGafFolder& Folder)
        {
            FJsonValue Json = Folder.Json();
            Change(Json);
            Folder.WriteJson(Json);
        };
    };
    const auto Frames = [](FJsonValue& Json) -> std::vector<FJsonValue>&
    { return Member(Member(Json, "Animations").Items[0], "Frames").Items; };
    // Each pair is an edit and the exact error text the rebuild must return for it.
    const std::vector<std::pair<FEdit, std::string>> Cases = {
        {[](const FGafFolder& Folder) { ASSERT_TRUE(WriteWholeFile(Folder.File("Font1.fnt"), std::string("x"))); },
         "Font1.fnt is made from the Fonts in Sample.json; edit those and restore it"},
        {[](const FGafFolder& Folder)
         {
             FImageRgba Sheet = Folder.Picture("Sample.png");
             // (0, 0) lies in cell 0 only, so frame 1's copy of bitmap 1 changes while frame 2's
             // copy in cell 1 does not.
             Paint(Sheet, 0, 0);
             Folder.WritePicture("Sample.png", Sheet);
         },
         "bitmap 1 is edited differently in frame 1 of animation walk and frame 2 of animation walk; make every "
         "copy the same"},
        {[](const FGafFolder& Folder)
         {
             // The animation that showed nothing now shows bitmap 4, while
             // the sheet (touched in its unused fourth cell) has no cell for it.
             FJsonValue Json = Folder.Json();
             Member(Member(Member(Json, "Animations").Items[1], "Frames").Items[0], "Bitmap") = Number(4);
             Folder.WriteJson(Json);
             FImageRgba Sheet = Folder.Picture("Sample.png");
             Paint(Sheet, Sheet.Width - 1, Sheet.Height - 1);
             Folder.WritePicture("Sample.png", Sheet);
         },
         "animation 2 shows bitmaps but has no FirstCell on the sheet"},
        {EditJson([&](FJsonValue& Json) { Member(Frames(Json)[0], "Bitmap") = Number(9); }),
         "the rebuilt GAF does not load; check the animations' bitmap numbers"},
        {EditJson([](FJsonValue& Json) { Member(Json, "Fonts").Items.clear(); }),
         "its fonts cannot be written back; the font count and glyph codes are fixed"},
        {EditJson([](FJsonValue& Json)
                  { Member(Member(Member(Json, "Fonts").Items[0], "Glyphs").Items[0], "Byte") = Number(65); }),
         "its fonts cannot be written back; the font count and glyph codes are fixed"},
        {[](const FGafFolder& Folder)
         {
             // Nine zero bytes make three 24-bit mono samples, a sample size the rebuild refuses.
             const std::vector<uint8_t> Pcm(9, 0);
             ASSERT_TRUE(WriteWholeFile(Folder.File("Sound1.wav"), Fixture::MakePcmWav(1, 8000, 24, Pcm)));
         },
         "Sound1.wav cannot be written back; it must stay 8-bit or 16-bit PCM"},
        {[](const FGafFolder& Folder) { ASSERT_TRUE(WriteWholeFile(Folder.File("Font1.png"), std::string("png?"))); },
         "Font1.png is not a readable PNG"},
        {[](const FGafFolder& Folder)
         {
             // One pixel past the page's right edge.
             FJsonValue Json = Folder.Json();
             FImageRgba Page = Folder.Picture("Font1.png");
             // Glyph bitmap 3 is five wide. Placed at Width - 4, it covers columns Width - 4 to
             // Width, one past the last column, Width - 1.
             Member(Member(Member(Json, "Fonts").Items[0], "Places").Items[0], "X") = Number(Page.Width - 4);
             Folder.WriteJson(Json);
             Paint(Page, Page.Width - 1, 0);
             Folder.WritePicture("Font1.png", Page);
         },
         "bitmap 3 lies outside Font1.png"},
    };
    // A fresh folder for each case keeps the edits from piling up. ASSERT_FALSE stops the loop at
    // the first edit that rebuilds.
    for (const auto& [Edit, Message] : Cases)
    {
        const FGafFolder Folder;
        Edit(Folder);
        const auto Rebuilt = Folder.Rebuild();
        ASSERT_FALSE(Rebuilt) << Message;
        EXPECT_EQ(Rebuilt.error(), Message);
    }
}
} // namespace
