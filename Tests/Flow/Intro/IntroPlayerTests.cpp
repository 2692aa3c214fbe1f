// The intro film played as at start-up or from the extras page: found by
// name in any case, its pictures shown at the film's own rate, skipped by a
// new input, its sound on the music channel and the menu music after it.

#include "Flow/Intro/IntroPlacement.h"
#include "Flow/Intro/IntroPlayer.h"
#include "Screens/ScreenFixture.h"
#include "Sound/System/SoundSystem.h"
#include "Support/AviBuilder.h"
#include "Support/IntroEncoder.h"
#include "Support/TempFolder.h"
#include "Video/IntroColour.h"
#include "Video/IntroDecoder.h"
#include "Video/IntroFile.h"

#include <gmock/gmock.h>

#include <mutex>

namespace
{
using ScreenTest::FScreenFixture;

// The shown rectangle keeps the film's aspect inside 640 by 480 and is centred: 320x200 doubles to
// 640x400 with 40 rows above; 240x240 is bound by height at 480x480, 80 columns in. ScaleX comes
// from four columns less than the shown width, so 320 wide gives 636 / 320 = 1.9875 while ScaleY
// stays 2.
TEST(IntroPlacement, FilmsAreFittedAndCentredWithTheNarrowerHorizontalScale)
{
    struct FCase
    {
        uint32_t Width, Height;
        int32_t X, Y, ShownWidth, ShownHeight;
    };
    // The 64x48 case is enlarged tenfold, so small films are scaled up as well as large ones down.
    for (const FCase Case : {FCase{320, 240, 0, 0, 640, 480}, FCase{320, 200, 0, 40, 640, 400},
                             FCase{240, 240, 80, 0, 480, 480}, FCase{64, 48, 0, 0, 640, 480}})
    {
        const FIntroPlacement Place = PlaceIntro(Case.Width, Case.Height);
        EXPECT_EQ(Place.X, Case.X) << Case.Width << "x" << Case.Height;
        EXPECT_EQ(Place.Y, Case.Y);
        EXPECT_EQ(Place.ShownWidth, Case.ShownWidth);
        EXPECT_EQ(Place.ShownHeight, Case.ShownHeight);
        EXPECT_FLOAT_EQ(Place.ScaleX, float(Case.ShownWidth - 4) / float(Case.Width));
        EXPECT_FLOAT_EQ(Place.ScaleY, float(Case.ShownHeight) / float(Case.Height));
    }
}

// A film of pictures that differ from each other, written as "Intro.AVI".
std::filesystem::path WriteFilm(const Fixture::FTempFolder& Folder, Fixture::FAviContent Content, size_t Pictures = 4,
                                std::optional<size_t> Broken = std::nullopt)
{
    for (size_t Picture = 0; Picture < Pictures; ++Picture)
    {
        // The chosen picture gets four bytes that are no encoded picture, so decoding fails there.
        if (Broken && *Broken == Picture)
        {
            Content.Pictures.push_back({0x12, 0x34, 0x56, 0x78});
            continue;
        }
        // Plane 0 ramps with X + Y and shifts by 9 per picture, the other planes step by 4, so no
        // two pictures convert to the same pixels and a test can tell which one is on screen.
        Content.Pictures.push_back(Fixture::EncodeIntroPicture(Fixture::MakeIntroPlanes(
            Content.Width, Content.Height,
            [Picture](uint32_t Plane, uint32_t X, uint32_t Y)
            { return int16_t(Plane == 0 ? int32_t(X + Y) - 60 + int32_t(Picture) * 9 : int32_t(Picture) * 4 - 8); })));
    }
    // Written in mixed case, so FindIntroFile must match the name whatever its case.
    Folder.WriteFile("Intro.AVI", Fixture::BuildAvi(Content));
    return Folder.Path();
}

TEST(IntroFile, FoundInAnyCaseAndRefusedWhenItIsNoPlayableFilm)
{
    Fixture::FTempFolder Folder;
    EXPECT_FALSE(FindIntroFile(Folder.Path()));
    EXPECT_FALSE(OpenIntro(Folder.Path()));
    WriteFilm(Folder, {});
    EXPECT_EQ(FindIntroFile(Folder.Path())->filename(), "Intro.AVI");
    const std::unique_ptr<FIntroFile> Intro = OpenIntro(Folder.Path());
    ASSERT_TRUE(Intro);
    EXPECT_EQ(Intro->Pictures.size(), 4u);
    // 66667 us per picture is the rate of the default content, about 15 pictures a second; the
    // playback timing below divides by it.
    EXPECT_EQ(Intro->MicrosecondsPerPicture, 66667u);

    const auto Refused = [](Fixture::FAviContent Content, size_t Pictures)
    {
        Fixture::FTempFolder Other;
        WriteFilm(Other, std::move(Content), Pictures);
        return OpenIntro(Other.Path()) == nullptr;
    };
    // Each refusal gets its own folder: a codec other than the expected one, a film with no
    // pictures, and a 4096 by 8 picture size.
    EXPECT_TRUE(Refused({.Compression = "XVID"}, 4));
    EXPECT_TRUE(Refused({}, 0));
    EXPECT_TRUE(Refused({.Width = 4096, .Height = 8}, 1));
    Fixture::FTempFolder Garbage;
    // A lower-case name, so it is found, but its 100 bytes are no AVI and opening fails.
    Garbage.WriteFile("intro.avi", std::vector<uint8_t>(100, 0x41));
    EXPECT_FALSE(OpenIntro(Garbage.Path()));
}

// Whatever entry carries the film's name is the film: the extras page offers
// it and playing it says it cannot be played.
TEST(IntroFile, AFolderOrABrokenLinkOfItsNameIsFoundAndFailsToOpen)
{
    Fixture::FTempFolder WithFolder;
    std::filesystem::create_directory(WithFolder / "intro.avi");
    Fixture::FTempFolder WithLink;
    std::filesystem::create_symlink(WithLink / "gone.avi", WithLink / "INTRO.AVI");
    for (const auto& [Folder, Name] : {std::pair{&WithFolder, "intro.avi"}, std::pair{&WithLink, "INTRO.AVI"}})
    {
        // FindIntroFile returns the entry with its own spelling of the name.
        EXPECT_EQ(FindIntroFile(Folder->Path()), *Folder / Name);
        EXPECT_FALSE(OpenIntro(Folder->Path())) << Name;
    }
}

class IntroPlayback : public FScreenFixture
{
protected:
    // The pictures of the demo folder's film, decoded and converted apart
    // from the player.
    std::vector<std::vector<uint32_t>> DecodeAll(const std::filesystem::path& Folder)
    {
        const std::unique_ptr<FIntroFile> Intro = OpenIntro(Folder);
        // A decoder of its own, so the expected pixels do not depend on the player's decoding.
        FIntroDecoder Decoder(Intro->Width, Intro->Height);
        std::vector<std::vector<uint32_t>> Pictures;
        for (const std::span<const uint8_t> Chunk : Intro->Pictures)
        {
            EXPECT_TRUE(Decoder.DecodePicture(Chunk));
            std::vector<uint32_t> Pixels(size_t{Intro->Width} * Intro->Height);
            EXPECT_TRUE(ConvertIntroPicture(Decoder, Intro->Width, Intro->Height, Pixels));
            Pictures.push_back(std::move(Pixels));
        }
        return Pictures;
    }

    // The picture the texture held when each frame was drawn.
    std::vector<std::optional<size_t>> Play(const std::filesystem::path& Folder)
    {
        const std::vector<std::vector<uint32_t>> Pictures = DecodeAll(Folder);
        std::vector<std::optional<size_t>> Shown;
        // Adds at most one entry per drawn frame: a poll with no new frame since the last record
        // adds nothing. The first draw of the newest frame is the film picture, matched against
        // the decoded list or recorded as nullopt.
        const auto Record = [&]
        {
            const auto Frames = Renderer.GetRecordedFrames();
            if (Frames.size() <= Shown.size())
            {
                return;
            }
            const FRecordedTexture* Texture = Renderer.GetRecordedTexture(Frames.back().Draws.at(0).Texture);
            const auto Match = std::find(Pictures.begin(), Pictures.end(), Texture->Pixels);
            Shown.push_back(Match == Pictures.end() ? std::nullopt : std::optional(size_t(Match - Pictures.begin())));
        };
        // PlayIntro polls once per frame, so each frame's picture is seen as it is drawn.
        OnPoll = [&](int32_t) { Record(); };
        PlayIntro(Script.Backend(), Renderer, Folder);
        // Catches a frame drawn after the last poll.
        Record();
        return Shown;
    }

    void CheckTiming(int64_t Length, size_t Frames)
    {
        FrameMs = Length;
        const std::vector<std::optional<size_t>> Shown = Play(DemoGameFolder());
        ASSERT_EQ(Shown.size(), Frames);
        for (size_t Frame = 0; Frame < Shown.size(); ++Frame)
        {
            // Frame n (from 1) is drawn n frame lengths after the start; the
            // empty last chunk keeps picture 7.
            const uint64_t Due = uint64_t(Length) * (Frame + 1) * 1000 / 66667;
            // With 16 ms frames, frame 0 gives 16000 / 66667 = picture 0 and frame 36 gives 592000
            // / 66667 = 8, held at 7.
            EXPECT_EQ(Shown[Frame], std::min<uint64_t>(Due, 7)) << "frame " << Frame;
        }
        // Every texture the player made is released by the time it returns.
        EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
    }
};

// 8 pictures and an empty chunk at 66667 us: the film ends when a tenth
// picture would be due.
TEST_F(IntroPlayback, PicturesAreShownWhenTheGameClockMakesThemDue)
{
    // Picture 9 would be due at 600 ms; 37 frames reach 592 ms and the 38th, at 608, ends the film
    // undrawn.
    CheckTiming(16, 37);
}

TEST_F(IntroPlayback, AFrameThatComesLateDecodesEveryDuePictureAndShowsTheLast)
{
    // 200 ms frames show pictures 2, 5 and 7, skipping those between; a fourth frame, at 800 ms,
    // is past 600.
    CheckTiming(200, 3);
}

TEST_F(IntroPlayback, DrawnFittedIntoTheLogicalScreen)
{
    // One frame is drawn before the space tap ends the film, so there is a draw to inspect.
    Script.QueueIdleFrames(1);
    Script.QueueKeyTap(GLFW_KEY_SPACE);
    PlayIntro(Script.Backend(), Renderer, DemoGameFolder());
    const FRecordedDraw& Draw = LastDraws().at(0);
    EXPECT_EQ(Draw.X, 0);
    EXPECT_EQ(Draw.Y, 0);
    // The scales match PlaceIntro's 64 by 48 case: 636 / 64 across and 480 / 48 = 10 down.
    EXPECT_FLOAT_EQ(Draw.ScaleX, 636.0f / 64);
    EXPECT_FLOAT_EQ(Draw.ScaleY, 10);
}

TEST_F(IntroPlayback, AHeldKeyDoesNotSkipTheFilmANewPressDoes)
{
    // Escape is down as the film starts, so it is ignored through four idle polls and its release;
    // Enter, pressed at the sixth poll, ends the film.
    HoldKey(GLFW_KEY_ESCAPE);
    Script.QueueIdleFrames(4);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.erase(GLFW_KEY_ESCAPE); });
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_ENTER); });
    PlayIntro(Script.Backend(), Renderer, DemoGameFolder());
    EXPECT_EQ(Polls, 6);
}

TEST_F(IntroPlayback, ADecodeErrorIsReportedAndStopsTheFilm)
{
    Fixture::FTempFolder Folder;
    // Nine pictures, with picture 7 broken.
    WriteFilm(Folder, {}, 9, 7);
    testing::internal::CaptureStderr();
    PlayIntro(Script.Backend(), Renderer, Folder.Path());
    const std::string Errors = testing::internal::GetCapturedStderr();
    EXPECT_THAT(Errors, testing::StartsWith("Intro frame 7: "));
    // Picture 7 falls due 480 ms in, at the thirtieth frame, which is not drawn.
    EXPECT_EQ(Polls, 30);
    // Textures are released on the error path as well.
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
}

TEST_F(IntroPlayback, NoFilmSaysSoAndShowsNothing)
{
    Fixture::FTempFolder Folder;
    testing::internal::CaptureStderr();
    PlayIntro(Script.Backend(), Renderer, Folder.Path());
    // An empty folder gets one line on stderr and no frame at all.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot play the intro.\n");
    EXPECT_TRUE(Renderer.GetRecordedFrames().empty());
}

class IntroSound : public FScreenFixture
{
protected:
    FSoundSystem System{Archive};

    void SetUp() override
    {
        // The null audio backend at 22050 Hz mixes without a device; the test stops at once if the
        // system will not start.
        ASSERT_TRUE(System.Start(Sound::FDeviceSettings{false, 22050, false}, Sound::EAudioBackend::Null));
    }

    struct FChannelView
    {
        bool bPlaying = false;
        uint32_t Priority = 0;
        int32_t Volume = 0;
        bool bLoop = false;
        const Sound::FSample* Sample = nullptr;
    };

    FChannelView MusicChannel()
    {
        // Channels are read under the mixer's mutex; channel 0 is the music channel, and a channel
        // counts as playing while it holds a sample.
        std::lock_guard Lock(System.Mixer.Mutex);
        const Sound::FChannel& Channel = System.Mixer.Channels[0];
        return {Channel.Sample != nullptr, Channel.Priority, Channel.Volume, Channel.bLoop, Channel.Sample.get()};
    }

    std::filesystem::path FilmWithSound(const Fixture::FTempFolder& Folder)
    {
        // A 2-second silent MP3 made with lame; when none can be made, the empty path tells the
        // tests to skip.
        std::optional<std::vector<uint8_t>> Mp3 = Fixture::MakeSilentMp3(2.0);
        if (!Mp3)
        {
            return {};
        }
        // Six pictures carrying that sound track.
        return WriteFilm(Folder, {.Audio = std::move(*Mp3)}, 6);
    }
};

TEST_F(IntroSound, TheSoundTrackPlaysOnTheMusicChannelAndTheMenuMusicComesBack)
{
    Fixture::FTempFolder Folder;
    const std::filesystem::path Film = FilmWithSound(Folder);
    if (Film.empty())
    {
        GTEST_SKIP() << "lame is not installed";
    }
    System.StartMusic();
    ASSERT_EQ(System.Track, 1);
    // The menu music's sample, kept to tell it apart from the film's sound during playback.
    const Sound::FSample* Music = MusicChannel().Sample;
    ASSERT_NE(Music, nullptr);
    std::vector<FChannelView> During;
    OnPoll = [&](int32_t) { During.push_back(MusicChannel()); };

    PlayIntro(Script.Backend(), Renderer, Film);

    ASSERT_FALSE(During.empty());
    // On every poll the film sound holds channel 0 at priority 255 and volume 65535, playing once.
    for (const FChannelView& View : During)
    {
        EXPECT_TRUE(View.bPlaying);
        EXPECT_NE(View.Sample, Music);
        EXPECT_EQ(View.Priority, 255u);
        EXPECT_EQ(View.Volume, 65535);
        EXPECT_FALSE(View.bLoop);
    }
    // Afterwards the same track loops again at the set music volume.
    const FChannelView After = MusicChannel();
    EXPECT_EQ(System.Track, 1);
    EXPECT_TRUE(After.bPlaying);
    EXPECT_TRUE(After.bLoop);
    EXPECT_EQ(After.Volume, System.Audio.MusicVolume);
}

TEST_F(IntroSound, WithoutMusicBeforeTheFilmNoneAfterIt)
{
    Fixture::FTempFolder Folder;
    const std::filesystem::path Film = FilmWithSound(Folder);
    if (Film.empty())
    {
        GTEST_SKIP() << "lame is not installed";
    }
    bool bHeard = false;
    // Sticky: set once channel 0 is playing at any poll.
    OnPoll = [&](int32_t) { bHeard = bHeard || MusicChannel().bPlaying; };
    PlayIntro(Script.Backend(), Renderer, Film);
    EXPECT_TRUE(bHeard);
    // Track 0 means no music ran before the film, and none is started after it.
    EXPECT_EQ(System.Track, 0);
    EXPECT_FALSE(MusicChannel().bPlaying);
}
} // namespace
