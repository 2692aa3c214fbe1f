#pragma once

// Builds whole GAF files (bitmaps, animations with names, frame flags and
// sound events, sounds, and any extra entry) with the project's own writers.
//
//     Fixture::FGafBuilder Gaf;
//     Gaf.AddBitmap(Fixture::SolidBitmap(8, 8, 0x7C00));
//     Gaf.AddAnimation(Fixture::SimpleAnimation("idle", {1, 1}, 3));
//     const auto Bytes = Gaf.Build();

#include "Resources/Audio/Sample.h"
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafTypes.h"
#include "Support/BitmapBuilders.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace Fixture
{
// A bitmap whose pixel i is First + i, so every pixel tells where it came from.
FBitmap CountingBitmap(uint32_t Width, uint32_t Height, uint16_t First = 1);

// An animation showing the given 1-based bitmaps for Duration 14-ms units
// each; looping back to its first frame unless bLoop is false.
FGafAnimation SimpleAnimation(std::string Name, std::initializer_list<uint32_t> Bitmaps, uint32_t Duration = 1,
                              bool bLoop = true);

// One BMP_ record as the tools write it: data size rounded up to a multiple
// of 4, plus ExtraBytes of filler (0xEE).
std::vector<uint8_t> EncodeBitmapRecord(const FBitmap& Bitmap, uint32_t ExtraBytes = 0);

// One SND_ record holding raw PCM, padded to a multiple of 4 bytes.
std::vector<uint8_t> EncodeSoundRecord(uint32_t SampleRate, uint32_t Bits, uint32_t Channels, uint32_t Frames,
                                       std::span<const uint8_t> Pcm);

class FGafBuilder
{
public:
    // Each returns the 1-based number the new thing has in the file.
    uint32_t AddBitmap(FBitmap Bitmap);
    uint32_t AddAnimation(FGafAnimation Animation);
    // Written as 16-bit PCM by the sound writer.
    uint32_t AddSound(const Sound::FSample& Sample);
    // Written as given: 8 or 16 bits per sample.
    uint32_t AddPcmSound(uint32_t SampleRate, uint32_t Bits, uint32_t Channels, std::span<const uint8_t> Pcm);
    // Any further entry ("FNT_", "BLK_", ...), written after the others.
    void AddItem(FGafItem Item);

    // "GOB_" when there are bitmaps, "ANM_" and "NAM_" when there are
    // animations, "SMP_" when there are sounds, then the added items.
    std::vector<FGafItem> Items() const;
    std::vector<uint8_t> Build() const;

    const std::vector<FBitmap>& Bitmaps() const { return BitmapList; }
    const std::vector<FGafAnimation>& Animations() const { return AnimationList; }

private:
    FGafItem SpriteItem() const;
    FGafItem AnimationItem() const;
    FGafItem NameItem() const;
    FGafItem SoundItem() const;

    std::vector<FBitmap> BitmapList;
    std::vector<FGafAnimation> AnimationList;
    std::vector<uint8_t> SoundStream;
    uint32_t SoundCount = 0;
    std::vector<FGafItem> ExtraItems;
};

// An item with the given tag and streams, with the record sizes of streams
// 0 and 2 in its descriptor.
FGafItem MakeGafItem(uint32_t Tag, std::vector<uint8_t> Stream0, uint32_t RecordSize0 = 0,
                     std::vector<uint8_t> Stream1 = {}, std::vector<uint8_t> Stream2 = {}, uint32_t RecordSize2 = 0,
                     std::vector<uint8_t> Stream3 = {});
} // namespace Fixture
