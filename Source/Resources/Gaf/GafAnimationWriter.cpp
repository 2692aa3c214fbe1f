/*
 * Writes edited animations back into the ANM and NAM items of a parsed GAF, keeping as many old
 * bytes as still fit. WriteGafAnimations rebuilds the ANM header stream on the old headers and
 * writes the frame stream from scratch. RebuildNames then walks the old NAM groups with NextGroup.
 * It copies each group verbatim unless it is an animation-name group whose names, read by
 * GroupNames, differ from WantedNames. Such a group, or a missing one, is replaced by a fresh
 * group from WriteGafNames. Only streams 0 and 2 of ANM and streams 0, 2 and 3 of NAM are touched.
 */
#include "Resources/Gaf/GafWriters.h"

#include "Core/LittleEndian.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
// These sizes agree with the reader in GafAnimations.cpp: 32-byte animation headers, 8-byte name
// groups (count, tag) and 12-byte name records (length, animation number, a third word).
constexpr size_t AnimationHeaderSize = 32;
constexpr size_t NameGroupSize = 8;
constexpr size_t NameRecordSize = 12;
constexpr uint32_t MirrorXFlag = 0x100;
constexpr uint32_t MirrorYFlag = 0x200;

using FNamePairs = std::vector<std::pair<uint32_t, std::string>>;

// Finds the first item with the tag; any later item with the same tag is left alone.
std::vector<FGafItem>::iterator FindItem(std::vector<FGafItem>& Items, uint32_t Tag)
{
    return std::find_if(Items.begin(), Items.end(), [Tag](const FGafItem& Item) { return Item.Tag == Tag; });
}

std::vector<uint8_t> EncodeAnimationHeaders(std::span<const uint8_t> OldHeaders,
                                            std::span<const FGafAnimation> Animations)
{
    // Headers start zero-filled. Each one with an old counterpart then gets the old 32 bytes, so
    // the words past offset 12 survive. With 3 old headers and 5 animations, the last two keep
    // zeros there.
    std::vector<uint8_t> Out(Animations.size() * AnimationHeaderSize, 0);
    for (size_t Index = 0; Index < Animations.size(); ++Index)
    {
        const auto Header = std::span(Out).subspan(Index * AnimationHeaderSize, AnimationHeaderSize);
        if (OldHeaders.size() / AnimationHeaderSize > Index)
        {
            std::copy_n(OldHeaders.begin() + Index * AnimationHeaderSize, AnimationHeaderSize, Header.begin());
        }
        WriteU32At(Header, 0, static_cast<uint32_t>(Animations[Index].Frames.size()));
        WriteU32At(Header, 4, Animations[Index].Flags);
        WriteU32At(Header, 8, Animations[Index].LoopStart);
    }
    return Out;
}

// Offsets are stored as drawn unmirrored; the negation wraps like the
// 32-bit value it is.
uint32_t StoredOffset(int32_t Offset, bool bMirrored)
{
    const uint32_t Bits = static_cast<uint32_t>(Offset);
    // Example: an offset of -5 on a mirrored axis is stored as 5, and the reader negates it back
    // to -5.
    return bMirrored ? 0u - Bits : Bits;
}

std::vector<uint8_t> EncodeFrames(std::span<const FGafAnimation> Animations)
{
    std::vector<uint8_t> Out;
    for (const FGafAnimation& Animation : Animations)
    {
        for (const FGafFrame& Frame : Animation.Frames)
        {
            // Mirror bits come only from the booleans; any mirror bits in DrawFlags are masked out
            // so the two cannot disagree.
            const uint32_t Flags = (Frame.bMirrorY ? MirrorYFlag : 0) | (Frame.bMirrorX ? MirrorXFlag : 0) |
                                   (Frame.DrawFlags & ~(MirrorXFlag | MirrorYFlag));
            // Seven words, 28 bytes per frame, with every animation's frames back to back in the
            // order the header frame counts expect.
            AppendU32(Out, Frame.Bitmap);
            AppendU32(Out, StoredOffset(Frame.OffsetX, Frame.bMirrorX));
            AppendU32(Out, StoredOffset(Frame.OffsetY, Frame.bMirrorY));
            AppendU32(Out, Flags);
            AppendU32(Out, Frame.EventFlags);
            AppendU32(Out, Frame.EventValue);
            AppendU32(Out, Frame.Duration);
        }
    }
    return Out;
}

FNamePairs WantedNames(std::span<const FGafAnimation> Animations)
{
    FNamePairs Names;
    for (size_t Index = 0; Index < Animations.size(); ++Index)
    {
        if (!Animations[Index].Name.empty())
        {
            // Numbers are 1-based animation indices and come out in rising order, the order
            // GroupNames sorts into, so the two lists can be compared directly.
            Names.emplace_back(static_cast<uint32_t>(Index + 1), Animations[Index].Name);
        }
    }
    return Names;
}

// One group of the old name table with its records and name bytes.
struct FNameGroup
{
    std::span<const uint8_t> Head;
    std::span<const uint8_t> Records;
    std::span<const uint8_t> Bytes;
};

// Cuts the next group off the old streams, moving the cursors past it;
// nothing when its records or name bytes are not all there.
std::optional<FNameGroup> NextGroup(const FGafItem& Nam, size_t& GroupAt, size_t& RecordAt, size_t& ByteAt)
{
    const std::span<const uint8_t> Groups = Nam.Streams[0], Records = Nam.Streams[2], Bytes = Nam.Streams[3];
    // The loop in RebuildNames keeps GroupAt below the stream size, so this subtraction cannot
    // wrap.
    if (Groups.size() - GroupAt < NameGroupSize)
    {
        return std::nullopt;
    }
    const uint32_t Count = ReadU32(Groups, GroupAt);
    // Dividing the bytes left, instead of multiplying Count, keeps a huge count from overflowing.
    if ((Records.size() - RecordAt) / NameRecordSize < Count)
    {
        return std::nullopt;
    }
    uint64_t NameBytes = 0;
    for (uint32_t Record = 0; Record < Count; ++Record)
    {
        // Summed in 64 bits, since each length is a full 32-bit word.
        NameBytes += ReadU32(Records, RecordAt + Record * NameRecordSize);
    }
    if (NameBytes > Bytes.size() - ByteAt)
    {
        return std::nullopt;
    }

    FNameGroup Group{Groups.subspan(GroupAt, NameGroupSize), Records.subspan(RecordAt, Count * NameRecordSize),
                     Bytes.subspan(ByteAt, NameBytes)};
    GroupAt += NameGroupSize;
    RecordAt += Group.Records.size();
    ByteAt += Group.Bytes.size();
    return Group;
}

FNamePairs GroupNames(const FNameGroup& Group)
{
    FNamePairs Names;
    size_t ByteAt = 0;
    for (size_t RecordAt = 0; RecordAt < Group.Records.size(); RecordAt += NameRecordSize)
    {
        // A record's bytes start where the previous record's Length ended; NextGroup already
        // checked that they all fit.
        const uint32_t Length = ReadU32(Group.Records, RecordAt);
        const auto Bytes = Group.Bytes.subspan(ByteAt, Length);
        const auto End = std::find(Bytes.begin(), Bytes.end(), uint8_t{0});
        Names.emplace_back(ReadU32(Group.Records, RecordAt + 4), std::string(Bytes.begin(), End));
        ByteAt += Length;
    }
    // Sorting makes the comparison ignore record order, so a group listing animation 2 before
    // animation 1 still matches.
    std::sort(Names.begin(), Names.end());
    return Names;
}

void CopyGroup(const FNameGroup& Group, FGafNameStreams& Out)
{
    Out.Groups.insert(Out.Groups.end(), Group.Head.begin(), Group.Head.end());
    Out.Records.insert(Out.Records.end(), Group.Records.begin(), Group.Records.end());
    Out.Bytes.insert(Out.Bytes.end(), Group.Bytes.begin(), Group.Bytes.end());
}

// The old groups in order with the "ANM_" ones kept when they still name
// the animations as wanted and written afresh otherwise.
std::optional<FGafNameStreams> RebuildNames(const FGafItem& Nam, std::span<const FGafAnimation> Animations)
{
    FGafNameStreams Out;
    if (Nam.Streams[0].empty())
    {
        WriteGafNames(Animations, Out);
        return Out;
    }
    const FNamePairs Wanted = WantedNames(Animations);
    bool bHadAnimationGroup = false;
    size_t GroupAt = 0, RecordAt = 0, ByteAt = 0;
    // Only bytes that some group counts are carried over; records or name bytes past the last
    // group are dropped.
    while (GroupAt < Nam.Streams[0].size())
    {
        const auto Group = NextGroup(Nam, GroupAt, RecordAt, ByteAt);
        if (!Group)
        {
            return std::nullopt;
        }
        // Group head word 4 is the tag of what the group names; groups for other things are
        // carried over untouched.
        if (ReadU32(Group->Head, 4) != GafTagAnm)
        {
            CopyGroup(*Group, Out);
        }
        else if (GroupNames(*Group) == Wanted)
        {
            CopyGroup(*Group, Out);
        }
        else
        {
            // The fresh group holds every named animation. It writes nothing at all when no
            // animation has a name, which drops the old group.
            WriteGafNames(Animations, Out);
        }
        bHadAnimationGroup = bHadAnimationGroup || ReadU32(Group->Head, 4) == GafTagAnm;
    }
    // When NAM had groups but none for animations, the animation group is appended after the
    // others.
    if (!bHadAnimationGroup)
    {
        WriteGafNames(Animations, Out);
    }
    return Out;
}
} // namespace

void WriteGafNames(std::span<const FGafAnimation> Animations, FGafNameStreams& Out)
{
    uint32_t Written = 0;
    for (size_t Index = 0; Index < Animations.size(); ++Index)
    {
        const std::string& Name = Animations[Index].Name;
        if (Name.empty())
        {
            continue;
        }
        // Leaves room for the name plus at least one NUL, rounded to 4: "run" takes 4 bytes and
        // "walk" takes 8.
        const size_t Length = (Name.size() + 4) & ~size_t{3};
        AppendU32(Out.Records, static_cast<uint32_t>(Length));
        AppendU32(Out.Records, static_cast<uint32_t>(Index + 1));
        AppendU32(Out.Records, 0);
        Out.Bytes.insert(Out.Bytes.end(), Name.begin(), Name.end());
        Out.Bytes.insert(Out.Bytes.end(), Length - Name.size(), 0);
        ++Written;
    }
    // No head is written for a group with no records, so the NAM streams gain nothing.
    if (Written == 0)
    {
        return;
    }
    AppendU32(Out.Groups, Written);
    AppendU32(Out.Groups, GafTagAnm);
}

bool WriteGafAnimations(std::vector<FGafItem>& Items, std::span<const FGafAnimation> Animations)
{
    const auto Anm = FindItem(Items, GafTagAnm);
    const auto Nam = FindItem(Items, GafTagNam);
    const bool bAnyName = std::any_of(Animations.begin(), Animations.end(),
                                      [](const FGafAnimation& Animation) { return !Animation.Name.empty(); });
    if (Anm == Items.end())
    {
        // Without an ANM item nothing can be stored, which is a success only when there is nothing
        // to store.
        return Animations.empty();
    }
    // Names need a NAM item; unnamed animations can be written without one.
    if (Nam == Items.end() && bAnyName)
    {
        return false;
    }

    Anm->Streams[0] = EncodeAnimationHeaders(Anm->Streams[0], Animations);
    Anm->Streams[2] = EncodeFrames(Animations);
    if (Nam == Items.end())
    {
        return true;
    }

    // A false from here comes after the ANM streams have already been replaced.
    auto Names = RebuildNames(*Nam, Animations);
    if (!Names)
    {
        return false;
    }
    Nam->Streams[0] = std::move(Names->Groups);
    Nam->Streams[2] = std::move(Names->Records);
    Nam->Streams[3] = std::move(Names->Bytes);
    return true;
}
