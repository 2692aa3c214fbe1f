/*
 * Decodes a GAF entry's bitmaps, animations, sounds and fonts and writes them out as a folder of
 * files described by one JSON document. ExportGaf sets the order: sounds come first so that frames
 * can name their WAV files, then the bitmap list, the sheet layout and animation sheet, the
 * animations, the fonts, and last a page of leftover bitmaps. FGafContents is shared state across
 * these steps. The sheet writer and the font page lists mark bitmaps in Used, and WriteLeftovers
 * pages whatever is still unmarked, so it must run after both. Any failed step ends the export
 * before the JSON file is written.
 */
#include "Tools/Gaf/GafExport.h"

#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"
#include "Tools/Extract/OutputFiles.h"
#include "Tools/Extract/TreeNames.h"
#include "Tools/JsonWriter.h"
#include "Tools/ToolImages.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Frame durations are counted in ticks of this many milliseconds: a Duration of 5 is written as
// DurationMs 70.
constexpr int32_t FrameMilliseconds = 14;

// Everything decoded from the entry; parts that do not decode are empty.
struct FGafContents
{
    std::vector<FBitmap> Bitmaps;
    std::vector<FImageRgba> Pictures;
    std::vector<FGafAnimation> Animations;
    std::vector<Sound::FSample> Sounds;
    std::vector<FGafFont> Fonts;
    // One flag per bitmap, where bitmap number N is index N-1. An animation frame or font glyph
    // that draws the bitmap sets its flag.
    std::vector<bool> Used;
};

// Where the frames lie on the animation sheet.
struct FSheetLayout
{
    int64_t Left = 0;
    int64_t Top = 0;
    // Starts at 1 so that the cell divisions and modulos never divide by zero. LayOutSheet keeps
    // it at 1 or more.
    uint64_t Columns = 1;
    uint64_t Rows = 0;
    uint64_t CellWidth = 0;
    uint64_t CellHeight = 0;
    // For each animation, the row-major index of its first cell on the sheet, or -1 when none of
    // its frames names a valid bitmap.
    std::vector<int64_t> FirstCells;
    // Stays false when no frame of any animation names a valid bitmap. In that case the sheet is
    // not written, and Left and Top are reset to 0.
    bool bAnyFrame = false;
};

// The files of one export: the folder, the GAF's name and the JSON so far.
struct FGafOutput
{
    // Held by reference, so an FGafOutput must not outlive the context and entry it was built
    // from.
    FExtractContext& Context;
    FExtractedEntry& Entry;
    std::string Folder;
    std::string Name;
    FJsonWriter Writer;
};

// Bitmap numbers are 1-based: number N refers to Bitmaps[N-1]. Zero and any number past the count
// are invalid.
bool IsValidBitmap(uint32_t Number, size_t Count)
{
    return Number != 0 && Number <= Count;
}

bool ShowsBitmap(const FGafAnimation& Animation, size_t BitmapCount)
{
    return std::any_of(Animation.Frames.begin(), Animation.Frames.end(),
                       [&](const FGafFrame& Frame) { return IsValidBitmap(Frame.Bitmap, BitmapCount); });
}

// A part that fails to decode becomes an empty list rather than an error, so a GAF that decodes
// only in part still exports. Animations are decoded against the bitmap count, and Pictures holds
// an RGBA copy of each bitmap in the same order.
FGafContents DecodeContents(std::span<const uint8_t> Bytes, const FCodePageTable& Table)
{
    FGafContents Contents;
    Contents.Bitmaps = DecodeGafSprites(Bytes).value_or(std::vector<FBitmap>{});
    Contents.Animations = DecodeGafAnimations(Bytes, Contents.Bitmaps.size()).value_or(std::vector<FGafAnimation>{});
    Contents.Sounds = DecodeGafSounds(Bytes).value_or(std::vector<Sound::FSample>{});
    Contents.Fonts = DecodeGafFonts(Bytes).value_or(std::vector<FGafFont>{});
    for (const FBitmap& Bitmap : Contents.Bitmaps)
    {
        Contents.Pictures.push_back(BitmapToRgba(Bitmap));
    }
    Contents.Used.assign(Contents.Bitmaps.size(), false);
    // Names are texts of the archive's code page like every other.
    for (FGafAnimation& Animation : Contents.Animations)
    {
        Animation.Name = CodePageToUtf8(Animation.Name, Table);
    }
    return Contents;
}

// Every cell gets the same size: the union box of all placed frames across all animations. Columns
// is the ceiling of the square root of the longest animation's frame count, and each animation
// starts on a fresh row. For example, if the longest animation has 10 frames there are 4 columns;
// a 10-frame animation then takes rows 0 to 2, and a following 3-frame one starts at cell 12.
FSheetLayout LayOutSheet(const FGafContents& Contents)
{
    FSheetLayout Layout;
    int64_t Right = 0;
    int64_t Bottom = 0;
    size_t MostFrames = 0;
    for (const FGafAnimation& Animation : Contents.Animations)
    {
        MostFrames = std::max(MostFrames, Animation.Frames.size());
        for (const FGafFrame& Frame : Animation.Frames)
        {
            if (!IsValidBitmap(Frame.Bitmap, Contents.Bitmaps.size()))
            {
                continue;
            }
            const FBitmap& Bitmap = Contents.Bitmaps[Frame.Bitmap - 1];
            const FFrameCorner Corner = PlaceMirrored(Frame, Bitmap);
            const int64_t FrameRight = int64_t{Corner.Left} + Bitmap.Width;
            const int64_t FrameBottom = int64_t{Corner.Top} + Bitmap.Height;
            // The first valid frame sets the box and later frames only widen it. Left and Top can
            // therefore be negative when frames sit above or left of the origin.
            Layout.Left = Layout.bAnyFrame ? std::min<int64_t>(Layout.Left, Corner.Left) : Corner.Left;
            Layout.Top = Layout.bAnyFrame ? std::min<int64_t>(Layout.Top, Corner.Top) : Corner.Top;
            Right = Layout.bAnyFrame ? std::max(Right, FrameRight) : FrameRight;
            Bottom = Layout.bAnyFrame ? std::max(Bottom, FrameBottom) : FrameBottom;
            Layout.bAnyFrame = true;
        }
    }
    const auto Root = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(MostFrames))));
    Layout.Columns = std::max<uint64_t>(1, Root);
    if (Layout.bAnyFrame)
    {
        Layout.CellWidth = static_cast<uint64_t>(Right - Layout.Left);
        Layout.CellHeight = static_cast<uint64_t>(Bottom - Layout.Top);
    }
    else
    {
        Layout.Left = 0;
        Layout.Top = 0;
    }
    for (const FGafAnimation& Animation : Contents.Animations)
    {
        if (!ShowsBitmap(Animation, Contents.Bitmaps.size()))
        {
            Layout.FirstCells.push_back(-1);
            continue;
        }
        Layout.FirstCells.push_back(static_cast<int64_t>(Layout.Rows * Layout.Columns));
        // This is a ceiling division over all frames, invalid ones included, so cell FirstCell+i
        // always belongs to frame i.
        Layout.Rows += (Animation.Frames.size() + Layout.Columns - 1) / Layout.Columns;
    }
    return Layout;
}

// Only the first message is kept, so a later, more general failure does not hide the earlier
// cause.
void SetError(FExtractedEntry& Entry, std::string Message)
{
    if (Entry.Error.empty())
    {
        Entry.Error = std::move(Message);
    }
}

// Sounds are named Sound1, Sound2 and so on, through UniqueFileName so that a name already taken
// gets another base. The position of each name in SoundNames equals the sound's index, which
// WriteFrame relies on. The loop stops at the first sound that fails.
bool WriteSounds(FGafOutput& Out, const FGafContents& Contents, std::vector<std::string>& SoundNames)
{
    for (size_t Index = 0; Index < Contents.Sounds.size(); ++Index)
    {
        const std::string Base = UniqueFileName(Out.Context, Out.Folder, fmt::format("Sound{}", Index + 1), "wav");
        const auto Wav = WriteWav(Contents.Sounds[Index]);
        if (!Wav)
        {
            SetError(Out.Entry, fmt::format("sound {} is too long for a WAV file", Index + 1));
            return false;
        }
        if (!WriteOutputFile(Out.Context, Out.Entry, Base + ".wav", *Wav))
        {
            return false;
        }
        SoundNames.emplace_back(LastTreeComponent(Base + ".wav"));
    }
    return true;
}

// The sheet's file name, or none when it could not be written.
std::optional<std::string> WriteAnimationSheet(FGafOutput& Out, FGafContents& Contents, const FSheetLayout& Layout)
{
    // Both sides are checked against MaxSheetSide, and the total size through IsSheetSizeAllowed,
    // before any pixels are allocated.
    const uint64_t Width = Layout.CellWidth * Layout.Columns;
    const uint64_t Height = Layout.CellHeight * Layout.Rows;
    if (Layout.CellWidth > MaxSheetSide || Layout.CellHeight > MaxSheetSide || !IsSheetSizeAllowed(Width, Height))
    {
        SetError(Out.Entry, fmt::format("the animation sheet would be {}x{} cells of {}x{} pixels, beyond the limit",
                                        Layout.Columns, Layout.Rows, Layout.CellWidth, Layout.CellHeight));
        return std::nullopt;
    }
    FImageRgba Sheet;
    Sheet.Width = static_cast<uint32_t>(Width);
    Sheet.Height = static_cast<uint32_t>(Height);
    // Four bytes per pixel, all zero, so cells that no frame fills stay transparent.
    Sheet.Pixels.assign(static_cast<size_t>(Width * Height * 4), 0);
    for (size_t AnimationIndex = 0; AnimationIndex < Contents.Animations.size(); ++AnimationIndex)
    {
        const FGafAnimation& Animation = Contents.Animations[AnimationIndex];
        for (size_t FrameIndex = 0; FrameIndex < Animation.Frames.size(); ++FrameIndex)
        {
            const FGafFrame& Frame = Animation.Frames[FrameIndex];
            if (!IsValidBitmap(Frame.Bitmap, Contents.Bitmaps.size()))
            {
                continue;
            }
            const FBitmap& Bitmap = Contents.Bitmaps[Frame.Bitmap - 1];
            const FFrameCorner Corner = PlaceMirrored(Frame, Bitmap);
            // A frame's position is its offset inside the union box plus its cell's origin. For
            // example, with Left -8, a corner at -3, column 2 and CellWidth 20, X is -3+8+40,
            // which is 45.
            const uint64_t Cell = static_cast<uint64_t>(Layout.FirstCells[AnimationIndex]) + FrameIndex;
            const int64_t X =
                Corner.Left - Layout.Left + static_cast<int64_t>(Layout.CellWidth * (Cell % Layout.Columns));
            const int64_t Y =
                Corner.Top - Layout.Top + static_cast<int64_t>(Layout.CellHeight * (Cell / Layout.Columns));
            BlitRgba(Sheet, Contents.Pictures[Frame.Bitmap - 1], static_cast<uint32_t>(X), static_cast<uint32_t>(Y),
                     Frame.bMirrorX, Frame.bMirrorY);
            Contents.Used[Frame.Bitmap - 1] = true;
        }
    }
    const auto Png = EncodePng(Sheet);
    const std::string Base = UniqueFileName(Out.Context, Out.Folder, Out.Name, "png");
    // A failure to encode and a failure to write both end up here. SetError leaves in place any
    // message already on the entry.
    if (!Png || !WriteOutputFile(Out.Context, Out.Entry, Base + ".png", *Png))
    {
        SetError(Out.Entry, "cannot encode the sheet");
        return std::nullopt;
    }
    return std::string(LastTreeComponent(Base)) + ".png";
}

void WriteBitmapList(FJsonWriter& Writer, const FGafContents& Contents)
{
    Writer.Key("Bitmaps");
    Writer.BeginArray();
    for (const FBitmap& Bitmap : Contents.Bitmaps)
    {
        Writer.BeginObject();
        Writer.KeyUnsigned("Width", Bitmap.Width);
        Writer.KeyUnsigned("Height", Bitmap.Height);
        // TrimX and TrimY carry the bitmap's own X and Y.
        Writer.KeyInt("TrimX", Bitmap.X);
        Writer.KeyInt("TrimY", Bitmap.Y);
        Writer.EndObject();
    }
    Writer.EndArray();
}

void WriteFrame(FJsonWriter& Writer, const FGafFrame& Frame, const std::vector<std::string>& SoundNames)
{
    Writer.BeginObject();
    Writer.KeyUnsigned("Bitmap", Frame.Bitmap);
    Writer.KeyInt("OffsetX", Frame.OffsetX);
    Writer.KeyInt("OffsetY", Frame.OffsetY);
    Writer.KeyInt("Duration", static_cast<int32_t>(Frame.Duration));
    Writer.Key("DurationMs");
    // Duration is taken as a signed 32-bit value and widened before the multiplication, so large
    // tick counts cannot overflow.
    Writer.Int(int64_t{static_cast<int32_t>(Frame.Duration)} * FrameMilliseconds);
    Writer.KeyBool("MirrorX", Frame.bMirrorX);
    Writer.KeyBool("MirrorY", Frame.bMirrorY);
    Writer.KeyUnsigned("DrawFlags", Frame.DrawFlags);
    Writer.KeyStringView("Blend", BlendName(Frame.DrawFlags));
    Writer.KeyUnsigned("EventFlags", Frame.EventFlags);
    Writer.KeyUnsigned("EventValue", Frame.EventValue);
    // When bit 0 of EventFlags is set, EventValue is read as a 1-based index into SoundNames. A
    // value outside 1 to the sound count simply omits the Sound key.
    if ((Frame.EventFlags & 1) != 0 && Frame.EventValue >= 1 && Frame.EventValue <= SoundNames.size())
    {
        Writer.KeyString("Sound", SoundNames[Frame.EventValue - 1]);
    }
    Writer.EndObject();
}

void WriteAnimations(FJsonWriter& Writer, const FGafContents& Contents, const FSheetLayout& Layout,
                     const std::vector<std::string>& SoundNames)
{
    Writer.Key("Animations");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Contents.Animations.size(); ++Index)
    {
        const FGafAnimation& Animation = Contents.Animations[Index];
        Writer.BeginObject();
        Writer.KeyString("Name", Animation.Name);
        Writer.Key("FirstCell");
        // This is -1 for an animation that shows no valid bitmap.
        Writer.Int(Layout.FirstCells[Index]);
        Writer.KeyUnsigned("Flags", Animation.Flags);
        // GafJsonRead sets bits 0x2, 0x20 and 0x40 from these three bools when the JSON is read
        // back.
        Writer.KeyBool("Loop", (Animation.Flags & 0x2) != 0);
        Writer.KeyBool("PingPong", (Animation.Flags & 0x20) != 0);
        Writer.KeyBool("Reverse", (Animation.Flags & 0x40) != 0);
        Writer.KeyUnsigned("LoopStart", Animation.LoopStart);
        Writer.Key("Frames");
        Writer.BeginArray();
        for (const FGafFrame& Frame : Animation.Frames)
        {
            WriteFrame(Writer, Frame, SoundNames);
        }
        Writer.EndArray();
        Writer.EndObject();
    }
    Writer.EndArray();
}

// Lists the distinct valid bitmap numbers of glyphs and overlays, in order of first use, and marks
// each one in Used. Zero and out-of-range numbers are skipped.
std::vector<uint32_t> FontPageList(const FGafFont& Font, FGafContents& Contents)
{
    std::vector<uint32_t> PageList;
    const auto Take = [&](uint32_t Number)
    {
        if (!IsValidBitmap(Number, Contents.Bitmaps.size()))
        {
            return;
        }
        Contents.Used[Number - 1] = true;
        if (std::find(PageList.begin(), PageList.end(), Number) == PageList.end())
        {
            PageList.push_back(Number);
        }
    };
    for (const FGafGlyph& Glyph : Font.Glyphs)
    {
        Take(Glyph.Bitmap);
        Take(Glyph.OverlayBitmap);
    }
    return PageList;
}

void WriteGlyphs(FJsonWriter& Writer, const FGafFont& Font, const FCodePageTable& Table)
{
    Writer.Key("Glyphs");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Font.Glyphs.size(); ++Index)
    {
        const FGafGlyph& Glyph = Font.Glyphs[Index];
        // A glyph whose six fields are all zero is left out. The reader zeroes every glyph before
        // reading, so a left-out glyph comes back unchanged.
        if (Glyph.Bitmap == 0 && Glyph.OffsetX == 0 && Glyph.OffsetY == 0 && Glyph.OverlayBitmap == 0 &&
            Glyph.OverlayOffsetX == 0 && Glyph.OverlayOffsetY == 0)
        {
            continue;
        }
        Writer.BeginObject();
        // Glyph slot i stands for character byte i+1.
        Writer.KeyUnsigned("Byte", static_cast<uint32_t>(Index + 1));
        Writer.KeyUnsigned("Code", GlyphCodePoint(static_cast<uint32_t>(Index + 1), Table));
        Writer.KeyUnsigned("Bitmap", Glyph.Bitmap);
        Writer.KeyInt("OffsetX", Glyph.OffsetX);
        Writer.KeyInt("OffsetY", Glyph.OffsetY);
        Writer.KeyUnsigned("OverlayBitmap", Glyph.OverlayBitmap);
        Writer.KeyInt("OverlayOffsetX", Glyph.OverlayOffsetX);
        Writer.KeyInt("OverlayOffsetY", Glyph.OverlayOffsetY);
        Writer.EndObject();
    }
    Writer.EndArray();
}

// The font's JSON object is opened before the pages are written, because WriteSheetPages writes
// into the same Writer. The .fnt text is built after the pages, since it needs their Places. A
// font with no valid bitmaps gets no page file and an empty page name.
bool WriteFont(FGafOutput& Out, FGafContents& Contents, size_t FontIndex, const FCodePageTable& Table)
{
    const FGafFont& Font = Contents.Fonts[FontIndex];
    const uint32_t Number = static_cast<uint32_t>(FontIndex + 1);
    const std::vector<uint32_t> PageList = FontPageList(Font, Contents);
    FJsonWriter& Writer = Out.Writer;
    Writer.BeginObject();
    // The page is named after the .fnt file, so both names must be free.
    const std::string Base =
        UniqueFileNameForAll(Out.Context, Out.Folder, fmt::format("Font{}", Number), {"fnt", "png"});
    std::vector<FSheetPlace> Places;
    std::string PageFileName;
    if (!PageList.empty())
    {
        if (!WriteSheetPages(Out.Context, Out.Entry, Writer, Base + ".png", Contents.Pictures, PageList, &Places))
        {
            return false;
        }
        PageFileName = std::string(LastTreeComponent(Base)) + ".png";
    }
    const std::string FontText =
        BuildBmFontText(Font, Out.Name, Number, PageFileName, Contents.Bitmaps, PageList, Places, Table);
    if (!WriteOutputText(Out.Context, Out.Entry, Base + ".fnt", FontText))
    {
        return false;
    }
    Writer.KeyString("File", std::string(LastTreeComponent(Base)) + ".fnt");
    Writer.KeyUnsigned("Flags", Font.Flags);
    Writer.KeyBool("Proportional", (Font.Flags & 1) != 0);
    Writer.KeyInt("LineGap", Font.LineGap);
    Writer.KeyInt("CharSpacing", Font.CharSpacing);
    Writer.KeyInt("Advance", Font.Advance);
    Writer.KeyInt("LineHeight", Font.LineHeight);
    Writer.KeyInt("Baseline", Font.Baseline);
    Writer.KeyUnsigned("DrawMode", Font.DrawMode);
    Writer.KeyUnsigned("Alpha", Font.Alpha);
    Writer.KeyUnsigned("Diffuse", Font.Diffuse);
    Writer.KeyUnsigned("Specular", Font.Specular);
    WriteGlyphs(Writer, Font, Table);
    Writer.EndObject();
    return true;
}

// Pages every bitmap that is still unmarked after the sheet and the fonts have been written. The
// Leftovers key appears only when at least one such bitmap exists.
bool WriteLeftovers(FGafOutput& Out, const FGafContents& Contents)
{
    std::vector<uint32_t> Leftovers;
    for (size_t Index = 0; Index < Contents.Used.size(); ++Index)
    {
        if (!Contents.Used[Index])
        {
            Leftovers.push_back(static_cast<uint32_t>(Index + 1));
        }
    }
    if (Leftovers.empty())
    {
        return true;
    }
    Out.Writer.Key("Leftovers");
    Out.Writer.BeginObject();
    const std::string Base = UniqueFileName(Out.Context, Out.Folder, "Bitmaps", "png");
    if (!WriteSheetPages(Out.Context, Out.Entry, Out.Writer, Base + ".png", Contents.Pictures, Leftovers, nullptr,
                         Contents.Bitmaps))
    {
        return false;
    }
    Out.Writer.EndObject();
    return true;
}
} // namespace

std::string_view BlendName(uint32_t DrawFlags)
{
    // Bit 0 is masked out, so DrawFlags 7 and 6 both give Additive.
    const uint32_t Mode = DrawFlags & 0xFE;
    if (Mode == 6)
    {
        return "Additive";
    }
    if (Mode == 8)
    {
        return "InverseSource";
    }
    return "Normal";
}

// The folder is BasePath itself, and the file names are based on its last component. The JSON is
// written last, to Folder/Name.json. Any earlier failure returns false before the JSON is written.
bool ExportGaf(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
               std::span<const uint8_t> Bytes, const FCodePageTable& Table)
{
    FGafOutput Out{Context, Entry, std::string(BasePath), std::string(LastTreeComponent(BasePath)), {}};
    FGafContents Contents = DecodeContents(Bytes, Table);
    std::vector<std::string> SoundNames;
    if (!WriteSounds(Out, Contents, SoundNames))
    {
        return false;
    }

    FJsonWriter& Writer = Out.Writer;
    Writer.BeginObject();
    Writer.KeyInt("FrameMilliseconds", FrameMilliseconds);
    WriteBitmapList(Writer, Contents);
    const FSheetLayout Layout = LayOutSheet(Contents);
    std::string SheetName;
    if (Layout.bAnyFrame)
    {
        const auto Written = WriteAnimationSheet(Out, Contents, Layout);
        if (!Written)
        {
            return false;
        }
        SheetName = *Written;
    }
    // The image name is empty when no frame showed a bitmap.
    Writer.KeyString("Image", SheetName);
    Writer.Key("Columns");
    Writer.Int(static_cast<int64_t>(Layout.Columns));
    Writer.Key("Rows");
    Writer.Int(static_cast<int64_t>(Layout.Rows));
    Writer.Key("CellWidth");
    Writer.Int(static_cast<int64_t>(Layout.CellWidth));
    Writer.Key("CellHeight");
    Writer.Int(static_cast<int64_t>(Layout.CellHeight));
    Writer.Key("PivotX");
    // The pivot is the frame origin's offset inside a cell, the negated corner of the union box.
    // For example, a Left of -8 gives PivotX 8.
    Writer.Int(-Layout.Left);
    Writer.Key("PivotY");
    Writer.Int(-Layout.Top);
    WriteAnimations(Writer, Contents, Layout, SoundNames);
    Writer.Key("Sounds");
    Writer.BeginArray();
    for (const std::string& Name : SoundNames)
    {
        Writer.String(Name);
    }
    Writer.EndArray();
    Writer.Key("Fonts");
    Writer.BeginArray();
    for (size_t Index = 0; Index < Contents.Fonts.size(); ++Index)
    {
        if (!WriteFont(Out, Contents, Index, Table))
        {
            return false;
        }
    }
    Writer.EndArray();
    if (!WriteLeftovers(Out, Contents))
    {
        return false;
    }
    Writer.EndObject();
    return WriteOutputText(Context, Entry, fmt::format("{}/{}.json", Out.Folder, Out.Name), Writer.Text);
}
