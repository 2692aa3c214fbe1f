/*
 * Runs the asset verification modes against the synthetic demo game and against archives built or
 * damaged on the spot. Each test runs a mode through CaptureOutput, which yields the returned
 * status and the printed text, and matches that text exactly or by regular expression. The GAF
 * mode reports slides before sprites, pictures and sounds. The intro mode stops at the first
 * problem in the film, and the dump mode either lists an entry or refuses it on standard error.
 */
#include "Verify/Assets/DumpGaf.h"
#include "Verify/Assets/VerifyGaf.h"
#include "Verify/Assets/VerifyIntro.h"

#include "Support/AviBuilder.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/IntroEncoder.h"
#include "Support/TempFolder.h"
#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using testing::HasSubstr;
using testing::MatchesRegex;
using namespace VerifyTest;

TEST(VerifyGaf, DecodesEverySpriteSlidePictureAndSoundOfTheSyntheticGame)
{
    const FResourceArchive Archive = OpenDemoArchive();
    const FCaptured Run = CaptureOutput([&] { return VerifyGafMode(Archive, DemoGameFolder()); });
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    // Each count group needs at least one decoded item and zero failures, so the pattern fails if
    // any entry of the demo game stops decoding.
    EXPECT_THAT(Run.Output, MatchesRegex("Slides: [1-9][0-9]* decoded, 0 failed\n"
                                         "GAF: [1-9][0-9]* decoded \\([0-9]+ frames, [0-9]+ sound events, [0-9]+ "
                                         "silent\\), [1-9][0-9]* TGA images and [1-9][0-9]* WAV sounds, 0 failed\n"));
}

// Each damage makes one entry fail; every other entry is still checked.
TEST(VerifyGaf, NamesEveryEntryThatDoesNotDecodeAndFails)
{
    const FDamagedGame Game(
        [](std::vector<FArchiveFile>& Entries)
        {
            // Cutting the sprite to 40 bytes and the story picture to 10 bytes, then adding a WAV
            // that holds only a RIFF tag and three bytes, gives exactly three failures, which the
            // total of 3 confirms.
            EntryNamed(Entries, DemoGame::PlayerCraftGafEntry).Data.resize(40);
            EntryNamed(Entries, DemoGame::StoryPictureEntry).Data.resize(10);
            Entries.push_back({"common\\data\\sound\\broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3}});
        });
    const FCaptured Run = CaptureOutput([&] { return VerifyGafCommand(Game.Archive()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("FAIL common\\data\\object\\talox\\qz.gaf\n"));
    EXPECT_THAT(Run.Output, HasSubstr("FAIL common\\data\\extra\\story.tga\n"));
    EXPECT_THAT(Run.Output, HasSubstr("FAIL common\\data\\sound\\broken.wav\n"));
    EXPECT_THAT(Run.Output, HasSubstr(", 3 failed\n"));
}

TEST(VerifyGaf, ArchiveWithoutSpritesCountsNothingAndStatusFollowsTheSlides)
{
    Fixture::FTempFolder Temp;
    // The data archive holds a single text entry, so the mode finds no sprites, pictures or sounds
    // to decode.
    ASSERT_TRUE(WriteResourceArchive(Temp / "qz-data.rsc", {{"QZCONF.TXT", {'#'}}}));
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(Temp / "qz-data.rsc"));
    // No slide archive: nothing decoded, nothing failed.
    FCaptured Run = CaptureOutput([&] { return VerifyGafMode(Archive, Temp.Path()); });
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Output, "Slides: 0 decoded, 0 failed\n"
                          "GAF: 0 decoded (0 frames, 0 sound events, 0 silent), 0 TGA images and 0 WAV sounds, 0 "
                          "failed\n");
    // A present slide that does not decode fails the mode; a missing one is skipped.
    ASSERT_TRUE(WriteResourceArchive(Temp / "QZ-SLIDE.RSC", {{"slides\\slide-002.tga", {1, 2, 3}}}));
    Run = CaptureOutput([&] { return VerifyGafMode(Archive, Temp.Path()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("Slides: 0 decoded, 1 failed\n"));
}

TEST(VerifyIntro, DecodesTheWholeFilmAndItsSound)
{
    const FCaptured Run = CaptureOutput([] { return VerifyIntroCommand(DemoGameFolder()); });
    EXPECT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_THAT(Run.Output, MatchesRegex("Intro: [1-9][0-9]* frames, [1-9][0-9]* pictures, [1-9][0-9]*x[1-9][0-9]*, "
                                         "[0-9]+\\.[0-9] s of picture and [0-9]+\\.[0-9] s of sound\n"));
}

std::vector<uint8_t> FilmOf(std::vector<Fixture::FBytes> Pictures, uint16_t AudioTag)
{
    Fixture::FAviContent Content;
    Content.Pictures = std::move(Pictures);
    // Every film gets 64 zero bytes of audio, so these tests vary only the pictures and the format
    // tag.
    Content.Audio = Fixture::FBytes(64, 0);
    Content.AudioFormatTag = AudioTag;
    return Fixture::BuildAvi(Content);
}

Fixture::FBytes GreyPicture()
{
    // Builds a 64 by 48 picture in which every plane sample is zero, a picture the decoder is
    // expected to accept.
    return Fixture::EncodeIntroPicture(
        Fixture::MakeIntroPlanes(64, 48, [](uint32_t, uint32_t, uint32_t) { return int16_t{0}; }));
}

TEST(VerifyIntro, StopsAtTheFirstProblemOfTheFilm)
{
    Fixture::FTempFolder Temp;
    // An empty folder has no film, so the mode fails before decoding anything; the file written
    // later as INTRO.AVI is then read, even though the message names Intro.avi.
    FCaptured Run = CaptureOutput([&] { return VerifyIntroCommand(Temp.Path()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Output, "Intro: cannot read Intro.avi\n");

    // Empty chunks repeat the picture before them and decode; the sound is
    // not MPEG layer 3.
    Temp.WriteFile("INTRO.AVI", FilmOf({GreyPicture(), {}, {}}, 0x01));
    Run = CaptureOutput([&] { return VerifyIntroCommand(Temp.Path()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_EQ(Run.Output, "Intro: cannot decode the sound\n");

    // The second picture is three bytes that do not decode, and the message calls it frame 1, so
    // frames are counted from zero.
    Temp.WriteFile("INTRO.AVI", FilmOf({GreyPicture(), {0x00, 0x01, 0x02}}, 0x55));
    Run = CaptureOutput([&] { return VerifyIntroCommand(Temp.Path()); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, MatchesRegex("Intro: frame 1: .+\n"));
}

TEST(DumpGaf, ListsAnimationsAndFontsOrRefusesAnEntry)
{
    const FResourceArchive Archive = OpenDemoArchive();
    FCaptured Run = CaptureOutput([&] { return DumpGafCommand(Archive, DemoGame::InventoryGafEntry); });
    EXPECT_EQ(Run.Status, 0);
    // The inventory GAF is expected to hold fonts, and the dump prints each font's fields in hex
    // or decimal as the pattern shows.
    EXPECT_THAT(Run.Output, MatchesRegex("(.|\n)*font 1: flags 0x[0-9a-f]+, advance [0-9]+, line [0-9]+, mode [0-9]+, "
                                         "alpha 0x[0-9a-f]+, diffuse 0x[0-9a-f]+, specular (0x)?0[0-9a-f]*\n"));
    Run = CaptureOutput([&] { return DumpGafCommand(Archive, DemoGame::PlayerCraftGafEntry); });
    EXPECT_EQ(Run.Status, 0);
    EXPECT_THAT(
        Run.Output,
        MatchesRegex("  1 [^\n]* +[0-9]+ frames, flags (0x[0-9a-f]+|0), loop [0-9]+, durations( [0-9]+)+\n(.|\n)*"));
    // The craft sprite holds only animations, so no font line may appear.
    EXPECT_THAT(Run.Output, Not(HasSubstr("font")));

    // The refusal goes to standard error, not to the output that CaptureOutput collects, so stderr
    // is captured separately.
    testing::internal::CaptureStderr();
    EXPECT_EQ(DumpGafCommand(Archive, "no\\such.gaf"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot decode no\\such.gaf\n");
}
} // namespace
