/*
 * Reads the animations of a GAF file into FGafAnimation values and refuses the whole file on any
 * inconsistency. DecodeGafAnimations finds the ANM and NAM entries and checks that their streams
 * hold whole records. It then decodes frames per animation header in one pass over the frame
 * stream. Next it applies the NAM records, naming animations from groups tagged ANM, and finally
 * shares the file's sounds among all animations. A file with neither entry decodes to an empty
 * list, since FindGafEntry gives an empty entry for a missing tag.
 */
#include "Core/LittleEndian.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"

#include <limits>

namespace
{
constexpr size_t AnimationHeadSize = 32;
constexpr size_t FrameRecordSize = 28;
constexpr size_t NameGroupSize = 8;
constexpr size_t NameRecordSize = 12;
constexpr uint32_t MirrorXBit = 1u << 8;
constexpr uint32_t MirrorYBit = 1u << 9;

// Record counts later come from dividing these sizes, so whole records here mean no partial record
// is left behind.
bool HasRecordLayout(const FGafEntry& Animations, const FGafEntry& Names)
{
    return Animations.Streams[0].size() % AnimationHeadSize == 0 &&
           Animations.Streams[2].size() % FrameRecordSize == 0 && Names.Streams[0].size() % NameGroupSize == 0 &&
           Names.Streams[2].size() % NameRecordSize == 0;
}

// An offset mirrored on its axis is negated; -2^31 has no negation.
std::optional<int32_t> MirroredOffset(int32_t Stored, bool bMirror)
{
    if (!bMirror)
    {
        return Stored;
    }
    if (Stored == std::numeric_limits<int32_t>::min())
    {
        return std::nullopt;
    }
    return -Stored;
}

// Record words: bitmap at 0, X at 4, Y at 8, draw flags at 12, event flags at 16, event value at
// 20 and duration at 24. Bitmap values from 0 up to BitmapCount pass.
std::optional<FGafFrame> DecodeFrame(std::span<const uint8_t> Record, uint64_t BitmapCount)
{
    FGafFrame Frame;
    Frame.Bitmap = ReadU32(Record, 0);
    if (Frame.Bitmap > BitmapCount)
    {
        return std::nullopt;
    }
    // DrawFlags keeps the mirror bits as well; the writer ignores them there and uses the
    // booleans.
    Frame.DrawFlags = ReadU32(Record, 12);
    Frame.bMirrorX = (Frame.DrawFlags & MirrorXBit) != 0;
    Frame.bMirrorY = (Frame.DrawFlags & MirrorYBit) != 0;
    const auto OffsetX = MirroredOffset(ReadI32(Record, 4), Frame.bMirrorX);
    const auto OffsetY = MirroredOffset(ReadI32(Record, 8), Frame.bMirrorY);
    if (!OffsetX || !OffsetY)
    {
        return std::nullopt;
    }
    Frame.OffsetX = *OffsetX;
    Frame.OffsetY = *OffsetY;
    Frame.EventFlags = ReadU32(Record, 16);
    Frame.EventValue = ReadU32(Record, 20);
    Frame.Duration = ReadU32(Record, 24);
    return Frame;
}

std::optional<std::vector<FGafAnimation>> DecodeAnimationRecords(const FGafEntry& Entry, uint64_t BitmapCount)
{
    const std::span<const uint8_t> Heads = Entry.Streams[0];
    const std::span<const uint8_t> Frames = Entry.Streams[2];
    // One animation per 32-byte header; frames are taken from the frame stream in header order.
    std::vector<FGafAnimation> Animations(Heads.size() / AnimationHeadSize);
    size_t Cursor = 0;
    for (size_t Index = 0; Index < Animations.size(); ++Index)
    {
        const size_t Head = Index * AnimationHeadSize;
        const uint32_t FrameCount = ReadU32(Heads, Head);
        // Compared against the whole records left, so a huge count cannot overflow. Example: frame
        // counts 3 and 2 need exactly 140 bytes of frames.
        if (FrameCount > (Frames.size() - Cursor) / FrameRecordSize)
        {
            return std::nullopt;
        }
        FGafAnimation& Animation = Animations[Index];
        Animation.Flags = ReadU32(Heads, Head + 4);
        Animation.LoopStart = ReadU32(Heads, Head + 8);
        Animation.Frames.reserve(FrameCount);
        for (uint32_t Frame = 0; Frame < FrameCount; ++Frame, Cursor += FrameRecordSize)
        {
            auto Decoded = DecodeFrame(Frames.subspan(Cursor, FrameRecordSize), BitmapCount);
            if (!Decoded)
            {
                return std::nullopt;
            }
            Animation.Frames.push_back(*Decoded);
        }
    }
    // Frame records that no header counts make the file invalid.
    if (Cursor != Frames.size())
    {
        return std::nullopt;
    }
    return Animations;
}

// The name of one record: the bytes before the first NUL among its Length
// bytes; a record without a NUL is malformed.
std::optional<std::string> ReadName(std::span<const uint8_t> Bytes)
{
    for (size_t Index = 0; Index < Bytes.size(); ++Index)
    {
        if (Bytes[Index] == 0)
        {
            return std::string(Bytes.begin(), Bytes.begin() + static_cast<ptrdiff_t>(Index));
        }
    }
    return std::nullopt;
}

struct FNameCursor
{
    size_t Record = 0;
    size_t Byte = 0;
};

// One name record: checks it, names its animation when the group names
// animations, and moves the cursors past it.
bool ApplyNameRecord(const FGafEntry& Names, FNameCursor& Cursor, bool bNamesAnimations,
                     std::vector<FGafAnimation>& Animations)
{
    const std::span<const uint8_t> Records = Names.Streams[2];
    const std::span<const uint8_t> Bytes = Names.Streams[3];
    const uint32_t Length = ReadU32(Records, Cursor.Record);
    const uint32_t Number = ReadU32(Records, Cursor.Record + 4);
    // A Length of 0 could hold no NUL; the check also keeps the name bytes inside the stream.
    if (Length == 0 || Length > Bytes.size() - Cursor.Byte)
    {
        return false;
    }
    auto Name = ReadName(Bytes.subspan(Cursor.Byte, Length));
    if (!Name)
    {
        return false;
    }
    // Records in other groups are checked and skipped, but their names are not used.
    if (bNamesAnimations)
    {
        if (Number == 0 || Number > Animations.size())
        {
            return false;
        }
        // Numbers are 1-based; a later record for the same animation replaces the earlier name.
        Animations[Number - 1].Name = std::move(*Name);
    }
    Cursor.Record += NameRecordSize;
    Cursor.Byte += Length;
    return true;
}

bool ApplyNames(const FGafEntry& Names, std::vector<FGafAnimation>& Animations)
{
    const std::span<const uint8_t> Groups = Names.Streams[0];
    const size_t RecordBytes = Names.Streams[2].size();
    FNameCursor Cursor;
    for (size_t Group = 0; Group < Groups.size(); Group += NameGroupSize)
    {
        const uint32_t Count = ReadU32(Groups, Group);
        const bool bNamesAnimations = ReadU32(Groups, Group + 4) == GafTagAnm;
        // Checked per group against the records left, as a division so that Count cannot overflow.
        if (Count > (RecordBytes - Cursor.Record) / NameRecordSize)
        {
            return false;
        }
        for (uint32_t Record = 0; Record < Count; ++Record)
        {
            if (!ApplyNameRecord(Names, Cursor, bNamesAnimations, Animations))
            {
                return false;
            }
        }
    }
    // Every record and every name byte must belong to some group.
    return Cursor.Record == RecordBytes && Cursor.Byte == Names.Streams[3].size();
}

bool AttachSounds(std::span<const uint8_t> File, std::vector<FGafAnimation>& Animations)
{
    auto Sounds = DecodeGafSounds(File);
    if (!Sounds)
    {
        return false;
    }
    // With no sounds, Sounds stays unset on every animation.
    if (Sounds->empty())
    {
        return true;
    }
    // One shared vector serves all animations rather than a copy for each.
    const auto Shared = std::make_shared<std::vector<Sound::FSample>>(std::move(*Sounds));
    for (FGafAnimation& Animation : Animations)
    {
        Animation.Sounds = Shared;
    }
    return true;
}
} // namespace

std::optional<std::vector<FGafAnimation>> DecodeGafAnimations(std::span<const uint8_t> File, uint64_t BitmapCount)
{
    const auto AnimationEntry = FindGafEntry(File, GafTagAnm);
    const auto NameEntry = FindGafEntry(File, GafTagNam);
    // HasRecordLayout runs before any decoding so the fixed-offset reads below stay in bounds.
    if (!AnimationEntry || !NameEntry || !HasRecordLayout(*AnimationEntry, *NameEntry))
    {
        return std::nullopt;
    }
    auto Animations = DecodeAnimationRecords(*AnimationEntry, BitmapCount);
    if (!Animations || !ApplyNames(*NameEntry, *Animations) || !AttachSounds(File, *Animations))
    {
        return std::nullopt;
    }
    return Animations;
}
