/*
 * Shows a writer's folder in notes: which folder holds the save, its sorted names cut to a count,
 * and paths made relative to the save folder.
 */
#include "Profile/CrashSaves/Probe/SaveFolder.h"

#include "Profile/CrashSaves/ConcurrentJudge.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

namespace CrashSaves
{
std::filesystem::path FolderOfTheSave(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    // Every writer but the settings and the scores saves below a slot folder, whose parent holds
    // the save.
    const bool bSession = Writer != ESaveWriter::Settings && Writer != ESaveWriter::Scores;
    return bSession ? SlotFolderOf(Writer, Folder).parent_path() : Folder;
}

std::string NamesIn(const std::filesystem::path& Folder, size_t Shown)
{
    std::vector<std::string> Names;
    std::error_code Error;
    // With the error_code form, a missing or unreadable folder stops the listing without throwing,
    // and the names read so far are shown.
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        Names.push_back(It->path().filename().string());
    }
    // Sorted so the same folder always lists the same way, whatever the directory's order.
    std::sort(Names.begin(), Names.end());
    std::string Text;
    for (size_t Index = 0; Index < Names.size() && Index < Shown; ++Index)
    {
        fmt::format_to(std::back_inserter(Text), "{}{}", Text.empty() ? "" : " ", Names[Index]);
    }
    if (Names.empty())
    {
        return "nothing";
    }
    // With 30 names and Shown 24, the first 24 are followed by "and 6 more".
    return Names.size() > Shown ? fmt::format("{} and {} more", Text, Names.size() - Shown) : Text;
}

std::string RelativeNames(std::span<const std::filesystem::path> Paths, const std::filesystem::path& Folder)
{
    std::string Text;
    for (const std::filesystem::path& Path : Paths)
    {
        fmt::format_to(std::back_inserter(Text), "{}{}", Text.empty() ? "" : ", ",
                       Path.lexically_relative(Folder).string());
    }
    return Text;
}
} // namespace CrashSaves
