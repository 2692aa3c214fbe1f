/*
 * Creates a new, uniquely named folder under the system temporary folder, and removes it with
 * everything in it when the owning object is destroyed. On POSIX, mkdtemp picks the name and
 * creates the folder in one call. On Windows, random numbers are tried as names until
 * create_directory makes a new folder.
 */
#include "Platform/PrivateTempFolder.h"

#include <random>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <cstdlib>
#endif

std::optional<std::filesystem::path> MakePrivateTempFolder(std::string_view Prefix)
{
    std::error_code Error;
    const std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    if (Error)
    {
        return std::nullopt;
    }
#ifndef _WIN32
    // mkdtemp rewrites the trailing six X characters in place, so the string must be writable and
    // end with exactly those characters.
    std::string Template = (Base / (std::string(Prefix) + "XXXXXX")).string();
    if (mkdtemp(Template.data()) == nullptr)
    {
        return std::nullopt;
    }
    return std::filesystem::path(Template);
#else
    // create_directory fails on a name that exists, so a folder that is
    // there already (planted or another run's) is never taken.
    std::random_device Seed;
    // After 100 names that fail, nothing is returned.
    for (int Attempt = 0; Attempt < 100; ++Attempt)
    {
        const std::filesystem::path Candidate = Base / (std::string(Prefix) + std::to_string(Seed()));
        if (std::filesystem::create_directory(Candidate, Error))
        {
            return Candidate;
        }
    }
    return std::nullopt;
#endif
}

FPrivateTempFolder::~FPrivateTempFolder()
{
    if (Path)
    {
        std::error_code Ignored;
        std::filesystem::remove_all(*Path, Ignored);
    }
}
