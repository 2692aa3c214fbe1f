/*
 * Checks that a rebuilt GAF matches its source in stages: parsed items first, then decoded
 * sprites, animations, sounds and fonts. CompareGaf returns the name of the first stage that
 * differs, or an empty string when all agree. A stage where neither file decodes counts as equal,
 * so a stage fails only when one side alone decodes or the decoded values differ.
 */
#include "Tools/Gaf/GafCompare.h"

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"

#include <algorithm>
#include <optional>

namespace
{
// The place of an entry's data in the file moves with every size before it.
constexpr size_t EntryOffsetWord = 6;

bool SameItems(std::span<const uint8_t> A, std::span<const uint8_t> B)
{
    // Either file failing to parse, or a different item count, means the entries differ.
    const auto First = ParseGaf(A);
    const auto Second = ParseGaf(B);
    if (!First || !Second || First->size() != Second->size())
    {
        return false;
    }
    for (size_t Index = 0; Index < First->size(); ++Index)
    {
        const FGafItem& X = (*First)[Index];
        const FGafItem& Y = (*Second)[Index];
        bool bSame = X.Tag == Y.Tag;
        // Every word but the offset word must match; the loop stops at the first mismatch.
        for (size_t Word = 0; bSame && Word < X.Descriptor.size(); ++Word)
        {
            bSame = Word == EntryOffsetWord || X.Descriptor[Word] == Y.Descriptor[Word];
        }
        // Sounds are compared decoded: a re-encoded sound differs in bytes.
        if (!bSame || (X.Tag != GafTagSmp && X.Streams != Y.Streams))
        {
            return false;
        }
    }
    return true;
}

// Both decode to equal values, or neither decodes.
template <typename T, typename TEqual>
bool SameDecoded(const std::optional<T>& A, const std::optional<T>& B, TEqual Equal)
{
    return A.has_value() == B.has_value() && (!A || Equal(*A, *B));
}

bool SameFrame(const FGafFrame& A, const FGafFrame& B)
{
    return A.Bitmap == B.Bitmap && A.OffsetX == B.OffsetX && A.OffsetY == B.OffsetY && A.DrawFlags == B.DrawFlags &&
           A.bMirrorX == B.bMirrorX && A.bMirrorY == B.bMirrorY && A.EventFlags == B.EventFlags &&
           A.EventValue == B.EventValue && A.Duration == B.Duration;
}

bool SameAnimations(const std::vector<FGafAnimation>& A, const std::vector<FGafAnimation>& B)
{
    // ranges::equal also fails on any difference in length, for the animation lists and for their
    // frame lists alike.
    return std::ranges::equal(A, B,
                              [](const FGafAnimation& X, const FGafAnimation& Y)
                              {
                                  return X.Name == Y.Name && X.LoopStart == Y.LoopStart && X.Flags == Y.Flags &&
                                         std::ranges::equal(X.Frames, Y.Frames, SameFrame);
                              });
}

bool SameSounds(const std::vector<Sound::FSample>& A, const std::vector<Sound::FSample>& B)
{
    return std::ranges::equal(A, B,
                              [](const Sound::FSample& X, const Sound::FSample& Y) {
                                  // Samples are compared as decoded values, so two encodings that
                                  // decode to the same samples match.
                                  return X.SampleRate == Y.SampleRate && X.Channels == Y.Channels &&
                                         X.Samples == Y.Samples;
                              });
}

bool SameGlyph(const FGafGlyph& A, const FGafGlyph& B)
{
    return A.Bitmap == B.Bitmap && A.OffsetX == B.OffsetX && A.OffsetY == B.OffsetY &&
           A.OverlayBitmap == B.OverlayBitmap && A.OverlayOffsetX == B.OverlayOffsetX &&
           A.OverlayOffsetY == B.OverlayOffsetY;
}

bool SameFonts(const std::vector<FGafFont>& A, const std::vector<FGafFont>& B)
{
    return std::ranges::equal(A, B,
                              [](const FGafFont& X, const FGafFont& Y)
                              {
                                  // Each listed font field and every glyph, overlays included,
                                  // must match in order.
                                  return X.Flags == Y.Flags && X.LineGap == Y.LineGap &&
                                         X.CharSpacing == Y.CharSpacing && X.Advance == Y.Advance &&
                                         X.LineHeight == Y.LineHeight && X.Baseline == Y.Baseline &&
                                         X.DrawMode == Y.DrawMode && X.Alpha == Y.Alpha && X.Diffuse == Y.Diffuse &&
                                         X.Specular == Y.Specular && std::ranges::equal(X.Glyphs, Y.Glyphs, SameGlyph);
                              });
}
} // namespace

bool CompareBitmapLists(std::span<const FBitmap> A, std::span<const FBitmap> B)
{
    return std::ranges::equal(A, B,
                              [](const FBitmap& X, const FBitmap& Y)
                              {
                                  // Besides size and pixels, the bitmap position and key colour
                                  // must match too.
                                  return X.Width == Y.Width && X.Height == Y.Height && X.X == Y.X && X.Y == Y.Y &&
                                         X.KeyColour == Y.KeyColour && X.Pixels == Y.Pixels;
                              });
}

std::string CompareGaf(std::span<const uint8_t> Source, std::span<const uint8_t> Rebuilt)
{
    // Items are checked first, so the later stages decode files that already matched item by item.
    if (!SameItems(Source, Rebuilt))
    {
        return "entries";
    }
    const auto BitmapsA = DecodeGafSprites(Source);
    const auto BitmapsB = DecodeGafSprites(Rebuilt);
    if (!SameDecoded(BitmapsA, BitmapsB, [](const auto& A, const auto& B) { return CompareBitmapLists(A, B); }))
    {
        return "bitmaps";
    }
    // Animations are decoded against each file's own bitmap count, which is 0 when its sprites did
    // not decode.
    const auto AnimationsA = DecodeGafAnimations(Source, BitmapsA ? BitmapsA->size() : 0);
    const auto AnimationsB = DecodeGafAnimations(Rebuilt, BitmapsB ? BitmapsB->size() : 0);
    if (!SameDecoded(AnimationsA, AnimationsB, SameAnimations))
    {
        return "animations";
    }
    if (!SameDecoded(DecodeGafSounds(Source), DecodeGafSounds(Rebuilt), SameSounds))
    {
        return "samples";
    }
    if (!SameDecoded(DecodeGafFonts(Source), DecodeGafFonts(Rebuilt), SameFonts))
    {
        return "fonts";
    }
    // An empty result means every stage matched.
    return std::string();
}
