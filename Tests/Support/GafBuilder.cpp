/*
 * Assembles GAF items in memory for tests. The Add methods collect bitmaps, animations and already
 * encoded sounds. Items turns each collection into a tagged item through MakeGafItem, which keeps
 * four byte streams and the record sizes of streams 0 and 2. Build hands those items to WriteGaf.
 * Numbers returned by the Add methods count from 1, in the order things are added.
 */
#include "Support/GafBuilder.h"

#include "Core/LittleEndian.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSounds.h"

#include <stdexcept>

namespace Fixture
{
namespace
{
// Bits 8 and 9 of a frame's stored flags. AppendFrameRecord takes them from bMirrorX and bMirrorY,
// never from DrawFlags.
constexpr uint32_t MirrorXBit = 1u << 8;
constexpr uint32_t MirrorYBit = 1u << 9;

void AppendI32(std::vector<uint8_t>& Out, int32_t Value)
{
    AppendU32(Out, static_cast<uint32_t>(Value));
}

void PadTo4(std::vector<uint8_t>& Out, uint8_t Filler = 0)
{
    while (Out.size() % 4 != 0)
    {
        Out.push_back(Filler);
    }
}

// Eleven words make 44 bytes, the record size SpriteItem gives stream 0. The eighth and ninth
// words negate the far corner: an 8 by 8 bitmap at X 2, Y 3 gives -10 and -11.
void AppendSpriteRecord(std::vector<uint8_t>& Out, const FBitmap& Bitmap)
{
    const auto Width = static_cast<int32_t>(Bitmap.Width);
    const auto Height = static_cast<int32_t>(Bitmap.Height);
    for (const int32_t Word :
         {0, Width, Height, 0, Bitmap.X, Bitmap.Y, 0, -(Width + Bitmap.X), -(Height + Bitmap.Y), 0, 0})
    {
        AppendI32(Out, Word);
    }
}

// Seven words make 28 bytes, the frame record size AnimationItem gives stream 2. Every DrawFlags
// bit but the two mirror bits is kept: DrawFlags 0x301 with only bMirrorY set stores 0x201.
void AppendFrameRecord(std::vector<uint8_t>& Out, const FGafFrame& Frame)
{
    const uint32_t Flags = (Frame.DrawFlags & ~(MirrorXBit | MirrorYBit)) | (Frame.bMirrorX ? MirrorXBit : 0) |
                           (Frame.bMirrorY ? MirrorYBit : 0);
    AppendU32(Out, Frame.Bitmap);
    // Stored offsets are not negated; the reader mirrors them.
    AppendI32(Out, Frame.bMirrorX ? -Frame.OffsetX : Frame.OffsetX);
    AppendI32(Out, Frame.bMirrorY ? -Frame.OffsetY : Frame.OffsetY);
    AppendU32(Out, Flags);
    AppendU32(Out, Frame.EventFlags);
    AppendU32(Out, Frame.EventValue);
    AppendU32(Out, Frame.Duration);
}
} // namespace

FBitmap CountingBitmap(uint32_t Width, uint32_t Height, uint16_t First)
{
    // Starts from a zeroed bitmap of that size. The 16-bit cast wraps, so with First 65535 the
    // second pixel is 0.
    FBitmap Bitmap = SolidBitmap(Width, Height, 0);
    for (size_t Index = 0; Index < Bitmap.Pixels.size(); ++Index)
    {
        Bitmap.Pixels[Index] = static_cast<uint16_t>(First + Index);
    }
    return Bitmap;
}

FGafAnimation SimpleAnimation(std::string Name, std::initializer_list<uint32_t> Bitmaps, uint32_t Duration, bool bLoop)
{
    FGafAnimation Animation;
    Animation.Name = std::move(Name);
    Animation.Flags = bLoop ? 2 : 0;
    Animation.LoopStart = 1;
    for (const uint32_t Bitmap : Bitmaps)
    {
        FGafFrame Frame;
        Frame.Bitmap = Bitmap;
        Frame.Duration = Duration;
        Animation.Frames.push_back(Frame);
    }
    return Animation;
}

std::vector<uint8_t> EncodeBitmapRecord(const FBitmap& Bitmap, uint32_t ExtraBytes)
{
    // DataSize counts the pixel bytes rounded up to 4, plus ExtraBytes, and not the 68-byte head.
    // A 3 by 1 bitmap has 6 pixel bytes, so DataSize is 8 and the whole record is 76 bytes.
    const uint32_t PixelBytes = 2 * Bitmap.Width * Bitmap.Height;
    const uint32_t DataSize = ((PixelBytes + 3) & ~3u) + ExtraBytes;
    std::vector<uint8_t> Out;
    AppendU32(Out, GafTagBmp);
    AppendU32(Out, DataSize);
    // Fields sit at fixed offsets with zeros between them: width at 32, height at 36, row bytes
    // rounded up to 8 at 40 (width 3 gives 8), then width-1, height-1 and the key colour from 52,
    // and pixels from 68.
    Out.resize(32, 0);
    AppendU32(Out, Bitmap.Width);
    AppendU32(Out, Bitmap.Height);
    AppendU32(Out, (2 * Bitmap.Width + 7) & ~7u);
    Out.resize(52, 0);
    AppendU32(Out, Bitmap.Width - 1);
    AppendU32(Out, Bitmap.Height - 1);
    AppendU16(Out, Bitmap.KeyColour);
    Out.resize(68, 0);
    for (const uint16_t Pixel : Bitmap.Pixels)
    {
        AppendU16(Out, Pixel);
    }
    PadTo4(Out);
    Out.resize(Out.size() + ExtraBytes, 0xEE);
    return Out;
}

std::vector<uint8_t> EncodeSoundRecord(uint32_t SampleRate, uint32_t Bits, uint32_t Channels, uint32_t Frames,
                                       std::span<const uint8_t> Pcm)
{
    // The data is padded first and that padded size goes into the record, so 6 bytes of PCM give a
    // size of 8. Rate, bits, channels and frames sit at offsets 20 to 36, with the data after
    // them.
    std::vector<uint8_t> Data(Pcm.begin(), Pcm.end());
    PadTo4(Data);
    std::vector<uint8_t> Out;
    AppendU32(Out, GafTagSnd);
    AppendU32(Out, static_cast<uint32_t>(Data.size()));
    Out.resize(20, 0);
    for (const uint32_t Word : {SampleRate, Bits, Channels, Frames})
    {
        AppendU32(Out, Word);
    }
    Out.insert(Out.end(), Data.begin(), Data.end());
    return Out;
}

uint32_t FGafBuilder::AddBitmap(FBitmap Bitmap)
{
    BitmapList.push_back(std::move(Bitmap));
    return static_cast<uint32_t>(BitmapList.size());
}

uint32_t FGafBuilder::AddAnimation(FGafAnimation Animation)
{
    AnimationList.push_back(std::move(Animation));
    return static_cast<uint32_t>(AnimationList.size());
}

uint32_t FGafBuilder::AddSound(const Sound::FSample& Sample)
{
    // An empty record for the writer to fill in.
    const auto Placeholder = EncodeSoundRecord(Sample.SampleRate, 16, Sample.Channels, 0, {});
    SoundStream.insert(SoundStream.end(), Placeholder.begin(), Placeholder.end());
    // SoundCount is still the 0-based index of the placeholder, which tells the writer which
    // record of the stream to fill. The count rises only when the writer succeeds.
    if (!EncodeGafSound(SoundStream, SoundCount, Sample))
    {
        throw std::runtime_error("GafBuilder: the sound writer refused a sample");
    }
    return ++SoundCount;
}

uint32_t FGafBuilder::AddPcmSound(uint32_t SampleRate, uint32_t Bits, uint32_t Channels, std::span<const uint8_t> Pcm)
{
    // Frames round down: 7 bytes of 16-bit mono give 3 frames, and 8 bytes of 16-bit stereo give
    // 2.
    const uint32_t Frames = static_cast<uint32_t>(Pcm.size() / (Bits / 8) / Channels);
    const auto Record = EncodeSoundRecord(SampleRate, Bits, Channels, Frames, Pcm);
    SoundStream.insert(SoundStream.end(), Record.begin(), Record.end());
    return ++SoundCount;
}

void FGafBuilder::AddItem(FGafItem Item)
{
    ExtraItems.push_back(std::move(Item));
}

FGafItem FGafBuilder::SpriteItem() const
{
    // Entry i of each of the three streams belongs to bitmap i: a 44-byte sprite record, a BMP_
    // record of its own length, and a 20-byte record of 0, 0, width, height, 0.
    std::vector<uint8_t> Records;
    std::vector<uint8_t> BitmapStream;
    std::vector<uint8_t> Sizes;
    for (const FBitmap& Bitmap : BitmapList)
    {
        AppendSpriteRecord(Records, Bitmap);
        const auto Record = EncodeBitmapRecord(Bitmap);
        BitmapStream.insert(BitmapStream.end(), Record.begin(), Record.end());
        for (const uint32_t Word : {0u, 0u, Bitmap.Width, Bitmap.Height, 0u})
        {
            AppendU32(Sizes, Word);
        }
    }
    return MakeGafItem(GafTagGob, std::move(Records), 44, std::move(BitmapStream), std::move(Sizes), 20);
}

FGafItem FGafBuilder::AnimationItem() const
{
    // Each animation has a 32-byte head: frame count, flags, loop start, then 20 zero bytes. The
    // frames of all animations follow one another in stream 2, so an animation's frames start
    // after the frame counts of those before it.
    std::vector<uint8_t> Heads;
    std::vector<uint8_t> Frames;
    for (const FGafAnimation& Animation : AnimationList)
    {
        AppendU32(Heads, static_cast<uint32_t>(Animation.Frames.size()));
        AppendU32(Heads, Animation.Flags);
        AppendU32(Heads, Animation.LoopStart);
        Heads.resize(Heads.size() + 20, 0);
        for (const FGafFrame& Frame : Animation.Frames)
        {
            AppendFrameRecord(Frames, Frame);
        }
    }
    return MakeGafItem(GafTagAnm, std::move(Heads), 32, {}, std::move(Frames), 28);
}

FGafItem FGafBuilder::NameItem() const
{
    // Only named animations get a name record. Number is Index + 1 over all animations, so a name
    // still points at the right animation when unnamed ones are skipped.
    std::vector<uint8_t> Groups;
    std::vector<uint8_t> Records;
    std::vector<uint8_t> Bytes;
    uint32_t Count = 0;
    for (size_t Index = 0; Index < AnimationList.size(); ++Index)
    {
        const std::string& Name = AnimationList[Index].Name;
        if (Name.empty())
        {
            continue;
        }
        // The name bytes plus at least one zero, rounded to 4: "run" takes 4 bytes and "idle"
        // takes 8.
        const auto Length = static_cast<uint32_t>((Name.size() + 4) & ~size_t{3});
        for (const uint32_t Word : {Length, static_cast<uint32_t>(Index + 1), 0u})
        {
            AppendU32(Records, Word);
        }
        Bytes.insert(Bytes.end(), Name.begin(), Name.end());
        Bytes.resize(Bytes.size() + (Length - Name.size()), 0);
        ++Count;
    }
    // One group head, holding the count and the ANM_ tag, covers all names. With no names, the
    // item keeps empty streams.
    if (Count != 0)
    {
        AppendU32(Groups, Count);
        AppendU32(Groups, GafTagAnm);
    }
    return MakeGafItem(GafTagNam, std::move(Groups), 8, {}, std::move(Records), 12, std::move(Bytes));
}

FGafItem FGafBuilder::SoundItem() const
{
    return MakeGafItem(GafTagSmp, {}, 0, SoundStream);
}

std::vector<FGafItem> FGafBuilder::Items() const
{
    std::vector<FGafItem> Items;
    if (!BitmapList.empty())
    {
        Items.push_back(SpriteItem());
    }
    if (!AnimationList.empty())
    {
        Items.push_back(AnimationItem());
        Items.push_back(NameItem());
    }
    if (SoundCount != 0)
    {
        Items.push_back(SoundItem());
    }
    Items.insert(Items.end(), ExtraItems.begin(), ExtraItems.end());
    return Items;
}

std::vector<uint8_t> FGafBuilder::Build() const
{
    return WriteGaf(Items());
}

// Descriptor slots 1 and 4 hold the record sizes, and the other slots keep their defaults. Streams
// always has four entries, empty ones included.
FGafItem MakeGafItem(uint32_t Tag, std::vector<uint8_t> Stream0, uint32_t RecordSize0, std::vector<uint8_t> Stream1,
                     std::vector<uint8_t> Stream2, uint32_t RecordSize2, std::vector<uint8_t> Stream3)
{
    FGafItem Item;
    Item.Tag = Tag;
    Item.Descriptor[1] = RecordSize0;
    Item.Descriptor[4] = RecordSize2;
    Item.Streams = {std::move(Stream0), std::move(Stream1), std::move(Stream2), std::move(Stream3)};
    return Item;
}
} // namespace Fixture
