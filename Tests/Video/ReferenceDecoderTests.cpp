// Films in the layout real intro films use (one band per plane, 16x16 luma
// macroblocks of four blocks, 4x4 chroma macroblocks) are decoded by ffmpeg
// too: its pictures must equal ours sample for sample.

#include "Support/AviBuilder.h"
#include "Support/ExternalClient.h"
#include "Support/IntroEncoder.h"
#include "Support/TempFolder.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Fixture;

namespace
{
// Smooth gradients under noise and a few spikes past the 8-bit range, so that
// blocks use many symbols of the maps, escapes, and the output clamps.
FIntroPlanes TexturedPlanes(uint32_t Width, uint32_t Height, uint32_t Seed)
{
    // Seeding with the picture index makes each picture differ and every run repeat; the lambda
    // draws from Random as it is called, so the noise also depends on the order in which
    // MakeIntroPlanes visits samples.
    std::mt19937 Random(Seed);
    return MakeIntroPlanes(Width, Height,
                           [&Random, Seed](uint32_t Plane, uint32_t X, uint32_t Y)
                           {
                               // The modulo keeps the gradient in -80..79; for example Seed 0,
                               // Plane 1, X 10, Y 5 gives (30 + 10 + 40) % 160 - 80 = 0.
                               const int32_t Smooth =
                                   static_cast<int32_t>((X * (3 + Seed) + Y * 2 + Plane * 40) % 160) - 80;
                               // Noise spans -30..30, so ordinary samples stay in -110..109, which
                               // maps to 18..237 after the +128 shift and never clamps.
                               const int32_t Noise = static_cast<int32_t>(Random() % 61) - 30;
                               // About one sample in 23 is a spike; a third draw picks its sign
                               // only for spikes.
                               const bool bSpike = Random() % 23 == 0;
                               // A spike of 180 becomes 308 and -180 becomes -52 after the shift,
                               // so the 8-bit output clamps them to 255 and 0.
                               return static_cast<int16_t>(bSpike ? (Random() % 2 ? 180 : -180) : Smooth + Noise);
                           });
}

// The 8-bit picture of one decoded plane, as the player shows it.
std::vector<uint8_t> PictureBytes(const FIntroPlane& Plane)
{
    // Only Width samples of each row are taken, with rows Pitch samples apart, so any padding
    // beyond the picture width is left out of the compared bytes.
    std::vector<uint8_t> Bytes;
    for (uint32_t Y = 0; Y < Plane.Height; ++Y)
    {
        for (uint32_t X = 0; X < Plane.Width; ++X)
        {
            Bytes.push_back(static_cast<uint8_t>(
                std::clamp(Plane.Samples[static_cast<size_t>(Y) * Plane.Pitch + X] + 128, 0, 255)));
        }
    }
    return Bytes;
}

size_t FirstDifference(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
{
    // Gives the index of the first differing byte, or the shorter length when one vector is a
    // prefix of the other.
    return static_cast<size_t>(std::mismatch(A.begin(), A.end(), B.begin(), B.end()).first - A.begin());
}

struct FFilmCase
{
    const char* Name;
    uint32_t Width;
    uint32_t Height;
    // Options of picture Index of the film.
    std::function<void(FIntroPictureOptions&, uint32_t Index)> Configure;
};

class IntroReferenceDecoder : public testing::TestWithParam<FFilmCase>
{
};

// Nine pictures let the map case give each of the nine maps to every plane once.
constexpr uint32_t PicturesPerFilm = 9;

TEST_P(IntroReferenceDecoder, DecodesOurFilmsToOurPlanes)
{
    // Without ffmpeg there is no reference, so the test is skipped rather than failed.
    if (!HasProgram("ffmpeg"))
    {
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-test-deps.sh installs it)";
    }
    const FFilmCase& Case = GetParam();
    FAviContent Content;
    Content.Width = Case.Width;
    Content.Height = Case.Height;
    for (uint32_t Index = 0; Index < PicturesPerFilm; ++Index)
    {
        FIntroPictureOptions Options;
        // PictureNumber is set before Configure, so a case may still override it.
        Options.PictureNumber = Index;
        Case.Configure(Options, Index);
        Content.Pictures.push_back(EncodeIntroPicture(TexturedPlanes(Case.Width, Case.Height, Index), Options));
    }
    FTempFolder Folder;
    const auto Film = Folder.WriteFile("film.avi", BuildAvi(Content));
    const auto Raw = Folder / "out.yuv";
    const auto Log = Folder / "ffmpeg.log";
    // -fps_mode passthrough keeps one output frame per stored picture, without drops or repeats,
    // and yuv410p writes planar Y, U, V with chroma at a quarter of each dimension; stderr goes to
    // the log file.
    const int Status = RunCommand("ffmpeg -nostdin -v error -i " + ShellQuote(Film.string()) +
                                  " -fps_mode passthrough -f rawvideo -pix_fmt yuv410p -y " + ShellQuote(Raw.string()) +
                                  " 2> " + ShellQuote(Log.string()));
    const auto LogBytes = ReadWholeFile(Log);
    const std::string LogText(LogBytes.begin(), LogBytes.end());
    ASSERT_EQ(Status, 0) << LogText;
    // With -v error the log only gets errors, so any text fails the test even when ffmpeg exits
    // with 0.
    EXPECT_EQ(LogText, "");

    const std::vector<uint8_t> Reference = ReadWholeFile(Raw);
    const size_t LumaSize = static_cast<size_t>(Case.Width) * Case.Height;
    // Chroma rounds up to whole 4x4 cells: 70x42 gives luma 2940, chroma 18 * 11 = 198 and 2940 +
    // 2 * 198 = 3336 bytes per picture.
    const size_t ChromaSize = static_cast<size_t>((Case.Width + 3) / 4) * ((Case.Height + 3) / 4);
    const size_t PictureSize = LumaSize + 2 * ChromaSize;
    ASSERT_EQ(Reference.size(), PictureSize * PicturesPerFilm);

    // One decoder takes the pictures in film order, as the player would.
    FIntroDecoder Decoder(Case.Width, Case.Height);
    for (uint32_t Index = 0; Index < PicturesPerFilm; ++Index)
    {
        const auto Decoded = Decoder.DecodePicture(Content.Pictures[Index]);
        ASSERT_TRUE(Decoded) << "picture " << Index << ": " << Decoded.error();
        // The raw file holds Y, U, V; the bitstream's planes are Y, V, U.
        const auto Picture = Reference.begin() + static_cast<ptrdiff_t>(Index * PictureSize);
        const std::vector<uint8_t> Y(Picture, Picture + static_cast<ptrdiff_t>(LumaSize));
        const std::vector<uint8_t> U(Picture + static_cast<ptrdiff_t>(LumaSize),
                                     Picture + static_cast<ptrdiff_t>(LumaSize + ChromaSize));
        const std::vector<uint8_t> V(Picture + static_cast<ptrdiff_t>(LumaSize + ChromaSize),
                                     Picture + static_cast<ptrdiff_t>(PictureSize));
        const std::vector<uint8_t> OurY = PictureBytes(Decoder.GetPlane(0));
        // Plane 1 is V and plane 2 is U, which is why they are compared against the swapped slices
        // of the raw file.
        const std::vector<uint8_t> OurV = PictureBytes(Decoder.GetPlane(1));
        const std::vector<uint8_t> OurU = PictureBytes(Decoder.GetPlane(2));
        EXPECT_TRUE(OurY == Y) << "picture " << Index << " Y differs first at " << FirstDifference(OurY, Y);
        EXPECT_TRUE(OurU == U) << "picture " << Index << " U differs first at " << FirstDifference(OurU, U);
        EXPECT_TRUE(OurV == V) << "picture " << Index << " V differs first at " << FirstDifference(OurV, V);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Films, IntroReferenceDecoder,
    testing::Values(FFilmCase{"DefaultMapsAndCodebook", 64, 48, [](FIntroPictureOptions&, uint32_t) {}},
                    // Sizes that are not multiples of the macroblocks, nor of 4 for chroma.
                    FFilmCase{"PaddedPlanes", 70, 42, [](FIntroPictureOptions&, uint32_t) {}},
                    // Picture i codes its planes with maps i, i + 3 and i + 6 (mod 9): all nine maps, each on every
                    // plane; map 8 is the default, which the band header does not name.
                    FFilmCase{"EveryMapOnEveryPlane", 48, 32,
                              [](FIntroPictureOptions& Options, uint32_t Index)
                              {
                                  for (uint32_t Plane = 0; Plane < 3; ++Plane)
                                  {
                                      // For picture 2 the planes get maps 2, 5 and 8; plane 2 then
                                      // keeps the default options because 8 is the default map.
                                      const uint32_t Map = (Index + Plane * 3) % 9;
                                      if (Map != IntroTables::DefaultRunValueMap)
                                      {
                                          Options.Bands[Plane].RunValueMap = Map;
                                      }
                                  }
                              }},
                    FFilmCase{"QuantisersCodebooksAndCorrections", 48, 32,
                              [](FIntroPictureOptions& Options, uint32_t Index)
                              {
                                  for (uint32_t Plane = 0; Plane < 3; ++Plane)
                                  {
                                      FIntroBandOptions& Band = Options.Bands[Plane];
                                      // Quantisers stay in 0..31; picture 1, plane 2 gets (5 + 14)
                                      // % 32 = 19.
                                      Band.Quantiser = (Index * 5 + Plane * 7) % 32;
                                      // Pictures cycle by Index % 3 through the default codebook,
                                      // a stored codebook (Index + Plane) % 7 and a custom
                                      // six-entry one.
                                      if (Index % 3 == 1)
                                      {
                                          Band.StoredCodebook = (Index + Plane) % 7;
                                      }
                                      if (Index % 3 == 2)
                                      {
                                          Band.CustomCodebook = std::vector<uint8_t>{3, 4, 5, 6, 7, 7};
                                      }
                                      // Exchanges that move the end of block and the escape of the default map.
                                      Band.Corrections = {{4, 20}, {11, 3}, {0, 1}};
                                  }
                              }},
                    FFilmCase{"EveryCoefficientEscapedWithHeaderExtras", 48, 32,
                              [](FIntroPictureOptions& Options, uint32_t Index)
                              {
                                  // Even pictures escape every coefficient and odd ones carry
                                  // checksums, while both kinds carry the same extra picture and
                                  // group flags.
                                  Options.bEscapeEverything = Index % 2 == 0;
                                  Options.bChecksums = Index % 2 == 1;
                                  Options.PictureFlags = 0x80 | 0x20;
                                  Options.GopFlags = 0x01;
                              }}),
    [](const testing::TestParamInfo<FFilmCase>& Info) { return std::string(Info.param.Name); });
} // namespace
