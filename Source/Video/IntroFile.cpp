/*
 * Finds the intro film in a folder and reads it whole into memory under a size cap. It then parses
 * the data as an AVI and keeps it only when the video is "IV50" with at least one picture and a
 * size the decoder accepts. The bytes are moved into the heap-held FIntroFile before the AVI is
 * parsed, so the picture views point into the buffer the result owns.
 */
#include "Video/IntroFile.h"

#include "Platform/FileLookup.h"
#include "Video/AviFile.h"
#include "Video/IntroDecoder.h"

#include <fstream>
#include <system_error>

namespace
{
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& Path)
{
    std::error_code Error;
    const uintmax_t Size = std::filesystem::file_size(Path, Error);
    // Also fails when the size cannot be read, as for a folder.
    if (Error || Size > IntroFileLimit)
    {
        return std::nullopt;
    }
    std::ifstream File(Path, std::ios::binary);
    std::vector<uint8_t> Bytes(static_cast<size_t>(Size));
    // A file that shrank after its size was taken fails the read and gives nothing.
    if (!File || !File.read(reinterpret_cast<char*>(Bytes.data()), std::streamsize(Bytes.size())))
    {
        return std::nullopt;
    }
    return Bytes;
}

// The decoder refuses larger pictures; refusing them here also bounds the
// pixel buffer the player allocates from the header.
bool PlayableSize(uint32_t Width, uint32_t Height)
{
    // 2048 x 2048 passes; 2049 on either side, or a zero side, fails.
    return Width != 0 && Height != 0 && Width <= FIntroDecoder::MaxPictureSide &&
           Height <= FIntroDecoder::MaxPictureSide;
}
} // namespace

std::optional<std::filesystem::path> FindIntroFile(const std::filesystem::path& Folder)
{
    return FindFileIgnoringCase(Folder, IntroFileName);
}

std::unique_ptr<FIntroFile> OpenIntro(const std::filesystem::path& Folder)
{
    const std::optional<std::filesystem::path> Path = FindIntroFile(Folder);
    if (!Path)
    {
        return nullptr;
    }
    auto Intro = std::make_unique<FIntroFile>();
    std::optional<std::vector<uint8_t>> Bytes = ReadWholeFile(*Path);
    if (!Bytes)
    {
        return nullptr;
    }
    // Must come before ReadAvi, because the pictures it returns are views of these bytes.
    Intro->Bytes = std::move(*Bytes);
    std::optional<FAviFile> Avi = ReadAvi(Intro->Bytes);
    if (!Avi || Avi->VideoCompression != FourCc("IV50") || Avi->Pictures.empty() ||
        !PlayableSize(Avi->Width, Avi->Height))
    {
        return nullptr;
    }
    Intro->MicrosecondsPerPicture = Avi->MicrosecondsPerFrame;
    Intro->Width = Avi->Width;
    Intro->Height = Avi->Height;
    Intro->Compression = Avi->VideoCompression;
    // Moving the vector of views leaves them pointing into Intro->Bytes.
    Intro->Pictures = std::move(Avi->Pictures);
    Intro->AudioFormat = Avi->AudioFormatTag;
    Intro->Audio = std::move(Avi->AudioBytes);
    return Intro;
}
