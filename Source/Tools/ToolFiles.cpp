#include "Tools/ToolFiles.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

namespace
{
// Length of the well-formed UTF-8 sequence at Pos, or 0.
size_t ValidUtf8SequenceLength(std::string_view Text, size_t Pos)
{
    const auto Lead = static_cast<unsigned char>(Text[Pos]);
    if (Lead < 0x80)
    {
        return 1;
    }
    // Lead bytes C0, C1 and F5 and above only ever start invalid forms.
    const size_t Length = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : 2;
    if (Lead < 0xC2 || Lead > 0xF4)
    {
        return 0;
    }
    constexpr uint32_t LeastCodePoint[] = {0, 0, 0x80, 0x800, 0x10000};
    const uint32_t Minimum = LeastCodePoint[Length];
    uint32_t CodePoint = Lead & (0x7F >> Length);
    if (Text.size() - Pos < Length)
    {
        return 0;
    }
    for (size_t I = 1; I < Length; ++I)
    {
        const auto Next = static_cast<unsigned char>(Text[Pos + I]);
        if ((Next & 0xC0) != 0x80)
        {
            return 0;
        }
        CodePoint = CodePoint << 6 | (Next & 0x3F);
    }
    const bool bSurrogate = CodePoint >= 0xD800 && CodePoint <= 0xDFFF;
    if (CodePoint < Minimum || bSurrogate || CodePoint > 0x10FFFF)
    {
        return 0;
    }
    return Length;
}

bool IsSeparator(char C)
{
    return C == '\\' || C == '/';
}

// "..", and pieces that the Windows file layer trims down to "..", ".",
// or nothing, such as "..." or ". .".
bool IsDotsAndBlanksAlone(std::string_view Piece)
{
    return Piece.find_first_not_of(". ") == std::string_view::npos;
}

bool HasControlByte(std::string_view Text)
{
    for (const char C : Text)
    {
        if (static_cast<unsigned char>(C) < 0x20)
        {
            return true;
        }
    }
    return false;
}

std::optional<std::string> CheckEntryName(std::string_view Name)
{
    if (!IsValidUtf8(Name))
    {
        return "is not valid UTF-8";
    }
    if (HasControlByte(Name))
    {
        return "holds a control character";
    }
    if (!Name.empty() && IsSeparator(Name.front()))
    {
        return "is an absolute path";
    }
    if (Name.find(':') != std::string_view::npos)
    {
        return "names a drive or a stream";
    }
    return std::nullopt;
}
} // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return std::nullopt;
    }
    // The size the file has now is read in one piece; whatever it grows by
    // meanwhile follows in chunks. The size is only a hint, never trusted
    // for more than one allocation of what the file system reports.
    std::error_code Error;
    const uintmax_t Expected = std::filesystem::file_size(Path, Error);
    std::vector<uint8_t> Bytes;
    if (!Error && Expected > 0 && Expected < (uintmax_t{1} << 32))
    {
        Bytes.resize(static_cast<size_t>(Expected));
        In.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        Bytes.resize(static_cast<size_t>(In.gcount()));
    }
    std::array<char, 65536> Chunk;
    while (In)
    {
        In.read(Chunk.data(), Chunk.size());
        Bytes.insert(Bytes.end(), Chunk.data(), Chunk.data() + In.gcount());
    }
    // A folder opens but cannot be read: that is a failure, not an empty file.
    if (In.bad() || !In.eof())
    {
        return std::nullopt;
    }
    return Bytes;
}

bool WriteWholeFile(const std::filesystem::path& Path, std::string_view Bytes)
{
    // The bytes go to a fresh file beside the target, which then replaces it
    // in one step: a failed or interrupted write never leaves a half-written
    // file under the real name, nor destroys the one that was there.
    // The clock and a random draw keep writers on several threads or in
    // several processes apart.
    const uint64_t Stamp = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path Temporary = Path;
    Temporary += fmt::format(".tmp-{:x}-{:x}", Stamp, std::random_device()());
    {
        std::ofstream Out(Temporary, std::ios::binary | std::ios::trunc);
        if (!Out)
        {
            return false;
        }
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        Out.close();
        if (Out.fail())
        {
            std::error_code Ignored;
            std::filesystem::remove(Temporary, Ignored);
            return false;
        }
    }
    std::error_code Error;
    std::filesystem::rename(Temporary, Path, Error);
    if (!Error)
    {
        return true;
    }
    std::error_code Ignored;
    std::filesystem::remove(Temporary, Ignored);
    return false;
}

bool WriteWholeFile(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    return WriteWholeFile(Path, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
}

bool IsValidUtf8(std::string_view Text)
{
    size_t Pos = 0;
    while (Pos < Text.size())
    {
        const size_t Length = ValidUtf8SequenceLength(Text, Pos);
        if (Length == 0)
        {
            return false;
        }
        Pos += Length;
    }
    return true;
}

std::filesystem::path Utf8ToPath(std::string_view Text)
{
    if (!IsValidUtf8(Text))
    {
        throw std::invalid_argument("Utf8ToPath: the text is not valid UTF-8");
    }
    return std::filesystem::path(std::u8string(Text.begin(), Text.end()));
}

std::string ToLowerCopyTools(std::string_view Text)
{
    std::string Out(Text);
    for (char& C : Out)
    {
        if (C >= 'A' && C <= 'Z')
        {
            C = static_cast<char>(C - 'A' + 'a');
        }
    }
    return Out;
}

std::string LowerExtension(std::string_view Name)
{
    const size_t Point = Name.rfind('.');
    if (Point == std::string_view::npos)
    {
        return {};
    }
    return ToLowerCopyTools(Name.substr(Point + 1));
}

std::expected<std::filesystem::path, std::string> EntryNameToSafeRelativePath(std::string_view Name)
{
    if (const auto Problem = CheckEntryName(Name))
    {
        return std::unexpected(fmt::format("{}: the name {}", Name, *Problem));
    }
    std::filesystem::path Result;
    size_t Start = 0;
    while (Start <= Name.size())
    {
        size_t End = Start;
        while (End < Name.size() && !IsSeparator(Name[End]))
        {
            ++End;
        }
        const std::string_view Piece = Name.substr(Start, End - Start);
        Start = End + 1;
        if (Piece.empty())
        {
            continue;
        }
        if (IsDotsAndBlanksAlone(Piece))
        {
            return std::unexpected(fmt::format("{}: the name leads out of its folder", Name));
        }
        Result /= Utf8ToPath(Piece);
    }
    if (Result.empty())
    {
        return std::unexpected(fmt::format("{}: the name is empty", Name));
    }
    return Result;
}

std::string PathToUtf8(const std::filesystem::path& Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

std::string_view BytesAsText(std::span<const uint8_t> Bytes)
{
    return std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}
