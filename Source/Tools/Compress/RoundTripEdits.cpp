/*
 * Runs the edit half of the round trip. FindTargets reads a text, a story picture and a sprite
 * sheet with its description from the extracted tree, and picks the transparent pixel at the
 * top-left of the first cell of the animation named rot. MakeEdits changes all three, writes them
 * back and packs Root/Extracted into Root/Packed. The packed archive is then read beside the
 * game's own qz-data.rsc to confirm that the text and picture came back. The painted pixel is
 * looked up in the rebuilt gaf through the first frame of the same animation.
 */
#include "Tools/Compress/RoundTripEdits.h"

#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Images/Tga.h"
#include "Tools/Compress/PackTree.h"
#include "Tools/JsonNumbers.h"
#include "Tools/ToolFiles.h"
#include "Tools/ToolImages.h"

#include <cstdint>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The value the painted pixel must read as in the rebuilt gaf bitmap.
constexpr uint16_t PureRed = 0x7C00;

struct FEditTargets
{
    std::vector<uint8_t> Text;
    FImageRgba Story;
    FImageRgba Sheet;
    // The animation "rot" and the pixel at the top-left of its first cell.
    size_t Animation = 0;
    uint64_t PixelX = 0;
    uint64_t PixelY = 0;
    int64_t PivotX = 0;
    int64_t PivotY = 0;
};

struct FTreePaths
{
    fs::path Text;
    fs::path Story;
    fs::path Sheet;
    fs::path Description;
};

FTreePaths PathsIn(const fs::path& Tree)
{
    const fs::path Craft = Tree / "Common" / "Object" / "Talox" / "Qz";
    return {Tree / "Text" / "Start.txt", Tree / "Common" / "Extra" / "Story.png", Craft / "Qz.png", Craft / "Qz.json"};
}

std::optional<FEditTargets> FindTargets(const FTreePaths& Paths)
{
    const auto Text = ReadWholeFile(Paths.Text);
    const auto Story = ReadWholeFile(Paths.Story);
    const auto Sheet = ReadWholeFile(Paths.Sheet);
    const auto Description = ReadWholeFile(Paths.Description);
    if (!Text || !Story || !Sheet || !Description)
    {
        return std::nullopt;
    }
    std::optional<FImageRgba> StoryPicture = DecodePng(*Story);
    std::optional<FImageRgba> SheetPicture = DecodePng(*Sheet);
    const std::optional<FJsonValue> Document =
        ParseJson(std::string_view(reinterpret_cast<const char*>(Description->data()), Description->size()));
    if (!StoryPicture || !SheetPicture || !Document)
    {
        return std::nullopt;
    }
    const std::vector<FJsonValue>& Animations = FindJsonMember(*Document, "Animations").Items;
    const auto Rot =
        std::find_if(Animations.begin(), Animations.end(),
                     [](const FJsonValue& Animation) { return JsonText(FindJsonMember(Animation, "Name")) == "rot"; });
    if (Rot == Animations.end())
    {
        return std::nullopt;
    }
    // A missing FirstCell becomes -1 and fails below; Columns is held at 1 or more so the division
    // and remainder below are defined.
    const int64_t FirstCell = JsonRoundedInteger(FindJsonMember(*Rot, "FirstCell")).value_or(-1);
    const int64_t Columns = std::max<int64_t>(1, JsonRoundedInteger(FindJsonMember(*Document, "Columns")).value_or(1));
    const int64_t CellWidth = JsonRoundedInteger(FindJsonMember(*Document, "CellWidth")).value_or(0);
    const int64_t CellHeight = JsonRoundedInteger(FindJsonMember(*Document, "CellHeight")).value_or(0);
    if (FirstCell < 0 || CellWidth < 0 || CellHeight < 0)
    {
        return std::nullopt;
    }
    FEditTargets Targets{std::move(*Text), std::move(*StoryPicture), std::move(*SheetPicture)};
    Targets.Animation = static_cast<size_t>(Rot - Animations.begin());
    // e.g. FirstCell 5 with 4 columns of 32 by 48 cells lies in column 1, row 1, so the pixel is
    // at (32, 48).
    Targets.PixelX = static_cast<uint64_t>((FirstCell % Columns) * CellWidth);
    Targets.PixelY = static_cast<uint64_t>((FirstCell / Columns) * CellHeight);
    Targets.PivotX = JsonInt32(FindJsonMember(*Document, "PivotX"));
    Targets.PivotY = JsonInt32(FindJsonMember(*Document, "PivotY"));
    const FImageRgba& Picture = Targets.Sheet;
    const bool bInside = Targets.PixelX < Picture.Width && Targets.PixelY < Picture.Height;
    // The fourth byte of each RGBA pixel is alpha; requiring a clear pixel makes the opaque red
    // paint a change the checks can see.
    const bool bClear = bInside && Picture.Pixels[(Targets.PixelY * Picture.Width + Targets.PixelX) * 4 + 3] == 0;
    // Story must hold at least one byte, since MakeEdits inverts its first.
    if (!bClear || Targets.Story.Pixels.empty())
    {
        return std::nullopt;
    }
    return Targets;
}

bool MakeEdits(const FTreePaths& Paths, FEditTargets& Targets, const fs::path& Root)
{
    static constexpr std::string_view Edited = " - edited";
    Targets.Text.insert(Targets.Text.end(), Edited.begin(), Edited.end());
    // Inverting a byte always changes it, whatever its value.
    Targets.Story.Pixels[0] = static_cast<uint8_t>(~Targets.Story.Pixels[0]);
    uint8_t* Pixel = Targets.Sheet.Pixels.data() + (Targets.PixelY * Targets.Sheet.Width + Targets.PixelX) * 4;
    Pixel[0] = 255;
    Pixel[1] = 0;
    Pixel[2] = 0;
    Pixel[3] = 255;
    const auto Story = EncodePng(Targets.Story);
    const auto Sheet = EncodePng(Targets.Sheet);
    // The && chain stops at the first encode, write or pack failure; packing with bRebuildAll
    // false rebuilds only entries whose file hashes changed.
    return Story && Sheet && WriteWholeFile(Paths.Text, Targets.Text) && WriteWholeFile(Paths.Story, *Story) &&
           WriteWholeFile(Paths.Sheet, *Sheet) && PackTree(Root / "Extracted", Root / "Packed", false) == 0;
}

bool TextAndImageCameBack(const FResourceArchive& Game, const FResourceArchive& Packed, const FEditTargets& Targets)
{
    // The expected text is the game archive's start.txt plus the suffix, so this holds only if the
    // extracted Start.txt matched the archived bytes before the edit.
    const auto Original = Game.Read("start.txt");
    const auto Text = Packed.Read("start.txt");
    const auto Story = Packed.Read("common\\data\\extra\\story.tga");
    if (!Original || !Text || !Story)
    {
        return false;
    }
    std::vector<uint8_t> Expected = *Original;
    static constexpr std::string_view Edited = " - edited";
    Expected.insert(Expected.end(), Edited.begin(), Edited.end());
    const std::optional<FImageRgba> Picture = ReadTga(*Story);
    // The story TGA is decoded and compared pixel for pixel with the edited picture, so the
    // inverted byte must survive conversion.
    return *Text == Expected && Picture && Picture->Width == Targets.Story.Width &&
           Picture->Height == Targets.Story.Height && Picture->Pixels == Targets.Story.Pixels;
}

// The painted pixel is the corner of the first frame's bitmap that the
// frame draws at the cell's top-left, which lies at the pivot's opposite.
bool PixelCameBack(const FResourceArchive& Packed, const FEditTargets& Targets)
{
    const auto Bytes = Packed.Read("common\\data\\object\\talox\\qz.gaf");
    const auto Bitmaps = Bytes ? DecodeGafSprites(*Bytes) : std::nullopt;
    const auto Animations = Bitmaps ? DecodeGafAnimations(*Bytes, Bitmaps->size()) : std::nullopt;
    if (!Animations || Targets.Animation >= Animations->size() || (*Animations)[Targets.Animation].Frames.empty())
    {
        return false;
    }
    const FGafFrame& Frame = (*Animations)[Targets.Animation].Frames[0];
    // Frame.Bitmap is one-based: 0 and values past the list are rejected, and bitmap n sits at
    // index n - 1.
    if (Frame.Bitmap == 0 || Frame.Bitmap > Bitmaps->size())
    {
        return false;
    }
    const FBitmap& Bitmap = (*Bitmaps)[Frame.Bitmap - 1];
    const FFrameCorner Corner = PlaceMirrored(Frame, Bitmap);
    // The frame's corner must sit at the negated pivot, e.g. a pivot of (16, 20) gives a corner of
    // (-16, -20); only then is the bitmap corner the cell's top-left.
    if (Corner.Left != -Targets.PivotX || Corner.Top != -Targets.PivotY || Bitmap.Pixels.empty())
    {
        return false;
    }
    // A mirrored frame draws its last column or row at the top-left, e.g. column 19 of a 20-wide
    // bitmap when bMirrorX is set.
    const uint64_t Column = Frame.bMirrorX ? Bitmap.Width - 1 : 0;
    const uint64_t Row = Frame.bMirrorY ? Bitmap.Height - 1 : 0;
    return Bitmap.Pixels[Row * Bitmap.Width + Column] == PureRed;
}
} // namespace

std::optional<std::string> CheckEditsComeBack(const fs::path& GameFolder, const fs::path& Root)
{
    const FTreePaths Paths = PathsIn(Root / "Extracted");
    std::optional<FEditTargets> Targets = FindTargets(Paths);
    if (!Targets)
    {
        return std::string("the files to edit are missing");
    }
    if (!MakeEdits(Paths, *Targets, Root))
    {
        return std::string("the edited tree did not pack");
    }
    FResourceArchive Game;
    FResourceArchive Packed;
    // Open failures and a text or picture mismatch share one reason; the sprite check runs only
    // after they pass.
    if (!Game.Open(GameFolder / "qz-data.rsc") || !Packed.Open(Root / "Packed" / "qz-data.rsc") ||
        !TextAndImageCameBack(Game, Packed, *Targets))
    {
        return std::string("the edited text or image did not come back");
    }
    if (!PixelCameBack(Packed, *Targets))
    {
        return std::string("the painted sprite pixel did not come back where it was drawn");
    }
    return std::nullopt;
}
