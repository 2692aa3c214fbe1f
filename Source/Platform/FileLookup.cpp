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

bool IsRegularFile(const std::filesystem::path& Path)
{
    std::error_code Ignored;
    return std::filesystem::is_regular_file(Path, Ignored);
}
} // namespace

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& Folder, std::string_view Name)
{
    if (Name.empty() || Name.find('/') != std::string_view::npos)
    {
        return std::nullopt;
    }
    if (const auto Exact = Folder / Name; IsRegularFile(Exact))
    {
        return Exact;
    }

    std::optional<std::string> Best;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Candidate = It->path().filename().string();
        if (EqualIgnoringAsciiCase(Candidate, Name) && IsRegularFile(It->path()) && (!Best || Candidate < *Best))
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
