#pragma once

// The two single-byte code pages in which the archive stores its texts, and
// the conversions to and from the UTF-8 of the extracted files.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Entry i is the code point of byte 0x80 + i; bytes below 0x80 are ASCII.
using FCodePageTable = std::array<uint16_t, 128>;

const FCodePageTable& Windows1251Table();
const FCodePageTable& Windows1252Table();

// "windows-1251" exactly gives that table; every other name, a misspelt or
// empty one included, gives windows-1252.
const FCodePageTable& CodePageTable(std::string_view EncodingName);

std::string CodePageToUtf8(std::string_view Bytes, const FCodePageTable& Table);

// None when any character cannot be expressed in the code page, or the text
// is not UTF-8 of at most three bytes a character.
std::optional<std::string> Utf8ToCodePage(std::string_view Text, const FCodePageTable& Table);
