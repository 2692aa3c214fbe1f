/*
 * Rebuilds the GAF's bitmap list from the edited pictures of its folder by collecting, for each
 * source bitmap, every copy of it found in those pictures and then merging them. JsonToGafParts
 * decodes the source bitmaps and animations. It then has FGafPartsReader cut each animation frame
 * out of its sheet cell, read each font page and the leftover page at the places the document
 * gives, and finally merge. A picture file that is absent, or not marked for rebuild, adds
 * nothing, so its bitmaps keep their source content. A copy that matches what the export drew
 * counts as unedited; otherwise it carries new pixels and a hot spot, and all copies of one bitmap
 * must agree or the merge fails naming two of them.
 */
#include "Tools/Gaf/GafSheetCut.h"

#include "Resources/Gaf/GafSprites.h"
#include "Tools/Gaf/GafJsonRead.h"
#include "Tools/JsonNumbers.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

namespace
{
// One copy of a bitmap in the pictures: its new content, or none when the
// copy shows the bitmap as it was.
struct FBitmapEdit
{
    // None when the copy matches the export and so leaves the bitmap as it was; otherwise the new
    // pixels, with the hot spot they are drawn with.
    std::optional<FBitmap> Bitmap;
    // Where the copy was read: a frame label such as "frame 2 of animation 3", or a page's file
    // name. Merge names two of these when copies disagree.
    std::string Label;
};

using FPictureResult = std::expected<FImageRgba, std::string>;

// The sheet's geometry as the document gives it.
struct FSheetGeometry
{
    // Zero makes CutAnimations cut no frame at all, since CutFrame divides the cell number by it.
    uint64_t Columns = 0;
    uint64_t CellWidth = 0;
    uint64_t CellHeight = 0;
    // The hot spot's place inside each cell; a bitmap's corner from PlaceMirrored plus this pivot
    // gives where it sits in the cell.
    int64_t PivotX = 0;
    int64_t PivotY = 0;
};

bool SamePixels(const FBitmap& A, const FBitmap& B)
{
    return A.Width == B.Width && A.Height == B.Height && A.Pixels == B.Pixels;
}

// Equal when both are none, or when both hold bitmaps of the same size, pixels and hot spot.
bool SameEdit(const std::optional<FBitmap>& A, const std::optional<FBitmap>& B)
{
    return A.has_value() == B.has_value() && (!A || (SamePixels(*A, *B) && A->X == B->X && A->Y == B->Y));
}

// One call's state: the files, the decoded pictures, the source bitmaps and
// the edits found so far.
class FGafPartsReader
{
public:
    // One empty edit list per source bitmap, so bitmap number N (counted from 1) collects its
    // copies at Edits[N - 1].
    FGafPartsReader(std::span<const FTreeFile> Files, std::vector<FBitmap> Bitmaps)
        : Files(Files), Source(std::move(Bitmaps))
    {
        Edits.resize(Source.size());
    }

    std::optional<std::string> CutAnimations(const FJsonValue& Document, std::span<const FGafAnimation> Original);
    std::optional<std::string> PlaceBitmaps(const FJsonValue& Page);
    std::expected<std::vector<FBitmap>, std::string> Merge() &&;

private:
    // None: the picture is taken as unedited.
    std::optional<const FPictureResult*> ReadSheetPng(const std::string& Name);
    // Expects a valid Frame.Bitmap and a non-zero Columns, which CutAnimations checks before
    // calling.
    std::optional<std::string> CutFrame(const FImageRgba& Sheet, const FSheetGeometry& Geometry, uint64_t Cell,
                                        const FGafFrame& Frame, const FGafFrame& Drawn, std::string Label);
    // Bitmap numbers count from 1; 0 and any number past the source count show nothing, so nothing
    // is cut for them.
    bool IsValid(uint32_t Bitmap) const { return Bitmap != 0 && Bitmap <= Source.size(); }

    std::span<const FTreeFile> Files;
    std::vector<FBitmap> Source;
    std::vector<std::vector<FBitmapEdit>> Edits;
    // Each picture is decoded once, keyed by file name, holding either the image or the message
    // for a PNG that does not decode. Pages that name the same file share this entry and its
    // error.
    std::map<std::string, FPictureResult> Pictures;
};

// Returns a pointer into Pictures, which stays valid through later insertions because std::map
// never moves its elements.
std::optional<const FPictureResult*> FGafPartsReader::ReadSheetPng(const std::string& Name)
{
    const FTreeFile* File = FindFileByName(Files, Name);
    if (File == nullptr || !File->bRebuild)
    {
        return std::nullopt;
    }
    auto Found = Pictures.find(Name);
    if (Found == Pictures.end())
    {
        std::optional<FImageRgba> Picture = DecodePng(File->Bytes);
        FPictureResult Result = Picture
                                    ? FPictureResult(std::move(*Picture))
                                    : FPictureResult(std::unexpected(fmt::format("{} is not a readable PNG", Name)));
        Found = Pictures.emplace(Name, std::move(Result)).first;
    }
    return &Found->second;
}

// Whether the cell shows what the export drew into it: the bitmap at its
// place, nothing when that place lies left of or above the cell.
bool ShowsDrawnCell(const FBitmap& Cut, const FBitmap& Bitmap, const FGafFrame& Drawn, const FSheetGeometry& Geometry)
{
    // Corner is the bitmap's top-left relative to the pivot, so adding the pivot places it in the
    // cell: with PivotX 16 and Corner.Left -5, X is 11.
    const FFrameCorner Corner = PlaceMirrored(Drawn, Bitmap);
    const int64_t X = Corner.Left + Geometry.PivotX;
    const int64_t Y = Corner.Top + Geometry.PivotY;
    if (X < 0 || Y < 0)
    {
        // Nothing drawn: the cell must be as empty as one whose bitmap lies
        // past its far edge.
        return ShowsBitmapAsCut(Cut, Bitmap, Cut.Width, Cut.Height, false, false);
    }
    return ShowsBitmapAsCut(Cut, Bitmap, static_cast<uint64_t>(X), static_cast<uint64_t>(Y), Drawn.bMirrorX,
                            Drawn.bMirrorY);
}

struct FBox
{
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

// The smallest box around every pixel that is not the key colour; the pivot
// pixel alone when the cell is empty.
FBox TrimBox(const FBitmap& Cut, const FSheetGeometry& Geometry)
{
    // Left and Top start past the far edges and Right and Bottom at zero, so every non-key pixel
    // pulls all four; a Right still at 0 after the scan means the cell had no such pixel.
    uint32_t Left = Cut.Width;
    uint32_t Top = Cut.Height;
    uint32_t Right = 0;
    uint32_t Bottom = 0;
    for (uint32_t Row = 0; Row < Cut.Height; ++Row)
    {
        for (uint32_t Column = 0; Column < Cut.Width; ++Column)
        {
            if (Cut.Pixels[size_t{Row} * Cut.Width + Column] != Cut.KeyColour)
            {
                Left = std::min(Left, Column);
                Top = std::min(Top, Row);
                Right = std::max(Right, Column + 1);
                Bottom = std::max(Bottom, Row + 1);
            }
        }
    }
    // For an empty cell, a single pixel at the pivot clamped into the cell: PivotX 40 in a 32-wide
    // cell gives Left 31.
    if (Right == 0)
    {
        const auto Clamp = [](int64_t Value, uint64_t Size)
        { return static_cast<uint32_t>(std::clamp<int64_t>(Value, 0, static_cast<int64_t>(Size) - 1)); };
        return {Clamp(Geometry.PivotX, Cut.Width), Clamp(Geometry.PivotY, Cut.Height), 1, 1};
    }
    return {Left, Top, Right - Left, Bottom - Top};
}

// Reverses rows when bMirrorY is set and columns when bMirrorX is set, writing into a new buffer
// so that no pixel is overwritten before it is read. Mirroring twice restores the original, so the
// frame's own mirroring draws the stored bitmap back the way the sheet shows it.
void Unmirror(FBitmap& Bitmap, bool bMirrorX, bool bMirrorY)
{
    std::vector<uint16_t> Pixels(Bitmap.Pixels.size());
    for (uint32_t Row = 0; Row < Bitmap.Height; ++Row)
    {
        const uint32_t From = bMirrorY ? Bitmap.Height - 1 - Row : Row;
        for (uint32_t Column = 0; Column < Bitmap.Width; ++Column)
        {
            const uint32_t FromColumn = bMirrorX ? Bitmap.Width - 1 - Column : Column;
            Pixels[size_t{Row} * Bitmap.Width + Column] = Bitmap.Pixels[size_t{From} * Bitmap.Width + FromColumn];
        }
    }
    Bitmap.Pixels = std::move(Pixels);
}

std::optional<std::string> FGafPartsReader::CutFrame(const FImageRgba& Sheet, const FSheetGeometry& Geometry,
                                                     uint64_t Cell, const FGafFrame& Frame, const FGafFrame& Drawn,
                                                     std::string Label)
{
    const FBitmap& Original = Source[Frame.Bitmap - 1];
    // Cells run left to right and then down: with 4 columns and 32x40 cells, cell 6 starts at X0
    // 64, Y0 40.
    const uint64_t X0 = Geometry.CellWidth * (Cell % Geometry.Columns);
    const uint64_t Y0 = Geometry.CellHeight * (Cell / Geometry.Columns);
    // The products are computed in 64 bits; a cell that does not fit in 32 bits is reported as
    // lying outside the sheet.
    const bool bFits =
        X0 <= UINT32_MAX && Y0 <= UINT32_MAX && Geometry.CellWidth <= UINT32_MAX && Geometry.CellHeight <= UINT32_MAX;
    const std::optional<FBitmap> Cut =
        bFits ? CropToBitmap(Sheet, static_cast<uint32_t>(X0), static_cast<uint32_t>(Y0),
                             static_cast<uint32_t>(Geometry.CellWidth), static_cast<uint32_t>(Geometry.CellHeight),
                             Original.KeyColour)
              : std::nullopt;
    if (!Cut)
    {
        return fmt::format("{} lies outside its sheet", Label);
    }
    // Drawn is the frame the export drew into this cell, so a cell that still shows it counts as
    // unedited even when the frame's own offset or mirroring has changed.
    if (ShowsDrawnCell(*Cut, Original, Drawn, Geometry))
    {
        Edits[Frame.Bitmap - 1].push_back({std::nullopt, std::move(Label)});
        return std::nullopt;
    }
    // Only the trimmed box of non-key pixels becomes the new bitmap, so an edit can change the
    // bitmap's size as well as its content.
    const FBox Box = TrimBox(*Cut, Geometry);
    std::optional<FBitmap> Edited =
        CropToBitmap(Sheet, static_cast<uint32_t>(X0) + Box.Left, static_cast<uint32_t>(Y0) + Box.Top, Box.Width,
                     Box.Height, Original.KeyColour);
    if (!Edited)
    {
        return fmt::format("{} lies outside its sheet", Label);
    }
    Unmirror(*Edited, Frame.bMirrorX, Frame.bMirrorY);
    // The hot spot that draws the box where it lies in the cell.
    const int64_t Dx = int64_t{Box.Left} - Geometry.PivotX;
    const int64_t Dy = int64_t{Box.Top} - Geometry.PivotY;
    const int64_t W = Box.Width;
    const int64_t H = Box.Height;
    // Example: Box.Left 10 and PivotX 16 give Dx -6. With OffsetX 2, an unmirrored X is -8; a
    // mirrored 12-wide box gives 2 + 6 - 12 = -4.
    Edited->X = static_cast<int32_t>(Frame.bMirrorX ? Frame.OffsetX - Dx - W : Dx - Frame.OffsetX);
    Edited->Y = static_cast<int32_t>(Frame.bMirrorY ? Frame.OffsetY - Dy - H : Dy - Frame.OffsetY);
    Edits[Frame.Bitmap - 1].push_back({std::move(*Edited), std::move(Label)});
    return std::nullopt;
}

std::optional<std::string> FGafPartsReader::CutAnimations(const FJsonValue& Document,
                                                          std::span<const FGafAnimation> Original)
{
    // A sheet that is not among the files, or not marked for rebuild, leaves every animation frame
    // unedited.
    const std::optional<const FPictureResult*> Sheet = ReadSheetPng(JsonText(FindJsonMember(Document, "Image")));
    if (!Sheet)
    {
        return std::nullopt;
    }
    // A sheet that does not decode fails the whole rebuild with its message.
    if (!**Sheet)
    {
        return (*Sheet)->error();
    }
    const FSheetGeometry Geometry{
        JsonWord(FindJsonMember(Document, "Columns")), JsonWord(FindJsonMember(Document, "CellWidth")),
        JsonWord(FindJsonMember(Document, "CellHeight")), JsonInt32(FindJsonMember(Document, "PivotX")),
        JsonInt32(FindJsonMember(Document, "PivotY"))};
    const std::vector<FGafAnimation> Animations = ReadGafAnimationsJson(Document);
    const std::vector<FJsonValue>& Items = FindJsonMember(Document, "Animations").Items;
    for (size_t Index = 0; Index < Animations.size(); ++Index)
    {
        const FGafAnimation& Animation = Animations[Index];
        const int32_t FirstCell = JsonInt32(FindJsonMember(Items[Index], "FirstCell"));
        // A negative FirstCell means the animation has no cells, which is accepted only when none
        // of its frames shows a valid bitmap.
        if (FirstCell < 0)
        {
            const bool bShows =
                std::ranges::any_of(Animation.Frames, [&](const FGafFrame& Frame) { return IsValid(Frame.Bitmap); });
            if (bShows)
            {
                return fmt::format("animation {} shows bitmaps but has no FirstCell on the sheet", Index + 1);
            }
            continue;
        }
        // Frame i sits in cell FirstCell + i. Frames with bitmap 0 or an unknown number still take
        // up their cell, but nothing is cut from it.
        for (size_t FrameIndex = 0; FrameIndex < Animation.Frames.size() && Geometry.Columns != 0; ++FrameIndex)
        {
            const FGafFrame& Frame = Animation.Frames[FrameIndex];
            if (!IsValid(Frame.Bitmap))
            {
                continue;
            }
            const std::string Name = Animation.Name.empty() ? fmt::format("{}", Index + 1) : Animation.Name;
            // The source frame at the same animation and frame index is taken as what was drawn
            // only when it shows the same bitmap number; otherwise the edited frame is compared in
            // its place.
            const bool bSame = Index < Original.size() && FrameIndex < Original[Index].Frames.size() &&
                               Original[Index].Frames[FrameIndex].Bitmap == Frame.Bitmap;
            const FGafFrame& Drawn = bSame ? Original[Index].Frames[FrameIndex] : Frame;
            if (auto Error = CutFrame(***Sheet, Geometry, static_cast<uint64_t>(FirstCell) + FrameIndex, Frame, Drawn,
                                      fmt::format("frame {} of animation {}", FrameIndex + 1, Name)))
            {
                return Error;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> FGafPartsReader::PlaceBitmaps(const FJsonValue& Page)
{
    // This name labels every copy read from this page.
    const std::string& Name = JsonText(FindJsonMember(Page, "Image"));
    const std::optional<const FPictureResult*> Picture = ReadSheetPng(Name);
    if (!Picture)
    {
        return std::nullopt;
    }
    if (!**Picture)
    {
        return (*Picture)->error();
    }
    for (const FJsonValue& Place : FindJsonMember(Page, "Places").Items)
    {
        const uint32_t Number = JsonWord(FindJsonMember(Place, "Bitmap"));
        if (!IsValid(Number))
        {
            return fmt::format("{} places a bitmap {} the GAF does not have", Name, Number);
        }
        const FBitmap& Original = Source[Number - 1];
        // A placed copy is read at the page's X, Y with the source bitmap's own width and height.
        std::optional<FBitmap> Cut =
            CropToBitmap(***Picture, JsonWord(FindJsonMember(Place, "X")), JsonWord(FindJsonMember(Place, "Y")),
                         Original.Width, Original.Height, Original.KeyColour);
        if (!Cut)
        {
            return fmt::format("bitmap {} lies outside {}", Number, Name);
        }
        // Compared at (0, 0) and unmirrored, the crop must match the source bitmap to count as
        // unedited.
        if (ShowsBitmapAsCut(*Cut, Original, 0, 0, false, false))
        {
            Edits[Number - 1].push_back({std::nullopt, Name});
            continue;
        }
        // A page cannot move a hot spot, so an edited copy keeps the source X and Y.
        Cut->X = Original.X;
        Cut->Y = Original.Y;
        Edits[Number - 1].push_back({std::move(*Cut), Name});
    }
    return std::nullopt;
}

std::expected<std::vector<FBitmap>, std::string> FGafPartsReader::Merge() &&
{
    // Rvalue-qualified because it moves Source out; it is the reader's last call.
    for (size_t Index = 0; Index < Source.size(); ++Index)
    {
        // Every copy in the rebuilt pictures must agree: an edit in one copy
        // would otherwise show up unasked in the others.
        const std::vector<FBitmapEdit>& List = Edits[Index];
        if (List.empty())
        {
            continue;
        }
        for (const FBitmapEdit& Edit : List)
        {
            // Unedited copies count as well: if a font page leaves bitmap 5 as it was but the
            // sheet changes it, the merge fails and names both.
            if (!SameEdit(Edit.Bitmap, List.front().Bitmap))
            {
                return std::unexpected(
                    fmt::format("bitmap {} is edited differently in {} and {}; make every copy the same", Index + 1,
                                List.front().Label, Edit.Label));
            }
        }
        // When every copy is unedited, the source bitmap stays as it was.
        if (List.front().Bitmap)
        {
            Source[Index] = *List.front().Bitmap;
        }
    }
    return std::move(Source);
}
} // namespace

std::expected<std::vector<FBitmap>, std::string> JsonToGafParts(std::span<const uint8_t> SourceGaf,
                                                                const FJsonValue& Document,
                                                                std::span<const FTreeFile> Files)
{
    // Animations are decoded only once the bitmaps are, and are checked against the bitmap count.
    std::optional<std::vector<FBitmap>> Bitmaps = DecodeGafSprites(SourceGaf);
    const auto Animations =
        Bitmaps ? DecodeGafAnimations(SourceGaf, Bitmaps->size()) : std::optional<std::vector<FGafAnimation>>();
    if (!Bitmaps || !Animations)
    {
        return std::unexpected(std::string("the original GAF's bitmaps do not load"));
    }
    FGafPartsReader Reader(Files, std::move(*Bitmaps));
    // The sheet comes first, then each font page, then the leftover page. The first failure stops
    // the rest, and only Merge compares copies across them.
    if (auto Error = Reader.CutAnimations(Document, *Animations))
    {
        return std::unexpected(std::move(*Error));
    }
    for (const FJsonValue& Font : FindJsonMember(Document, "Fonts").Items)
    {
        if (auto Error = Reader.PlaceBitmaps(Font))
        {
            return std::unexpected(std::move(*Error));
        }
    }
    if (auto Error = Reader.PlaceBitmaps(FindJsonMember(Document, "Leftovers")))
    {
        return std::unexpected(std::move(*Error));
    }
    return std::move(Reader).Merge();
}
