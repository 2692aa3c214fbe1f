/*
 * Reads an edited GAF JSON document back into animations and font metrics. For the loop,
 * ping-pong, reverse, proportional and mirror bits, the document's bools override the matching
 * bits of its raw Flags and DrawFlags. Fonts are read over copies of the source fonts, so fields
 * the JSON does not carry keep their source values. Each glyph table is zeroed before its listed
 * glyphs are filled in.
 */
#include "Tools/Gaf/GafJsonRead.h"

#include "Tools/JsonNumbers.h"

namespace
{
constexpr uint32_t LoopBit = 1u << 1;
constexpr uint32_t PingPongBit = 1u << 5;
constexpr uint32_t ReverseBit = 1u << 6;
constexpr uint32_t ProportionalBit = 1u;
// The writer takes the mirror bits of a frame from its flags.
constexpr uint32_t MirrorXBit = 1u << 8;
constexpr uint32_t MirrorYBit = 1u << 9;

// Word, Signed and Flag read one member through the JsonNumbers helpers.
uint32_t Word(const FJsonValue& Object, std::string_view Key)
{
    return JsonWord(FindJsonMember(Object, Key));
}

int32_t Signed(const FJsonValue& Object, std::string_view Key)
{
    return JsonInt32(FindJsonMember(Object, Key));
}

bool Flag(const FJsonValue& Object, std::string_view Key)
{
    return JsonFlag(FindJsonMember(Object, Key));
}

// Sets or clears a single bit. For example, Flags 0x3 with Bit 0x2 and bSet false gives 0x1.
uint32_t WithBit(uint32_t Flags, uint32_t Bit, bool bSet)
{
    return bSet ? (Flags | Bit) : (Flags & ~Bit);
}

FGafFrame ReadFrame(const FJsonValue& Item)
{
    FGafFrame Frame;
    Frame.Bitmap = Word(Item, "Bitmap");
    Frame.OffsetX = Signed(Item, "OffsetX");
    Frame.OffsetY = Signed(Item, "OffsetY");
    Frame.bMirrorX = Flag(Item, "MirrorX");
    Frame.bMirrorY = Flag(Item, "MirrorY");
    // Bits 8 and 9 of DrawFlags are forced to agree with the MirrorX and MirrorY bools.
    Frame.DrawFlags = WithBit(WithBit(Word(Item, "DrawFlags"), MirrorXBit, Frame.bMirrorX), MirrorYBit, Frame.bMirrorY);
    Frame.EventFlags = Word(Item, "EventFlags");
    Frame.EventValue = Word(Item, "EventValue");
    Frame.Duration = Word(Item, "Duration");
    return Frame;
}

FGafGlyph ReadGlyph(const FJsonValue& Item)
{
    return {Word(Item, "Bitmap"),        Signed(Item, "OffsetX"),        Signed(Item, "OffsetY"),
            Word(Item, "OverlayBitmap"), Signed(Item, "OverlayOffsetX"), Signed(Item, "OverlayOffsetY")};
}

bool ReadFont(const FJsonValue& Item, FGafFont& Font)
{
    Font.Flags = WithBit(Word(Item, "Flags"), ProportionalBit, Flag(Item, "Proportional"));
    Font.LineGap = Signed(Item, "LineGap");
    Font.CharSpacing = Signed(Item, "CharSpacing");
    Font.Advance = Signed(Item, "Advance");
    Font.LineHeight = Signed(Item, "LineHeight");
    Font.Baseline = Signed(Item, "Baseline");
    Font.DrawMode = Word(Item, "DrawMode");
    Font.Alpha = Word(Item, "Alpha");
    Font.Diffuse = Word(Item, "Diffuse");
    Font.Specular = Word(Item, "Specular");
    // Zeroed first because the exporter leaves all-zero glyphs out of the JSON. The table size
    // comes from the source font and does not change here.
    std::fill(Font.Glyphs.begin(), Font.Glyphs.end(), FGafGlyph{});
    for (const FJsonValue& Glyph : FindJsonMember(Item, "Glyphs").Items)
    {
        const std::optional<int64_t> Byte = JsonRoundedInteger(FindJsonMember(Glyph, "Byte"));
        // Byte is rounded and must lie between 1 and the glyph count. A single out-of-range glyph
        // fails the whole font list.
        if (!Byte || *Byte < 1 || static_cast<uint64_t>(*Byte) > Font.Glyphs.size())
        {
            return false;
        }
        Font.Glyphs[static_cast<size_t>(*Byte - 1)] = ReadGlyph(Glyph);
    }
    return true;
}
} // namespace

std::vector<FGafAnimation> ReadGafAnimationsJson(const FJsonValue& Document)
{
    std::vector<FGafAnimation> Animations;
    for (const FJsonValue& Item : FindJsonMember(Document, "Animations").Items)
    {
        FGafAnimation Animation;
        Animation.Name = JsonText(FindJsonMember(Item, "Name"));
        Animation.LoopStart = Word(Item, "LoopStart");
        uint32_t Flags = Word(Item, "Flags");
        Flags = WithBit(Flags, LoopBit, Flag(Item, "Loop"));
        Flags = WithBit(Flags, PingPongBit, Flag(Item, "PingPong"));
        Animation.Flags = WithBit(Flags, ReverseBit, Flag(Item, "Reverse"));
        for (const FJsonValue& Frame : FindJsonMember(Item, "Frames").Items)
        {
            Animation.Frames.push_back(ReadFrame(Frame));
        }
        Animations.push_back(std::move(Animation));
    }
    return Animations;
}

// The font count must equal the source's, and each JSON font is read over a copy of the source
// font at the same index.
std::optional<std::vector<FGafFont>> ReadGafFontsJson(const FJsonValue& Document, std::span<const FGafFont> Source)
{
    const std::vector<FJsonValue>& Items = FindJsonMember(Document, "Fonts").Items;
    if (Items.size() != Source.size())
    {
        return std::nullopt;
    }
    std::vector<FGafFont> Fonts(Source.begin(), Source.end());
    for (size_t Index = 0; Index < Items.size(); ++Index)
    {
        if (!ReadFont(Items[Index], Fonts[Index]))
        {
            return std::nullopt;
        }
    }
    return Fonts;
}
