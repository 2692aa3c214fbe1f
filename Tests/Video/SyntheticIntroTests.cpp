/*
 * Writes the synthetic intro AVI through the fixture, reads it back with ReadAviChecked and checks
 * its header against what the fixture reports. Every picture is then decoded in order by one
 * decoder. Only when the fixture says the film has sound does the test go on to check that the
 * audio is MP3.
 */
#include "Support/AviBuilder.h"
#include "Support/TempFolder.h"
#include "Video/AviFile.h"
#include "Video/IntroDecoder.h"

#include <gtest/gtest.h>

using namespace Fixture;

TEST(SyntheticIntro, ReadsAndDecodesEveryPicture)
{
    FTempFolder Folder;
    const FSyntheticIntro Intro = WriteSyntheticIntroAvi(Folder.Path());
    ASSERT_TRUE(std::filesystem::exists(Intro.Path));
    EXPECT_EQ(Intro.Path.filename(), "intro.avi");

    const std::vector<uint8_t> Bytes = ReadWholeFile(Intro.Path);
    const auto Avi = ReadAviChecked(Bytes);
    ASSERT_TRUE(Avi) << Avi.error();
    EXPECT_EQ(Avi->VideoCompression, FourCc("IV50"));
    EXPECT_EQ(Avi->Width, Intro.Width);
    EXPECT_EQ(Avi->Height, Intro.Height);
    EXPECT_GT(Avi->MicrosecondsPerFrame, 0u);
    ASSERT_EQ(Avi->Pictures.size(), Intro.PictureCount);
    // The last picture must be empty, and the loop below still requires DecodePicture to succeed
    // on it.
    EXPECT_TRUE(Avi->Pictures.back().empty());

    FIntroDecoder Decoder(Avi->Width, Avi->Height);
    for (size_t Index = 0; Index < Avi->Pictures.size(); ++Index)
    {
        const auto Result = Decoder.DecodePicture(Avi->Pictures[Index]);
        ASSERT_TRUE(Result) << "picture " << Index << ": " << Result.error();
    }
    EXPECT_EQ(Decoder.GetPlane(0).Width, Intro.Width);

    if (!Intro.bHasSound)
    {
        // The skip comes after the video checks, so a film without sound still tests all of its
        // pictures.
        GTEST_SKIP() << Intro.Note;
    }
    // 0x55 is the WAVE format tag for MPEG Layer 3.
    EXPECT_EQ(Avi->AudioFormatTag, 0x55);
    // An MP3 stream: the first bytes are an ID3 tag or a frame sync.
    ASSERT_GE(Avi->AudioBytes.size(), 4u);
    const bool bTag = Avi->AudioBytes[0] == 'I' && Avi->AudioBytes[1] == 'D' && Avi->AudioBytes[2] == '3';
    // An MP3 frame starts with eleven set bits: 0xFF and then the top three bits of the next byte.
    const bool bSync = Avi->AudioBytes[0] == 0xFF && (Avi->AudioBytes[1] & 0xE0) == 0xE0;
    EXPECT_TRUE(bTag || bSync);
}
