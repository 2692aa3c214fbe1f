/*
 * Turns a 224 x 168 capture into an uncompressed TGA and back, and reads a session's picture from
 * disk. Encoding writes the 18-byte header and then the rows in reverse order, so the file's first
 * row is the picture's bottom. Decoding checks the same header fields and reverses the rows again,
 * so a decoded picture comes back top row first, as it was given.
 */
#include "Profile/Sessions/Store/SessionThumbnail.h"

#include "Profile/Sessions/Store/SessionPaths.h"

std::optional<std::vector<uint8_t>> EncodeSessionThumbnail(std::span<const uint16_t> Pixels)
{
    if (Pixels.size() != ThumbnailPixels)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> File(ThumbnailFileSize, 0);
    // Image type 2 is uncompressed true-colour. Bytes 0, 1 and 17 stay 0, so there is no ID field,
    // no colour map, and the origin is bottom left.
    File[2] = 2;
    File[12] = static_cast<uint8_t>(ThumbnailWidth & 0xFF);
    File[13] = static_cast<uint8_t>(ThumbnailWidth >> 8);
    File[14] = static_cast<uint8_t>(ThumbnailHeight & 0xFF);
    File[15] = static_cast<uint8_t>(ThumbnailHeight >> 8);
    File[16] = 16;
    size_t Offset = 18;
    // Row counts down from 167 to 0, so the last input row is stored first.
    for (uint32_t Row = ThumbnailHeight; Row-- > 0;)
    {
        for (const uint16_t Pixel : Pixels.subspan(size_t{Row} * ThumbnailWidth, ThumbnailWidth))
        {
            File[Offset++] = static_cast<uint8_t>(Pixel & 0xFF);
            File[Offset++] = static_cast<uint8_t>(Pixel >> 8);
        }
    }
    return File;
}

std::optional<std::vector<uint16_t>> DecodeSessionThumbnail(std::span<const uint8_t> File)
{
    if (File.size() < ThumbnailFileSize)
    {
        return std::nullopt;
    }
    const auto Word = [&File](size_t Offset) { return static_cast<uint16_t>(File[Offset] | (File[Offset + 1] << 8)); };
    const size_t IdLength = File[0];
    // Only the image type, the size and the depth are checked. A file longer than its header, ID
    // field and pixels is still accepted, and the extra bytes are ignored.
    if (File[2] != 2 || Word(12) != ThumbnailWidth || Word(14) != ThumbnailHeight || File[16] != 16 ||
        File.size() < ThumbnailFileSize + IdLength)
    {
        return std::nullopt;
    }
    std::vector<uint16_t> Pixels(ThumbnailPixels);
    // The ID field of IdLength bytes sits between the header and the pixels.
    size_t Offset = 18 + IdLength;
    for (uint32_t Row = ThumbnailHeight; Row-- > 0;)
    {
        for (uint32_t Column = 0; Column < ThumbnailWidth; ++Column, Offset += 2)
        {
            Pixels[size_t{Row} * ThumbnailWidth + Column] = Word(Offset);
        }
    }
    return Pixels;
}

std::optional<std::vector<uint16_t>> ReadSessionThumbnail(const FSession& Session)
{
    // A missing or unreadable file gives nothing before any decoding.
    const auto File = ReadSessionFile(SessionFilePath(Session, "tga"));
    if (!File)
    {
        return std::nullopt;
    }
    return DecodeSessionThumbnail(*File);
}
