/*
 * Reads what the intro player needs from a RIFF AVI file in two walks. The first goes through the
 * top-level lists, taking the main header and the stream lists inside hdrl and setting the movi
 * list aside. Once the first video and audio stream numbers are known, the second goes through
 * movi and its rec lists. It keeps picture chunks as views into the bytes and copies audio chunk
 * data. FAviWalk is the state every handler shares, and WalkChunks is the one bounds-checked loop
 * used at every depth. The reason from the first refusal is what the caller gets.
 */
#include "Video/AviFile.h"

#include "Core/LittleEndian.h"

#include <fmt/format.h>

#include <functional>

namespace
{
constexpr uint32_t ListId = FourCc("LIST");
// Marks that no stream has been found yet; being above 99, it never matches a chunk in
// IsStreamChunk.
constexpr uint32_t NoStream = 0xFFFFFFFF;

// Everything the walk learns on its way through the file.
struct FAviWalk
{
    FAviFile Result;
    std::string Error;
    // StreamCounter counts the strl lists seen, which gives each stream the number its chunks
    // carry. CurrentStreamType is the type read from the latest strh.
    uint32_t StreamCounter = 0;
    uint32_t CurrentStreamType = 0;
    uint32_t VideoStream = NoStream;
    uint32_t AudioStream = NoStream;
    bool bMoviSeen = false;
    // The movi contents, kept for the second walk.
    std::span<const uint8_t> Movi;

    // Keeps only the first reason and returns false, so a handler can return this call directly.
    bool Refuse(std::string Reason)
    {
        if (Error.empty())
        {
            Error = std::move(Reason);
        }
        return false;
    }
};

// Called with a chunk's identifier and data; a "LIST" comes as its
// identifier with the list type still in front of its data.
using FChunkHandler = std::function<bool(uint32_t Identifier, std::span<const uint8_t> Data)>;

// Each chunk is a four-character identifier, a little-endian size, the data, and a pad byte when
// the size is odd. Fewer than 8 trailing bytes are ignored, and the walk stops with false as soon
// as a handler returns false.
bool WalkChunks(FAviWalk& Walk, std::span<const uint8_t> Contents, const FChunkHandler& Handle)
{
    size_t Offset = 0;
    while (Contents.size() - Offset >= 8)
    {
        const uint32_t Identifier = ReadU32(Contents, Offset);
        const uint32_t Size = ReadU32(Contents, Offset + 4);
        const size_t Left = Contents.size() - Offset - 8;
        if (Size > Left)
        {
            return Walk.Refuse(fmt::format(
                "AVI: chunk '{}' of {} bytes at offset {} runs past its list ({} bytes left)",
                std::string_view(reinterpret_cast<const char*>(Contents.data() + Offset), 4), Size, Offset, Left));
        }
        // A list needs its four-byte type, which the handlers read through ListType.
        if (Identifier == ListId && Size < 4)
        {
            return Walk.Refuse(fmt::format("AVI: list of {} bytes at offset {} has no type", Size, Offset));
        }
        if (!Handle(Identifier, Contents.subspan(Offset + 8, Size)))
        {
            return false;
        }
        // The pad byte of an odd last chunk may be missing: stop, never wrap.
        const size_t Step = 8 + static_cast<size_t>(Size) + (Size & 1);
        // In 19 bytes holding one 11-byte chunk the step is 20, so the loop ends instead of moving
        // Offset past the end.
        if (Step >= Contents.size() - Offset)
        {
            break;
        }
        Offset += Step;
    }
    return true;
}

uint32_t ListType(std::span<const uint8_t> Data)
{
    return ReadU32(Data, 0);
}

// The stream number is two decimal digits in the first two characters: stream 1 matches 01db or
// 01wb.
bool IsStreamChunk(uint32_t Identifier, uint32_t Stream)
{
    if (Stream > 99)
    {
        return false;
    }
    return (Identifier & 0xFF) == '0' + Stream / 10 && ((Identifier >> 8) & 0xFF) == '0' + Stream % 10;
}

// The last two characters, such as db of 00db, in the form TwoCc builds.
uint32_t ChunkType(uint32_t Identifier)
{
    return Identifier >> 16;
}

constexpr uint32_t TwoCc(char First, char Second)
{
    return static_cast<uint32_t>(First) | (static_cast<uint32_t>(Second) << 8);
}

// A strh records the stream type from its first four bytes. The following strf then gives the
// current stream number to the first video stream or the first audio stream. Later streams of the
// same kind are ignored.
bool ReadAviStreamHeader(FAviWalk& Walk, uint32_t Identifier, std::span<const uint8_t> Data)
{
    if (Identifier == FourCc("strh"))
    {
        if (Data.size() < 8)
        {
            return Walk.Refuse(fmt::format("AVI: stream header of {} bytes is too short", Data.size()));
        }
        Walk.CurrentStreamType = ReadU32(Data, 0);
        return true;
    }
    if (Identifier != FourCc("strf"))
    {
        return true;
    }
    if (Walk.CurrentStreamType == FourCc("vids") && Walk.VideoStream == NoStream)
    {
        Walk.VideoStream = Walk.StreamCounter;
        if (Data.size() < 20)
        {
            return Walk.Refuse(fmt::format("AVI: video stream format of {} bytes is too short", Data.size()));
        }
        // The compression code sits at byte 16 of a bitmap info header.
        Walk.Result.VideoCompression = ReadU32(Data, 16);
    }
    else if (Walk.CurrentStreamType == FourCc("auds") && Walk.AudioStream == NoStream)
    {
        Walk.AudioStream = Walk.StreamCounter;
        if (Data.size() < 2)
        {
            return Walk.Refuse(fmt::format("AVI: audio stream format of {} bytes is too short", Data.size()));
        }
        // The format tag is the first field of a wave format.
        Walk.Result.AudioFormatTag = ReadU16(Data, 0);
    }
    return true;
}

bool ReadAviHeaderList(FAviWalk& Walk, uint32_t Type, std::span<const uint8_t> Contents)
{
    if (Type != FourCc("strl"))
    {
        return true;
    }
    // Reset so that a strf not preceded by a strh in this list matches no stream type.
    Walk.CurrentStreamType = 0;
    const bool bGoOn = WalkChunks(Walk, Contents,
                                  [&Walk](uint32_t Identifier, std::span<const uint8_t> Data)
                                  {
                                      if (Identifier == ListId)
                                      {
                                          return ReadAviStreamHeader(Walk, ListType(Data), Data.subspan(4));
                                      }
                                      return ReadAviStreamHeader(Walk, Identifier, Data);
                                  });
    // Counted even when the walk refused, and only for strl lists.
    ++Walk.StreamCounter;
    return bGoOn;
}

bool ReadAviList(FAviWalk& Walk, uint32_t Type, std::span<const uint8_t> Contents)
{
    if (Type == FourCc("movi"))
    {
        // Only kept here, because its chunks can be matched only after the whole header has given
        // the stream numbers. A later movi list replaces an earlier one.
        Walk.Movi = Contents;
        Walk.bMoviSeen = true;
        return true;
    }
    if (Type != FourCc("hdrl"))
    {
        return true;
    }
    return WalkChunks(Walk, Contents,
                      [&Walk](uint32_t Identifier, std::span<const uint8_t> Data)
                      {
                          if (Identifier == ListId)
                          {
                              return ReadAviHeaderList(Walk, ListType(Data), Data.subspan(4));
                          }
                          if (Identifier != FourCc("avih"))
                          {
                              return true;
                          }
                          if (Data.size() < 56)
                          {
                              return Walk.Refuse(fmt::format("AVI: main header of {} bytes is too short", Data.size()));
                          }
                          // Microseconds per frame sit at byte 0, width at byte 32 and height at
                          // byte 36 of the 56-byte main header.
                          Walk.Result.MicrosecondsPerFrame = ReadU32(Data, 0);
                          Walk.Result.Width = ReadU32(Data, 32);
                          Walk.Result.Height = ReadU32(Data, 36);
                          return true;
                      });
}

bool ReadMoviChunks(FAviWalk& Walk, uint32_t Identifier, std::span<const uint8_t> Data)
{
    const uint32_t Type = ChunkType(Identifier);
    // Both db and dc chunks are pictures; a zero-size chunk adds an empty view.
    if (IsStreamChunk(Identifier, Walk.VideoStream) && (Type == TwoCc('d', 'b') || Type == TwoCc('d', 'c')))
    {
        Walk.Result.Pictures.push_back(Data);
    }
    else if (Walk.AudioStream != NoStream && IsStreamChunk(Identifier, Walk.AudioStream) && Type == TwoCc('w', 'b'))
    {
        // Audio chunks are joined in file order into one buffer.
        Walk.Result.AudioBytes.insert(Walk.Result.AudioBytes.end(), Data.begin(), Data.end());
    }
    return true;
}

bool ReadRecList(FAviWalk& Walk, uint32_t Type, std::span<const uint8_t> Contents)
{
    if (Type != FourCc("rec "))
    {
        return true;
    }
    return WalkChunks(Walk, Contents,
                      [&Walk](uint32_t Identifier, std::span<const uint8_t> Data)
                      {
                          // Lists nested inside a rec list are skipped.
                          if (Identifier == ListId)
                          {
                              return true;
                          }
                          return ReadMoviChunks(Walk, Identifier, Data);
                      });
}
} // namespace

std::expected<FAviFile, std::string> ReadAviChecked(std::span<const uint8_t> Bytes)
{
    // The first 12 bytes hold RIFF, the size and the form type.
    if (Bytes.size() < 12)
    {
        return std::unexpected(fmt::format("AVI: {} bytes are too few for a RIFF header", Bytes.size()));
    }
    if (ReadU32(Bytes, 0) != FourCc("RIFF") || ReadU32(Bytes, 8) != FourCc("AVI "))
    {
        return std::unexpected(std::string("AVI: not a RIFF 'AVI ' file"));
    }
    const uint32_t RiffSize = ReadU32(Bytes, 4);
    // The size counts the form type and the body, and it must fit after the first 8 bytes: a
    // 100-byte file allows up to 92. Any bytes after it are ignored.
    if (RiffSize < 4 || RiffSize > Bytes.size() - 8)
    {
        return std::unexpected(
            fmt::format("AVI: RIFF size {} does not fit the {} bytes of the file", RiffSize, Bytes.size()));
    }

    FAviWalk Walk;
    const std::span<const uint8_t> Body = Bytes.subspan(12, RiffSize - 4);
    const bool bBody = WalkChunks(Walk, Body,
                                  [&Walk](uint32_t Identifier, std::span<const uint8_t> Data)
                                  {
                                      // Top-level chunks other than lists are skipped.
                                      if (Identifier == ListId)
                                      {
                                          return ReadAviList(Walk, ListType(Data), Data.subspan(4));
                                      }
                                      return true;
                                  });
    if (!bBody)
    {
        return std::unexpected(Walk.Error);
    }
    // These are checked only once the whole body has been walked.
    if (!Walk.bMoviSeen)
    {
        return std::unexpected(std::string("AVI: no 'movi' list"));
    }
    if (Walk.VideoStream == NoStream)
    {
        return std::unexpected(std::string("AVI: no video stream"));
    }
    // Picture timing divides by this later.
    if (Walk.Result.MicrosecondsPerFrame == 0)
    {
        return std::unexpected(std::string("AVI: the main header gives 0 microseconds per frame"));
    }

    // The second walk, over the kept movi contents, with the stream numbers now known.
    const bool bMovi = WalkChunks(Walk, Walk.Movi,
                                  [&Walk](uint32_t Identifier, std::span<const uint8_t> Data)
                                  {
                                      if (Identifier == ListId)
                                      {
                                          return ReadRecList(Walk, ListType(Data), Data.subspan(4));
                                      }
                                      return ReadMoviChunks(Walk, Identifier, Data);
                                  });
    if (!bMovi)
    {
        return std::unexpected(Walk.Error);
    }
    return std::move(Walk.Result);
}

// The same reading, with the reason for a refusal dropped.
std::optional<FAviFile> ReadAvi(std::span<const uint8_t> Bytes)
{
    auto Result = ReadAviChecked(Bytes);
    if (!Result)
    {
        return std::nullopt;
    }
    return std::move(*Result);
}
