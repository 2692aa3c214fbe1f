/*
 * Checks the sound decoding and encoding paths. PcmToSample turns raw 8-bit unsigned or 16-bit
 * signed PCM into float samples. ReadWav walks RIFF chunks to find a format and the first data
 * chunk. DecodeGafSounds reads the sound records packed back to back in a GAF item's stream, and
 * EncodeGafSound rewrites one of those records in place as 16-bit PCM. Fixture builders make WAV
 * files, GAF files and raw records, and the tests corrupt chosen header fields by offset to reach
 * each refusal. DecodeSoundInMemory is checked against an MP3 made by the lame encoder when it is
 * installed, and against inputs that are no MP3.
 */
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSounds.h"

#include "Core/LittleEndian.h"
#include "Resources/Gaf/GafContainer.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"
#include "Support/WavBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;

// Builds a sample in field order: rate, channels, then the interleaved values, which are moved in.
Sound::FSample MakeSample(uint32_t Rate, uint32_t Channels, std::vector<float> Samples)
{
    return {Rate, Channels, std::move(Samples)};
}

// Wraps a raw sound stream as a GAF item under the GafTagSmp tag, the item kind DecodeGafSounds
// reads sounds from.
FGafItem SoundItem(FBytes Stream)
{
    return Fixture::MakeGafItem(GafTagSmp, {}, 0, std::move(Stream));
}

// Writes a GAF file holding just that one item, so hand-made or corrupted record bytes go through
// the whole decoder.
FBytes GafWithSoundStream(FBytes Stream)
{
    const FGafItem Item = SoundItem(std::move(Stream));
    return WriteGaf(std::span(&Item, 1));
}
} // namespace

TEST(PcmToSample, ConvertsEightAndSixteenBits)
{
    // Eight-bit PCM is unsigned around 128 and scales by 1/128: 0 gives -1, 128 gives 0 and 255
    // gives 127/128 = 0.9921875.
    const FBytes Eight{0, 128, 255};
    const auto Low = PcmToSample(Eight, 11025, 8, 1, 3);
    ASSERT_TRUE(Low);
    EXPECT_EQ(Low->SampleRate, 11025u);
    EXPECT_EQ(Low->Channels, 1u);
    EXPECT_EQ(Low->Samples, (std::vector<float>{-1.0f, 0.0f, 0.9921875f}));

    // Sixteen-bit PCM is signed and scales by 1/32768, so 32767 stops just short of 1 and -1
    // becomes -1/32768. Four values in stereo are two frames.
    const FBytes Sixteen = Fixture::Pcm16({-32768, 32767, 0, -1});
    const auto High = PcmToSample(Sixteen, 44100, 16, 2, 2);
    ASSERT_TRUE(High);
    EXPECT_EQ(High->Channels, 2u);
    EXPECT_EQ(High->Samples, (std::vector<float>{-1.0f, 0.999969482421875f, 0.0f, -1.0f / 32768}));
}

TEST(PcmToSample, RefusesLayoutsAndShortData)
{
    // 64 bytes at the 8-bit midpoint. Each case needs Frames times Channels times bytes per sample
    // to fit in these bytes.
    const FBytes Pcm(64, 0x80);
    struct FCase
    {
        const char* Name;
        uint32_t Rate, Bits, Channels;
        uint64_t Frames;
        bool bValid;
    };
    // Two 8-bit channels times 32 frames use all 64 bytes, while 17 stereo 16-bit frames need 68.
    // With 2^63 frames of 4 bytes the byte count wraps to 0 in 64 bits, so a product checked after
    // wrapping would pass; both huge counts must be refused. Only 8 or 16 bits, one or two
    // channels and a nonzero rate are accepted. Zero frames gives an empty sample.
    const std::vector<FCase> Cases = {
        {"all of it", 8000, 8, 2, 32, true},
        {"fewer frames than bytes", 8000, 16, 1, 5, true},
        {"zero frames", 8000, 16, 1, 0, true},
        {"one frame too many", 8000, 16, 2, 17, false},
        {"24 bits", 8000, 24, 1, 1, false},
        {"4 bits", 8000, 4, 1, 1, false},
        {"no channels", 8000, 16, 0, 1, false},
        {"three channels", 8000, 16, 3, 1, false},
        {"rate 0", 0, 16, 1, 1, false},
        {"frame count that would wrap", 8000, 16, 2, uint64_t{1} << 63, false},
        {"largest frame count", 8000, 8, 1, ~uint64_t{0}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Sample = PcmToSample(Pcm, Case.Rate, Case.Bits, Case.Channels, Case.Frames);
        EXPECT_EQ(Sample.has_value(), Case.bValid);
        if (Sample)
        {
            // A success holds exactly Frames values per channel, not as many as the bytes would
            // allow.
            EXPECT_EQ(Sample->Samples.size(), Case.Frames * Case.Channels);
        }
    }
}

TEST(ReadWav, ReadsBuiltFiles)
{
    // MakePcmWav wraps the PCM in a minimal RIFF file, and ReadWav must give the same scaling as
    // PcmToSample.
    const auto Mono = ReadWav(Fixture::MakePcmWav(1, 22050, 16, Fixture::Pcm16({100, -200, 32767})));
    ASSERT_TRUE(Mono);
    EXPECT_EQ(Mono->SampleRate, 22050u);
    EXPECT_EQ(Mono->Channels, 1u);
    EXPECT_EQ(Mono->Samples, (std::vector<float>{100 / 32768.0f, -200 / 32768.0f, 32767 / 32768.0f}));

    // Stereo 8-bit: 64 lies 64 below the midpoint, giving -0.5.
    const FBytes Eight{0, 255, 128, 64};
    const auto Stereo = ReadWav(Fixture::MakePcmWav(2, 8000, 8, Eight));
    ASSERT_TRUE(Stereo);
    EXPECT_EQ(Stereo->Channels, 2u);
    EXPECT_EQ(Stereo->Samples, (std::vector<float>{-1.0f, 127 / 128.0f, 0.0f, -0.5f}));
}

TEST(ReadWav, ChunkLayouts)
{
    const FBytes Pcm = Fixture::Pcm16({1, 2, 3, 4});
    const FBytes OddList{'I', 'N', 'F', 'O', 'x'};
    const FBytes ShortFormat(14, 0);
    struct FCase
    {
        const char* Name;
        FBytes File;
        size_t Frames; // 0 = the file fails
    };
    // The odd LIST chunk is followed by a pad byte, which the walk must skip to land on data. A
    // second fmt chunk replaces the first, so a too-short one leaves no usable format and a mono
    // one turns the stereo file into mono. Trailing bytes that do not fill a frame are dropped: 7
    // bytes of 16-bit mono give 3 frames, and 10 bytes of 16-bit stereo give 10 / 4 = 2.
    const std::vector<FCase> Cases = {
        {"odd LIST chunk and its pad byte",
         Fixture::FWavBuilder().Format(1, 1, 8000, 16).Chunk("LIST", OddList).Data(Pcm).Build(), 4},
        {"data before fmt", Fixture::FWavBuilder().Data(Pcm).Format(1, 1, 8000, 16).Build(), 0},
        {"float format tag 3", Fixture::FWavBuilder().Format(3, 1, 8000, 16).Data(Pcm).Build(), 0},
        {"24 bits", Fixture::FWavBuilder().Format(1, 1, 8000, 24).Data(Pcm).Build(), 0},
        {"4 bits", Fixture::FWavBuilder().Format(1, 1, 8000, 4).Data(Pcm).Build(), 0},
        {"no channels", Fixture::FWavBuilder().Format(1, 0, 8000, 16).Data(Pcm).Build(), 0},
        {"rate 0", Fixture::FWavBuilder().Format(1, 1, 0, 16).Data(Pcm).Build(), 0},
        {"short fmt forgets the format",
         Fixture::FWavBuilder().Format(1, 1, 8000, 16).Chunk("fmt ", ShortFormat).Data(Pcm).Build(), 0},
        {"a later fmt wins", Fixture::FWavBuilder().Format(1, 2, 8000, 16).Format(1, 1, 8000, 16).Data(Pcm).Build(), 4},
        {"no data chunk", Fixture::FWavBuilder().Format(1, 1, 8000, 16).Build(), 0},
        {"first data chunk ends the walk",
         Fixture::FWavBuilder().Format(1, 1, 8000, 16).Data(Pcm).Data(FBytes(2, 0)).Build(), 4},
        {"7-byte 16-bit mono data", Fixture::FWavBuilder().Format(1, 1, 8000, 16).Data(FBytes(7, 0)).Build(), 3},
        {"stereo with half a last frame", Fixture::FWavBuilder().Format(1, 2, 8000, 16).Data(FBytes(10, 0)).Build(), 2},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Sample = ReadWav(Case.File);
        ASSERT_EQ(Sample.has_value(), Case.Frames != 0);
        if (Sample)
        {
            // Frames counts whole frames, so the value count scales by the channel count read from
            // the file.
            EXPECT_EQ(Sample->Samples.size(), Case.Frames * Sample->Channels);
        }
    }
}

TEST(ReadWav, BrokenFiles)
{
    // The built file is a 12-byte RIFF header, then an fmt chunk with its size at offset 16 and
    // its 16-byte body at 20, then the data chunk header at 36 with its size at 40, then 4 bytes
    // of PCM.
    const FBytes Good = Fixture::MakePcmWav(1, 8000, 16, Fixture::Pcm16({1, 2}));
    ASSERT_TRUE(ReadWav(Good));
    FBytes NotRiff = Good;
    NotRiff[0] = 'X';
    FBytes NotWave = Good;
    NotWave[8] = 'X';
    FBytes DataTooBig = Good;
    // Claims 5 data bytes where only 4 follow.
    WriteU32At(DataTooBig, 12 + 8 + 16 + 4, 5);
    FBytes FormatTooBig = Good;
    // Gives the fmt chunk a size far past the end of the file.
    WriteU32At(FormatTooBig, 16, 0xFFFFFFF0);
    // The truncations cut inside the RIFF header (11 bytes), leave the header with no chunks (12
    // bytes), and drop the last PCM byte so the data chunk no longer holds its declared size.
    for (const FBytes& File : {NotRiff, NotWave, DataTooBig, FormatTooBig, FBytes(Good.begin(), Good.begin() + 11),
                               FBytes(Good.begin(), Good.begin() + 12), FBytes(Good.begin(), Good.end() - 1)})
    {
        EXPECT_FALSE(ReadWav(File));
    }
    // The RIFF size is not looked at.
    FBytes WrongRiffSize = Good;
    WriteU32At(WrongRiffSize, 4, 3);
    EXPECT_TRUE(ReadWav(WrongRiffSize));
}

TEST(DecodeGafSounds, ReadsTheBuildersSounds)
{
    Fixture::FGafBuilder Builder;
    // The three sounds must come back in the order they were added. AddPcmSound's 8-bit bytes go
    // through the unsigned scaling, so 192 gives 0.5.
    Builder.AddSound(MakeSample(22050, 1, {0.5f, -0.25f, 0.0f}));
    Builder.AddPcmSound(11025, 8, 2, FBytes{0, 255, 128, 192});
    Builder.AddSound(MakeSample(44100, 2, {-1.0f, 32767 / 32768.0f}));
    const auto Sounds = DecodeGafSounds(Builder.Build());
    ASSERT_TRUE(Sounds);
    ASSERT_EQ(Sounds->size(), 3u);
    EXPECT_EQ((*Sounds)[0].SampleRate, 22050u);
    EXPECT_EQ((*Sounds)[0].Samples, (std::vector<float>{0.5f, -0.25f, 0.0f}));
    EXPECT_EQ((*Sounds)[1].Channels, 2u);
    EXPECT_EQ((*Sounds)[1].Samples, (std::vector<float>{-1.0f, 127 / 128.0f, 0.0f, 0.5f}));
    EXPECT_EQ((*Sounds)[2].Samples, (std::vector<float>{-1.0f, 32767 / 32768.0f}));
}

TEST(DecodeGafSounds, FilesWithoutSoundsAndBrokenRecords)
{
    Fixture::FGafBuilder NoSounds;
    NoSounds.AddBitmap(Fixture::SolidBitmap(1, 1, 0));
    // A GAF with no sound item is a success with an empty list, while bytes that are no GAF at all
    // fail.
    const auto Empty = DecodeGafSounds(NoSounds.Build());
    ASSERT_TRUE(Empty);
    EXPECT_TRUE(Empty->empty());
    EXPECT_FALSE(DecodeGafSounds(FBytes(40, 0)));

    const FBytes TenStereoFrames(40, 0);
    // Builds one record for ten frames over 40 zero bytes. It then overwrites the data size at
    // offset 4 and cuts the stream to the 36-byte header plus that many bytes, at most 40.
    auto Record = [&](uint32_t Bits, uint32_t Channels, uint32_t Rate, uint32_t DataSize)
    {
        FBytes Stream = Fixture::EncodeSoundRecord(Rate, Bits, Channels, 10, TenStereoFrames);
        WriteU32At(Stream, 4, DataSize);
        Stream.resize(36 + std::min<size_t>(DataSize, 40));
        return Stream;
    };
    struct FCase
    {
        const char* Name;
        FBytes Stream;
        bool bValid;
    };
    FBytes WrongTag = Record(16, 2, 8000, 40);
    // Corrupts the first byte of the record tag.
    WrongTag[0] = 'X';
    FBytes Trailing = Record(16, 2, 8000, 40);
    // One byte after a complete record must fail, because the stream is read as whole records up
    // to its end.
    Trailing.push_back(0);
    // Ten 16-bit stereo frames need 40 bytes, so a data size of 39 fails, while at 8 bits 20
    // suffice. Only 8 or 16 bits, one or two channels and a nonzero rate pass.
    const std::vector<FCase> Cases = {
        {"10 stereo frames in 40 bytes", Record(16, 2, 8000, 40), true},
        {"10 stereo frames in 39 bytes", Record(16, 2, 8000, 39), false},
        {"8 bits need only 20", Record(8, 2, 8000, 20), true},
        {"12 bits", Record(12, 2, 8000, 40), false},
        {"three channels", Record(16, 3, 8000, 40), false},
        {"rate 0", Record(16, 2, 0, 40), false},
        {"wrong tag", WrongTag, false},
        {"data size past the stream",
         [&]
         {
             FBytes S = Record(16, 2, 8000, 40);
             // Declares 41 bytes while only 40 follow the header.
             WriteU32At(S, 4, 41);
             return S;
         }(),
         false},
        {"stray byte after the last record", Trailing, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto Sounds = DecodeGafSounds(GafWithSoundStream(Case.Stream));
        EXPECT_EQ(Sounds.has_value(), Case.bValid);
        if (Sounds)
        {
            // Every passing stream here holds exactly one record.
            EXPECT_EQ(Sounds->size(), 1u);
        }
    }
}

TEST(EncodeGafSound, WritesRoundedSixteenBitPcm)
{
    // Starts from an 8-bit mono record of 4 frames and stamps bytes 8 to 19 with their own
    // offsets. This proves the encoder leaves that part of the header alone.
    FBytes Stream = Fixture::EncodeSoundRecord(8000, 8, 1, 4, FBytes{1, 2, 3, 4});
    for (size_t Offset = 8; Offset < 20; ++Offset)
    {
        Stream[Offset] = static_cast<uint8_t>(Offset);
    }
    const std::vector<float> Values{1.0f, -1.0f, 0.5f, 1.0f / 65536, -1.0f / 65536, 2.0f, -3.0f, NAN};
    // Eight stereo values are 4 frames written as 16-bit PCM, so the data grows from 4 to 16 bytes
    // and the stream from 40 to 52. Values scale by 32768, round with halves away from zero, and
    // clamp: 1.0 gives 32768, clamped to 32767; 1/65536 gives 0.5, rounded to 1; 2.0 and -3.0
    // clamp; NaN becomes 0.
    ASSERT_TRUE(EncodeGafSound(Stream, 0, MakeSample(16000, 2, Values)));
    ASSERT_EQ(Stream.size(), 36u + 16);
    EXPECT_EQ(ReadU32(Stream, 0), GafTagSnd);
    EXPECT_EQ(ReadU32(Stream, 4), 16u);
    for (size_t Offset = 8; Offset < 20; ++Offset)
    {
        EXPECT_EQ(Stream[Offset], Offset);
    }
    // Rate, bits, channels and frames are rewritten to match the new sample, so the rate goes from
    // 8000 to 16000.
    EXPECT_EQ(ReadU32(Stream, 20), 16000u);
    EXPECT_EQ(ReadU32(Stream, 24), 16u);
    EXPECT_EQ(ReadU32(Stream, 28), 2u);
    EXPECT_EQ(ReadU32(Stream, 32), 4u);
    const std::vector<int16_t> Expected{32767, -32768, 16384, 1, -1, 32767, -32768, 0};
    for (size_t Index = 0; Index < Expected.size(); ++Index)
    {
        EXPECT_EQ(static_cast<int16_t>(ReadU16(Stream, 36 + 2 * Index)), Expected[Index]) << Index;
    }
}

TEST(EncodeGafSound, PadsAndMovesTheRecordsAfter)
{
    // Two records back to back: a 38-byte one to be replaced, and an 8-bit one that must survive
    // unchanged after it.
    FBytes Stream = Fixture::EncodeSoundRecord(8000, 16, 1, 1, Fixture::Pcm16({7}));
    const FBytes Second = Fixture::EncodeSoundRecord(9000, 8, 1, 5, FBytes(5, 200));
    Stream.insert(Stream.end(), Second.begin(), Second.end());
    // Three mono values are 6 bytes of PCM. The record stores a data size of 8 with the frame
    // count still 3, zero-fills the two pad bytes, and shifts the second record to offset 36 + 8 =
    // 44.
    ASSERT_TRUE(EncodeGafSound(Stream, 0, MakeSample(8000, 1, {0.0f, 0.25f, -0.25f})));
    EXPECT_EQ(ReadU32(Stream, 4), 8u);
    EXPECT_EQ(ReadU32(Stream, 32), 3u);
    EXPECT_EQ(ReadU16(Stream, 36 + 6), 0u);
    EXPECT_EQ(FBytes(Stream.begin() + 44, Stream.end()), Second);

    // The decoder accepts the padded data and still finds both records. The first gives its 3
    // values back exactly.
    const auto Sounds = DecodeGafSounds(GafWithSoundStream(Stream));
    ASSERT_TRUE(Sounds);
    ASSERT_EQ(Sounds->size(), 2u);
    EXPECT_EQ((*Sounds)[0].Samples, (std::vector<float>{0.0f, 0.25f, -0.25f}));
    EXPECT_EQ((*Sounds)[1].SampleRate, 9000u);
}

TEST(EncodeGafSound, RefusesMissingRecordsAndChangesNothing)
{
    // Broken appends a record header with a data size of 50 and no data behind it.
    const FBytes First = Fixture::EncodeSoundRecord(8000, 16, 1, 1, Fixture::Pcm16({7}));
    FBytes Broken = First;
    Broken.insert(Broken.end(), {'S', 'N', 'D', '_', 50, 0, 0, 0});
    Broken.resize(Broken.size() + 28, 0);
    struct FCase
    {
        const char* Name;
        FBytes Stream;
        uint64_t Index;
        uint32_t Channels;
    };
    // Index 2 fails because reaching it means stepping over the broken record 1. Every failure
    // must leave the stream byte for byte as it was.
    const std::vector<FCase> Cases = {
        {"index past the last record", First, 1, 1},
        {"far past it", First, ~uint64_t{0}, 1},
        {"empty stream", {}, 0, 1},
        {"record data past the stream", Broken, 1, 1},
        {"broken record before the index", Broken, 2, 1},
        {"no channels", First, 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FBytes Stream = Case.Stream;
        EXPECT_FALSE(EncodeGafSound(Stream, Case.Index, MakeSample(8000, Case.Channels, {0.5f})));
        EXPECT_EQ(Stream, Case.Stream);
    }
    // The record's own tag is not checked.
    FBytes Untagged = First;
    Untagged[0] = 'Q';
    EXPECT_TRUE(EncodeGafSound(Untagged, 0, MakeSample(8000, 1, {0.5f})));
    // The tag byte is kept as found rather than rewritten.
    EXPECT_EQ(Untagged[0], 'Q');
}

TEST(DecodeSoundInMemory, DecodesAnMp3MadeByLame)
{
    // The lookup runs through a POSIX shell. Without lame the test is skipped rather than failed.
    if (std::system("command -v lame >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "lame is not installed";
    }
    Fixture::FTempFolder Folder;
    constexpr int Rate = 22050;
    // Half a second of a 440 Hz tone at amplitude 16000, that is 11025 mono frames.
    constexpr int Frames = Rate / 2;
    std::vector<int16_t> Tone(Frames);
    for (int Index = 0; Index < Frames; ++Index)
    {
        Tone[Index] = static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * 440 * Index / Rate));
    }
    const auto Raw = Folder.WriteFile("tone.raw", Fixture::Pcm16(Tone));
    const auto Mp3 = Folder / "tone.mp3";
    // Raw little-endian signed 16-bit mono at 22.05 kHz, encoded at 64 kbit/s. The paths are
    // quoted in single quotes for the shell.
    const std::string Command = "lame --quiet -r -s 22.05 --bitwidth 16 --signed --little-endian -m m -b 64 '" +
                                Raw.string() + "' '" + Mp3.string() + "'";
    ASSERT_EQ(std::system(Command.c_str()), 0);

    const auto Sample = DecodeSoundInMemory(Fixture::ReadWholeFile(Mp3));
    ASSERT_TRUE(Sample);
    EXPECT_EQ(Sample->SampleRate, 22050u);
    EXPECT_EQ(Sample->Channels, 1u);
    // The encoder adds some priming and padding around the tone.
    EXPECT_GE(Sample->Samples.size(), size_t{Frames} - 1152);
    // One MP3 frame is 1152 samples, so the decoded length may lose up to one frame and gain up to
    // four.
    EXPECT_LE(Sample->Samples.size(), size_t{Frames} + 4 * 1152);
    float Peak = 0;
    for (const float Value : Sample->Samples)
    {
        Peak = std::max(Peak, std::abs(Value));
    }
    // The decoded peak should stay within 0.1 of the tone's 16000 / 32768, about 0.49.
    EXPECT_NEAR(Peak, 16000 / 32768.0f, 0.1f);
}

TEST(DecodeSoundInMemory, RefusesWhatIsNoMp3)
{
    // Empty input, 1000 filler bytes and even a well-formed WAV are all refused.
    EXPECT_FALSE(DecodeSoundInMemory({}));
    EXPECT_FALSE(DecodeSoundInMemory(FBytes(1000, 0x5A)));
    EXPECT_FALSE(DecodeSoundInMemory(Fixture::MakePcmWav(2, 8000, 16, Fixture::Pcm16({16384, -16384}))));
    // A WAV of 255 channels once made miniaudio free memory it never
    // allocated after its set-up failed.
    EXPECT_FALSE(DecodeSoundInMemory(Fixture::FWavBuilder().Format(1, 255, 8000, 8).Data(FBytes(255, 0x80)).Build()));
}
