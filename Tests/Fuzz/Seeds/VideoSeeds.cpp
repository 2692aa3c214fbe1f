// Seeds of the intro picture and AVI targets, made with the fixture kit's
// intro encoder and AVI builder.
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Support/AviBuilder.h"
#include "Support/IntroEncoder.h"

namespace FuzzSeeds
{
namespace
{
using namespace Fixture;

FIntroPlanes SeedPlanes(uint32_t Width, uint32_t Height)
{
    // Each sample is (X * 7 + Y * 3 + Plane * 50) % 90 - 45, which lies in -45..44. For plane 1, X
    // 2 and Y 1 this gives 67 - 45 = 22.
    return MakeIntroPlanes(
        Width, Height,
        [](uint32_t Plane, uint32_t X, uint32_t Y)
        { return static_cast<int16_t>(static_cast<int32_t>((X * 7 + Y * 3 + Plane * 50) % 90) - 45); });
}
} // namespace

FSeedFiles IntroPictureSeeds()
{
    FIntroPictureOptions Single;
    Single.bLumaSingleBlockMacroblocks = true;
    FIntroPictureOptions Extras;
    Extras.GopFlags = 0x9D;
    Extras.bGopExtensionWords = true;
    Extras.PictureFlags = 0xF1;
    FIntroPictureOptions Tables;
    // All three planes get custom band tables. The quantisers come out as 4, 10 and 16, and the
    // run-value maps as 0, 2 and 4.
    for (uint32_t Plane = 0; Plane < 3; ++Plane)
    {
        Tables.Bands[Plane].RunValueMap = Plane * 2;
        Tables.Bands[Plane].CustomCodebook = std::vector<uint8_t>{3, 4, 5, 6, 7};
        Tables.Bands[Plane].Corrections = {{0, 5}, {2, 9}};
        Tables.Bands[Plane].Quantiser = 6 * Plane + 4;
        Tables.Bands[Plane].ExtraFlags = 0x20;
    }
    FIntroPictureOptions Escaped;
    Escaped.bEscapeEverything = true;
    return {{"plain-24x16", EncodeIntroPicture(SeedPlanes(24, 16))},
            {"single-blocks-18x10", EncodeIntroPicture(SeedPlanes(18, 10), Single)},
            {"header-extras-16x16", EncodeIntroPicture(SeedPlanes(16, 16), Extras)},
            {"tables-32x8", EncodeIntroPicture(SeedPlanes(32, 8), Tables)},
            {"escaped-8x8", EncodeIntroPicture(SeedPlanes(8, 8), Escaped)}};
}

FSeedFiles AviSeeds()
{
    FAviContent Film;
    Film.Width = 16;
    Film.Height = 8;
    // Of the three pictures, only the first is real. The second is empty and the third is three
    // bytes. The 300 audio bytes are paired with a chunk size of 100.
    Film.Pictures = {EncodeIntroPicture(SeedPlanes(16, 8)), {}, FBytes{1, 2, 3}};
    Film.Audio = FBytes(300, 0x55);
    Film.AudioChunkSize = 100;
    // This file is built by hand, not through BuildAvi. It has a JUNK chunk between the header
    // list and movi, and chunks nested in a "rec " list inside movi.
    const FBytes Rec =
        AviRiff({AviList("hdrl", {AviMainHeader(40000, 16, 8), AviVideoStream("IV50", 16, 8), AviAudioStream(1)}),
                 AviChunk("JUNK", FBytes{1, 2, 3}),
                 AviList("movi", {AviList("rec ", {AviChunk("00dc", FBytes{9, 9, 9}), AviChunk("01wb", FBytes{1, 2})}),
                                  AviChunk("00db", FBytes{7})})});
    return {{"film", BuildAvi(Film)}, {"rec-lists", Rec}};
}
} // namespace FuzzSeeds
