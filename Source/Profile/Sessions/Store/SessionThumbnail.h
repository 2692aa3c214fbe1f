#pragma once

// The picture of a numbered session: a 224 x 168 TGA of 16-bit RGB555
// pixels, stored bottom row first as TGA's default origin wants.

#include "Profile/Sessions/Store/Session.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint32_t ThumbnailWidth = 224;
inline constexpr uint32_t ThumbnailHeight = 168;
inline constexpr size_t ThumbnailPixels = size_t{ThumbnailWidth} * ThumbnailHeight;
inline constexpr size_t ThumbnailFileSize = 18 + ThumbnailPixels * 2;

// The file of a capture given top row first; nothing unless it holds
// exactly 224 x 168 pixels.
std::optional<std::vector<uint8_t>> EncodeSessionThumbnail(std::span<const uint16_t> Pixels);

// The pixels of a thumbnail file, top row first; nothing when the file is
// not a whole 224 x 168 16-bit uncompressed TGA.
std::optional<std::vector<uint16_t>> DecodeSessionThumbnail(std::span<const uint8_t> File);

// The session's ".tga" file, decoded.
std::optional<std::vector<uint16_t>> ReadSessionThumbnail(const FSession& Session);
