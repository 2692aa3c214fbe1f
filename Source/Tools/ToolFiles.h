#pragma once

// Whole-file reading and writing, and the name and path functions that the
// archive tools share. Nothing here prints: callers word their own messages.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// All bytes of the file; none when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& Path);

// Creates or replaces the file with all bytes, through a temporary file
// beside it and a rename; false on any failure, the old file then kept.
bool WriteWholeFile(const std::filesystem::path& Path, std::span<const uint8_t> Bytes);
bool WriteWholeFile(const std::filesystem::path& Path, std::string_view Bytes);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view Text);

// The platform path for a UTF-8 text. Throws std::invalid_argument for text
// that is not valid UTF-8; use EntryNameToSafeRelativePath for names that
// come from data.
std::filesystem::path Utf8ToPath(std::string_view Text);

// The path as UTF-8 text, for messages.
std::string PathToUtf8(const std::filesystem::path& Path);

// The bytes seen as text, without a copy.
std::string_view BytesAsText(std::span<const uint8_t> Bytes);

// A-Z lower-cased; every other byte, those from 0x80 included, unchanged.
std::string ToLowerCopyTools(std::string_view Text);

// The lower-cased text after the last "." of the whole name; empty when the
// name has no "." or ends in one.
std::string LowerExtension(std::string_view Name);

// Turns a name taken from data (an archive entry name, a path in a manifest)
// into a path relative to an output folder that cannot lead out of it:
// "\" and "/" both separate, and a name that is absolute, names a drive or a
// stream (":"), climbs ("..", or any piece of dots and blanks alone), holds
// a control byte, is not valid UTF-8 or has no piece at all is refused.
std::expected<std::filesystem::path, std::string> EntryNameToSafeRelativePath(std::string_view Name);
