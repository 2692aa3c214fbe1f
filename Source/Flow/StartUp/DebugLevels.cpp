/*
 * Builds the sorted list of level names, used for jumping between levels while debugging, from the
 * archive's entry names.
 */
#include "Flow/StartUp/DebugLevels.h"

#include <algorithm>
#include <tuple>

std::string_view FileNameAfterBackslash(std::string_view Path)
{
    const size_t Slash = Path.rfind('\\');
    return Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
}

bool ComparePathsByFileName(std::string_view A, std::string_view B)
{
    // For example, z\a sorts before b\c because a < c; equal file names fall back to the whole
    // path.
    return std::tuple(FileNameAfterBackslash(A), A) < std::tuple(FileNameAfterBackslash(B), B);
}

std::vector<std::string> BuildDebugLevelList(const std::vector<std::string>& ArchiveNames)
{
    std::vector<std::string> Levels;
    for (const std::string& Name : ArchiveNames)
    {
        if (Name.ends_with(".3do"))
        {
            Levels.push_back(Name.substr(0, Name.size() - 4));
        }
    }
    std::ranges::sort(Levels, [](const std::string& A, const std::string& B) { return ComparePathsByFileName(A, B); });
    return Levels;
}
