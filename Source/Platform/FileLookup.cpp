#include "Platform/FileLookup.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace
{
char LowerAscii(char Byte)
{
    return Byte >= 'A' && Byte <= 'Z' ? static_cast<char>(Byte - 'A' + 'a') : Byte;
}

bool EqualIgnoringAsciiCase(std::string_view A, std::string_view B)
{
    return std::ranges::equal(A, B, [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

// Any kind of entry counts, a link that leads nowhere included.
bool EntryExists(const std::filesystem::path& Path)
{
    std::error_code Ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Ignored));
}
} // namespace

// Where several names differ only in case, a game that lists its folder in
// directory order takes whichever entry comes first (or last). On Linux that
// order is the file system's own (a hash order on ext4), neither sorted nor
// the same after a copy, so it would pick at random; the exact name, then
// the first in byte order, picks the same entry on every machine.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& Folder, std::string_view Name)
{
    if (Name.empty() || Name.find('/') != std::string_view::npos)
    {
        return std::nullopt;
    }
    if (const auto Exact = Folder / Name; EntryExists(Exact))
    {
        return Exact;
    }

    std::optional<std::string> Best;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Candidate = It->path().filename().string();
        if (EqualIgnoringAsciiCase(Candidate, Name) && (!Best || Candidate < *Best))
        {
            Best = Candidate;
        }
    }
    if (!Best)
    {
        return std::nullopt;
    }
    return Folder / *Best;
}
