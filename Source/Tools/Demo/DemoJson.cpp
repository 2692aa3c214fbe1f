/*
 * Converts a recorded demo between its binary form and JSON. ParseDemoRecording reads the
 * little-endian step count and the fixed-size steps; ExportDemo writes them as a "Records" array
 * of objects, spelling non-finite positions as text; JsonToDemo and JsonDocumentToDemo write bytes
 * back from that array. The reading side is lenient: each record becomes exactly 20 bytes, with
 * members that are missing or of the wrong kind read as 0. The two directions treat the five
 * fields alike: two unsigned words, two floats kept by their bits, and a signed word.
 */
#include "Tools/Demo/DemoJson.h"

#include "Tools/Extract/OutputFiles.h"
#include "Tools/JsonValue.h"
#include "Tools/JsonWriter.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
// Five 4-byte words per step: time, input, X, Y, direction.
constexpr size_t StepSize = 20;

// Little-endian. Offset + 4 must not pass the end; ParseDemoRecording checks the size once for all
// steps.
uint32_t ReadWord(std::span<const uint8_t> Bytes, size_t Offset)
{
    return uint32_t{Bytes[Offset]} | uint32_t{Bytes[Offset + 1]} << 8 | uint32_t{Bytes[Offset + 2]} << 16 |
           uint32_t{Bytes[Offset + 3]} << 24;
}

// Low byte first, matching ReadWord.
void AppendWord(std::vector<uint8_t>& Out, uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
    {
        Out.push_back(static_cast<uint8_t>(Value >> Shift));
    }
}

void WritePosition(FJsonWriter& Writer, std::string_view Key, float Value)
{
    Writer.Key(Key);
    if (std::isnan(Value))
    {
        Writer.String("NaN");
    }
    else if (std::isinf(Value))
    {
        Writer.String(Value > 0 ? "Infinity" : "-Infinity");
    }
    else
    {
        Writer.Number(static_cast<double>(Value));
    }
}

// A number is narrowed to float. Any other kind, or a text other than the three spellings
// WritePosition uses, reads as 0; every NaN comes back as the quiet NaN.
float ReadPosition(const FJsonValue& Value)
{
    if (Value.Kind == EJsonKind::Number)
    {
        return static_cast<float>(Value.Number);
    }
    if (Value.Kind != EJsonKind::String)
    {
        return 0.0f;
    }
    if (Value.String == "NaN")
    {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (Value.String == "Infinity")
    {
        return std::numeric_limits<float>::infinity();
    }
    if (Value.String == "-Infinity")
    {
        return -std::numeric_limits<float>::infinity();
    }
    return 0.0f;
}

// Rounded half away from zero and cut to 32 bits, so that -1 and 4294967295
// both give all bits set.
uint32_t ReadWordValue(const FJsonValue& Value)
{
    // Texts, missing members, NaN and infinities all read as 0.
    if (Value.Kind != EJsonKind::Number || !std::isfinite(Value.Number))
    {
        return 0;
    }
    const double Rounded = std::round(Value.Number);
    // As a double this limit is 2^63, so every value that passes fits in int64 and the cast below
    // is defined; larger magnitudes read as 0.
    constexpr double Limit = 9223372036854775807.0;
    if (Rounded >= Limit || Rounded < -Limit)
    {
        return 0;
    }
    // The int64 wraps into uint64 and the low 32 bits are kept: -1 gives 0xFFFFFFFF, and
    // 4294967296 gives 0.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(Rounded)));
}
} // namespace

std::expected<std::vector<FRecordedStep>, std::string> ParseDemoRecording(std::span<const uint8_t> Bytes,
                                                                          std::string_view EntryName)
{
    const auto Truncated = [&] { return std::unexpected(fmt::format("{} missing or truncated", EntryName)); };
    if (Bytes.size() < 4)
    {
        return Truncated();
    }
    const uint32_t Count = ReadWord(Bytes, 0);
    // The check divides rather than multiplying, so Count * 20 can never overflow; the subtraction
    // is safe after the 4-byte check. With 44 bytes, (44 - 4) / 20 = 2, so a count of 2 passes and
    // 3 fails.
    if (Count < 2 || (Bytes.size() - 4) / StepSize < Count)
    {
        return Truncated();
    }
    std::vector<FRecordedStep> Steps(Count);
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const size_t Offset = 4 + StepSize * Index;
        Steps[Index].Time = ReadWord(Bytes, Offset);
        Steps[Index].Input = ReadWord(Bytes, Offset + 4);
        // bit_cast keeps the stored bits exactly, NaN payloads included.
        Steps[Index].X = std::bit_cast<float>(ReadWord(Bytes, Offset + 8));
        Steps[Index].Y = std::bit_cast<float>(ReadWord(Bytes, Offset + 12));
        // The same word read as signed, so 0xFFFFFFFF is -1.
        Steps[Index].Direction = static_cast<int32_t>(ReadWord(Bytes, Offset + 16));
    }
    return Steps;
}

bool ExportDemo(FExtractContext& Context, FExtractedEntry& Entry, std::string_view BasePath,
                std::span<const uint8_t> Bytes)
{
    const auto Steps = ParseDemoRecording(Bytes, Entry.Name);
    if (!Steps)
    {
        // No file is written; the entry carries the reason.
        Entry.Error = Steps.error();
        return false;
    }
    FJsonWriter Writer;
    Writer.BeginObject();
    Writer.Key("Records");
    Writer.BeginArray();
    for (const FRecordedStep& Step : *Steps)
    {
        Writer.BeginObject();
        // Time and Input are written unsigned and Direction signed, each as it was read.
        Writer.KeyUnsigned("Time", Step.Time);
        Writer.KeyUnsigned("Input", Step.Input);
        WritePosition(Writer, "X", Step.X);
        WritePosition(Writer, "Y", Step.Y);
        Writer.KeyInt("Direction", Step.Direction);
        Writer.EndObject();
    }
    Writer.EndArray();
    Writer.EndObject();
    return WriteOutputText(Context, Entry, std::string(BasePath) + ".json", Writer.Text);
}

std::optional<std::vector<uint8_t>> JsonToDemo(const std::string& JsonText)
{
    const auto Document = ParseJsonText(JsonText);
    if (!Document)
    {
        return std::nullopt;
    }
    return JsonDocumentToDemo(*Document);
}

std::vector<uint8_t> JsonDocumentToDemo(const FJsonValue& Document)
{
    const std::vector<FJsonValue>& Records = FindJsonMember(Document, "Records").Items;
    std::vector<uint8_t> Out;
    Out.reserve(4 + StepSize * Records.size());
    // The count comes from the array length, cut to 32 bits.
    AppendWord(Out, static_cast<uint32_t>(Records.size()));
    for (const FJsonValue& Record : Records)
    {
        AppendWord(Out, ReadWordValue(FindJsonMember(Record, "Time")));
        AppendWord(Out, ReadWordValue(FindJsonMember(Record, "Input")));
        AppendWord(Out, std::bit_cast<uint32_t>(ReadPosition(FindJsonMember(Record, "X"))));
        AppendWord(Out, std::bit_cast<uint32_t>(ReadPosition(FindJsonMember(Record, "Y"))));
        // Direction goes through ReadWordValue too, so -1 becomes 0xFFFFFFFF and reads back as -1.
        AppendWord(Out, ReadWordValue(FindJsonMember(Record, "Direction")));
    }
    return Out;
}
