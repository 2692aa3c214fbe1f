#pragma once

// The recorded demo (".3dr": a count and 20-byte steps) as JSON with one
// object per step, and back.

#include "Tools/Extract/ExtractTypes.h"
#include "Tools/JsonValue.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One recorded step as the file stores it.
struct FRecordedStep
{
    uint32_t Time = 0;
    uint32_t Input = 0;
    float X = 0.0f;
    float Y = 0.0f;
    int32_t Direction = 0;
};

// The counted steps of a recording (bytes after them are ignored), or
// "<name> missing or truncated" when it is shorter than 4 bytes, counts fewer
// than 2 steps or holds fewer than its count says.
std::expected<std::vector<FRecordedStep>, std::string> ParseDemoRecording(std::span<const uint8_t> Bytes,
                                                                          std::string_view EntryName);

// Writes BasePath + ".json" for the entry's own bytes. Positions that are not
// finite numbers are written as the texts "NaN", "Infinity" and "-Infinity",
// since JSON has no number for them.
bool ExportDemo(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
                std::span<const uint8_t> Bytes);

// The recording's bytes; none when the text is not JSON. Missing members
// read as 0.
std::optional<std::vector<uint8_t>> JsonToDemo(const std::string& JsonText);
// The same for a document already parsed.
std::vector<uint8_t> JsonDocumentToDemo(const FJsonValue& Document);
