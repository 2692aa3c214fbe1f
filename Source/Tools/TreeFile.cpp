/*
 * Lookups over the files of an extracted tree, each comparing the last path component, which
 * TreeFileName gives as UTF-8.
 */
#include "Tools/TreeFile.h"

#include "Tools/ToolFiles.h"

#include <string>

std::string TreeFileName(const FTreeFile& File)
{
    const std::u8string Name = File.Path.filename().u8string();
    return std::string(Name.begin(), Name.end());
}

const FTreeFile* FindFileBySuffix(std::span<const FTreeFile> Files, std::string_view Suffix)
{
    // Only ASCII letters fold, on both sides, and the first match in span order wins.
    const std::string Wanted = ToLowerCopyTools(Suffix);
    for (const FTreeFile& File : Files)
    {
        if (ToLowerCopyTools(TreeFileName(File)).ends_with(Wanted))
        {
            return &File;
        }
    }
    return nullptr;
}

const FTreeFile* FindFileByName(std::span<const FTreeFile> Files, std::string_view Name)
{
    for (const FTreeFile& File : Files)
    {
        // An empty Name never matches, not even a file with an empty name.
        if (!Name.empty() && TreeFileName(File) == Name)
        {
            return &File;
        }
    }
    return nullptr;
}

bool IsPngFile(const FTreeFile& File)
{
    return File.bRebuild && LowerExtension(TreeFileName(File)) == "png";
}
