/*
 * Places the player's own files in a slot and later checks them, for the crash-save tests that
 * must find those files carried through every save. A short fixed table of relative paths and
 * texts drives all three calls. Placing writes each text, the check reports each entry that is
 * missing or changed, and IsCarriedEntry lets a listing of the slot set these entries apart.
 */
#include "Profile/CrashSaves/CarriedFiles.h"

#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace CrashSaves
{
namespace
{
// Text views string literals, so the table's entries stay valid after CarriedFiles returns.
struct FCarriedFile
{
    std::filesystem::path RelativePath;
    std::string_view Text;
};

std::vector<FCarriedFile> CarriedFiles()
{
    return {{std::filesystem::path(CarriedNotes), "Pilot's notes: the drones of t1c1 come from the east gate.\n"},
            {std::filesystem::path(CarriedFolder) / CarriedRoute, "east gate, pillar, lift, exit\n"}};
}

// symlink_status does not follow a link, so a link to a file counts as missing. An error leaves a
// status that is not a regular file, and so the answer is false.
bool IsPlainFile(const std::filesystem::path& Path)
{
    std::error_code Error;
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(Path, Error));
}
} // namespace

bool PlaceCarriedFiles(const std::filesystem::path& Slot)
{
    std::error_code Error;
    // The error is only looked at after the writes; a folder that failed to appear makes the route
    // stream fail first, which already returns false.
    std::filesystem::create_directories(Slot / CarriedFolder, Error);
    for (const FCarriedFile& File : CarriedFiles())
    {
        std::ofstream Out(Slot / File.RelativePath, std::ios::binary | std::ios::trunc);
        Out << File.Text;
        if (!Out.flush())
        {
            return false;
        }
    }
    return !Error;
}

std::vector<std::string> MissingCarriedFiles(const std::filesystem::path& Slot)
{
    std::vector<std::string> Missing;
    for (const FCarriedFile& File : CarriedFiles())
    {
        const std::filesystem::path Path = Slot / File.RelativePath;
        if (!IsPlainFile(Path))
        {
            Missing.push_back(fmt::format("{} is gone", File.RelativePath.string()));
            continue;
        }
        std::ifstream In(Path, std::ios::binary);
        // Reads the whole file as raw bytes, so any difference in length or content counts as text
        // that is not the player's.
        const std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
        if (Text != File.Text)
        {
            Missing.push_back(
                fmt::format("{} holds {} bytes that are not the player's", File.RelativePath.string(), Text.size()));
        }
    }
    return Missing;
}

bool IsCarriedEntry(const std::filesystem::path& Entry)
{
    const std::filesystem::path Name = Entry.filename();
    if (Name == CarriedNotes)
    {
        return IsPlainFile(Entry);
    }
    std::error_code Error;
    if (Name != CarriedFolder || !std::filesystem::is_directory(std::filesystem::symlink_status(Entry, Error)))
    {
        return false;
    }
    // The folder counts only while it holds route.txt alone, as a plain file; any other entry in
    // it makes it not carried.
    const std::vector<std::string> Names = Fixture::EntryNames(Entry);
    return Names.size() == 1 && Names.front() == CarriedRoute && IsPlainFile(Entry / CarriedRoute);
}
} // namespace CrashSaves
