#pragma once

// The intro film, "intro.avi" in the game folder (not in the archive): Indeo
// Video 5 pictures with an MP3 sound track.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::string_view IntroFileName = "intro.avi";
// A film larger than this is not read into memory.
inline constexpr uintmax_t IntroFileLimit = uintmax_t{1} << 30;

// The film in memory. Pictures view Bytes, so the value is held by pointer
// and never copied.
struct FIntroFile
{
    std::vector<uint8_t> Bytes;
    uint32_t MicrosecondsPerPicture = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Compression = 0;
    // In file order; an empty view repeats the picture before it.
    std::vector<std::span<const uint8_t>> Pictures;
    // 0x55 is MP3.
    uint16_t AudioFormat = 0;
    std::vector<uint8_t> Audio;

    FIntroFile() = default;
    FIntroFile(const FIntroFile&) = delete;
    FIntroFile& operator=(const FIntroFile&) = delete;
};

// The folder's entry named "intro.avi" in any case, whatever it is: a
// folder or a broken link of that name is the film too, which then fails to
// open. Nothing when there is none.
std::optional<std::filesystem::path> FindIntroFile(const std::filesystem::path& Folder);

// The folder's film when it reads as an "IV50" AVI with at least one picture
// and a size the picture decoder accepts; nothing otherwise.
std::unique_ptr<FIntroFile> OpenIntro(const std::filesystem::path& Folder);
