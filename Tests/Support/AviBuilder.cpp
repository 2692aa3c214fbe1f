/*
 * Builds RIFF/AVI files byte by byte with little-endian writers. AviChunk wraps data with an
 * identifier and size, AviList nests chunks under "LIST", and AviRiff wraps the top level and
 * fills in its size afterward. BuildAvi puts together an "hdrl" list (main header, a video stream,
 * optionally an audio stream), a "movi" list of picture chunks and then audio slices, and an empty
 * "idx1". WriteSyntheticIntroAvi encodes a short picture sequence, adds a silent MP3 track when
 * lame can make one, and writes the file.
 */
#include "Support/AviBuilder.h"

#include "Support/IntroEncoder.h"
#include "Support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace Fixture
{
namespace
{
// Little-endian: lowest byte first.
void AppendU32(FBytes& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}

void AppendU16(FBytes& Out, uint16_t Value)
{
    Out.push_back(static_cast<uint8_t>(Value));
    Out.push_back(static_cast<uint8_t>(Value >> 8));
}

void AppendFourCc(FBytes& Out, std::string_view Text)
{
    if (Text.size() != 4)
    {
        throw std::invalid_argument("AviBuilder: identifiers have four characters");
    }
    Out.insert(Out.end(), Text.begin(), Text.end());
}

// Overwrites existing bytes; the caller must have at least Offset + 4 bytes in place.
void WriteU32At(FBytes& Bytes, size_t Offset, uint32_t Value)
{
    for (int Index = 0; Index < 4; ++Index)
    {
        Bytes[Offset + Index] = static_cast<uint8_t>(Value >> (8 * Index));
    }
}

FBytes Join(const std::vector<FBytes>& Parts)
{
    FBytes Out;
    for (const FBytes& Part : Parts)
    {
        Out.insert(Out.end(), Part.begin(), Part.end());
    }
    return Out;
}

// A 56-byte stream header: type, handler, then zeros.
FBytes StreamHeader(std::string_view Type, std::string_view Handler)
{
    FBytes Data;
    AppendFourCc(Data, Type);
    AppendFourCc(Data, Handler);
    Data.resize(56, 0);
    return Data;
}
} // namespace

// The size field holds the unpadded length. Three data bytes give 8 + 3 + 1 = 12 bytes with size
// 3.
FBytes AviChunk(std::string_view Identifier, std::span<const uint8_t> Data, bool bPad)
{
    FBytes Out;
    AppendFourCc(Out, Identifier);
    AppendU32(Out, static_cast<uint32_t>(Data.size()));
    Out.insert(Out.end(), Data.begin(), Data.end());
    if (bPad && (Data.size() & 1))
    {
        Out.push_back(0);
    }
    return Out;
}

FBytes AviList(std::string_view Type, const std::vector<FBytes>& Children)
{
    FBytes Data;
    AppendFourCc(Data, Type);
    const FBytes Body = Join(Children);
    Data.insert(Data.end(), Body.begin(), Body.end());
    return AviChunk("LIST", Data);
}

// The size is written as 0 first, then filled in with the total minus 8 (the "RIFF" identifier and
// the size field itself). A given RiffSize lets a test store a wrong size.
FBytes AviRiff(const std::vector<FBytes>& Body, std::optional<uint32_t> RiffSize)
{
    FBytes Out;
    AppendFourCc(Out, "RIFF");
    AppendU32(Out, 0);
    AppendFourCc(Out, "AVI ");
    const FBytes Joined = Join(Body);
    Out.insert(Out.end(), Joined.begin(), Joined.end());
    WriteU32At(Out, 4, RiffSize.value_or(static_cast<uint32_t>(Out.size() - 8)));
    return Out;
}

FBytes AviMainHeader(uint32_t MicrosecondsPerFrame, uint32_t Width, uint32_t Height, size_t Size)
{
    // At least 40 bytes are allocated so the writes at 32 and 36 fit, and then the buffer is cut
    // to Size. With Size 36, Width is kept and Height is cut off.
    FBytes Data(std::max<size_t>(Size, 40), 0);
    WriteU32At(Data, 0, MicrosecondsPerFrame);
    WriteU32At(Data, 32, Width);
    WriteU32At(Data, 36, Height);
    Data.resize(Size);
    return AviChunk("avih", Data);
}

FBytes AviVideoStream(std::string_view Compression, uint32_t Width, uint32_t Height)
{
    FBytes Format;
    AppendU32(Format, 40); // bitmap header size
    AppendU32(Format, Width);
    AppendU32(Format, Height);
    AppendU16(Format, 1);  // planes
    AppendU16(Format, 24); // bits per pixel
    AppendFourCc(Format, Compression);
    Format.resize(40, 0);
    return AviList("strl", {AviChunk("strh", StreamHeader("vids", Compression)), AviChunk("strf", Format)});
}

// Mono at 22050, padded to 30 format bytes; the stream header's handler is four zero bytes.
FBytes AviAudioStream(uint16_t FormatTag)
{
    FBytes Format;
    AppendU16(Format, FormatTag);
    AppendU16(Format, 1);     // channels
    AppendU32(Format, 22050); // rate
    Format.resize(30, 0);
    return AviList("strl",
                   {AviChunk("strh", StreamHeader("auds", std::string_view("\0\0\0\0", 4))), AviChunk("strf", Format)});
}

FBytes BuildAvi(const FAviContent& Content)
{
    std::vector<FBytes> Header = {AviMainHeader(Content.MicrosecondsPerFrame, Content.Width, Content.Height),
                                  AviVideoStream(Content.Compression, Content.Width, Content.Height)};
    if (Content.Audio)
    {
        Header.push_back(AviAudioStream(Content.AudioFormatTag));
    }

    std::vector<FBytes> Movi;
    for (const FBytes& Picture : Content.Pictures)
    {
        Movi.push_back(AviChunk("00dc", Picture));
    }
    if (Content.Audio)
    {
        const FBytes& Audio = *Content.Audio;
        // Audio is cut into AudioChunkSize slices with a shorter last one. With 10000 bytes and
        // the default size, the slices are 4096, 4096 and 1808.
        for (size_t Offset = 0; Offset < Audio.size(); Offset += Content.AudioChunkSize)
        {
            const size_t Size = std::min(Content.AudioChunkSize, Audio.size() - Offset);
            Movi.push_back(AviChunk("01wb", std::span<const uint8_t>(Audio).subspan(Offset, Size)));
        }
    }
    return AviRiff({AviList("hdrl", Header), AviList("movi", Movi), AviChunk("idx1", FBytes{})});
}

std::optional<FBytes> MakeSilentMp3(double Seconds)
{
    // A nonzero shell status means lame is not on the path, so the film gets no sound instead of
    // the test failing.
    if (std::system("command -v lame >/dev/null 2>&1") != 0)
    {
        return std::nullopt;
    }
    FTempFolder Folder;
    const size_t SampleCount = static_cast<size_t>(Seconds * 22050);
    // 16-bit samples, two zero bytes each: one second is 22050 samples, or 44100 bytes.
    const FBytes Silence(SampleCount * 2, 0);
    const auto RawPath = Folder.WriteFile("silence.raw", Silence);
    const auto Mp3Path = Folder / "silence.mp3";
    const std::string Command = "lame -r -s 22.05 --bitwidth 16 --signed --little-endian -m m -b 32 --silent '" +
                                RawPath.string() + "' '" + Mp3Path.string() + "' >/dev/null 2>&1";
    // A failed command and a missing output file are both reported as nothing.
    if (std::system(Command.c_str()) != 0 || !std::filesystem::exists(Mp3Path))
    {
        return std::nullopt;
    }
    FBytes Mp3 = ReadWholeFile(Mp3Path);
    if (Mp3.empty())
    {
        return std::nullopt;
    }
    return Mp3;
}

FSyntheticIntro WriteSyntheticIntroAvi(const std::filesystem::path& Folder)
{
    FSyntheticIntro Intro;
    Intro.Width = 64;
    Intro.Height = 48;
    FAviContent Content;
    Content.Width = Intro.Width;
    Content.Height = Intro.Height;
    for (int32_t Picture = 0; Picture < 4; ++Picture)
    {
        const FIntroPlanes Planes = MakeIntroPlanes(
            Intro.Width, Intro.Height,
            [Picture](uint32_t Plane, uint32_t X, uint32_t Y)
            {
                // Plane 0 is a diagonal ramp that shifts with each picture, and planes 1 and 2 are
                // constant within a picture. For picture 0 at (0, 0), plane 0 is -100, plane 1 is
                // -20 and plane 2 is 15.
                if (Plane == 0)
                {
                    return static_cast<int16_t>((static_cast<int32_t>(X + Y) * 2 + Picture * 20) % 200 - 100);
                }
                return static_cast<int16_t>(Plane == 1 ? Picture * 10 - 20 : 15 - Picture * 5);
            });
        Content.Pictures.push_back(EncodeIntroPicture(Planes));
    }
    // The empty chunk counts toward PictureCount, making it 5.
    Content.Pictures.push_back({});
    Intro.PictureCount = static_cast<uint32_t>(Content.Pictures.size());

    // With the default rate, 5 × 66667 µs is 0.333335 s; adding 0.2 gives about 0.53 s of audio.
    Content.Audio = MakeSilentMp3(Intro.PictureCount * Content.MicrosecondsPerFrame / 1e6 + 0.2);
    Intro.bHasSound = Content.Audio.has_value();
    if (!Intro.bHasSound)
    {
        Intro.Note = "lame is not available: the synthetic intro has no sound track";
    }

    std::filesystem::create_directories(Folder);
    Intro.Path = Folder / "intro.avi";
    const FBytes Bytes = BuildAvi(Content);
    std::ofstream Out(Intro.Path, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return Intro;
}
} // namespace Fixture
