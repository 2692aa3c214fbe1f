/*
 * Lists every path below a writer's folder that the layout the game keeps does not account for.
 * LeftoversIn chooses the allowed names for each writer and passes them as keep rules to
 * AddRefused. AddRefused looks at one folder level and adds each refused entry, with all it holds,
 * through AddWithContents. For the session writers, AddSessionLeftovers first walks each folder
 * from Folder down to the session folder, keeping only the next step. It then keeps "default" and
 * the newest numbered slots with a header, and inside them only the session files and their
 * backups. A symlink passes no rule that tests for a folder or a plain file.
 */
#include "Profile/CrashSaves/SaveLeftovers.h"

#include "Profile/CrashSaves/CarriedFiles.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <system_error>

namespace CrashSaves
{
namespace
{
// The number of newest numbered slots the session page must still show; any older slot folder
// counts as a leftover.
constexpr size_t KeptNumberedSlots = 7;

using FEntryRule = std::function<bool(const std::filesystem::directory_entry&)>;

// is_directory follows a symlink, so the extra test keeps a linked folder from being treated as a
// folder or walked into; a failed status query gives false.
bool IsFolder(const std::filesystem::directory_entry& Entry)
{
    std::error_code Error;
    return Entry.is_directory(Error) && !Entry.is_symlink(Error);
}

bool IsPlainFile(const std::filesystem::directory_entry& Entry)
{
    std::error_code Error;
    return Entry.is_regular_file(Error) && !Entry.is_symlink(Error);
}

// Adds the entry first, then goes depth first into real folders only; a folder that cannot be
// opened, or fails partway, adds just what was listed before the error.
void AddWithContents(const std::filesystem::directory_entry& Entry, std::vector<std::filesystem::path>& Found)
{
    Found.push_back(Entry.path());
    if (!IsFolder(Entry))
    {
        return;
    }
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Entry.path(), Error), End; !Error && It != End; It.increment(Error))
    {
        AddWithContents(*It, Found);
    }
}

// Every entry of Folder that Keep refuses, with all it holds.
void AddRefused(const std::filesystem::path& Folder, const FEntryRule& Keep, std::vector<std::filesystem::path>& Found)
{
    std::error_code Error;
    // An unreadable Folder adds nothing, and the walk stops at the first iteration error.
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        if (!Keep(*It))
        {
            AddWithContents(*It, Found);
        }
    }
}

FEntryRule FilesNamed(const std::set<std::string>& Names)
{
    // Only the given names get a backup name, so {"qz.sco"} keeps "qz.sco" and "qz.sco.bak" but
    // not "qz.sco.bak.bak".
    std::set<std::string> WithBackups = Names;
    for (const std::string& Name : Names)
    {
        WithBackups.insert(Name + ".bak");
    }
    return [WithBackups](const std::filesystem::directory_entry& Entry)
    { return IsPlainFile(Entry) && WithBackups.contains(Entry.path().filename().string()); };
}

// The number of a folder name as the store writes it: "s" and at least
// three digits, with no more leading zeros than that takes.
std::optional<uint64_t> WrittenSlotNumber(const std::string& Name)
{
    // Taking min(1, size) keeps substr from throwing on an empty name.
    const std::string Digits = Name.substr(std::min<size_t>(1, Name.size()));
    const bool bDigits =
        !Digits.empty() && std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; });
    // "s007" gives 7 and "s1234" gives 1234; "s12", "s0123" and "S007" are refused. At most 18
    // digits keeps stoull within uint64_t.
    if (Name.empty() || Name[0] != 's' || !bDigits || Digits.size() < 3 || Digits.size() > 18 ||
        (Digits.size() > 3 && Digits[0] == '0'))
    {
        return std::nullopt;
    }
    return std::stoull(Digits);
}

// The seven newest numbered slot folders that hold a header.
std::set<std::string> KeptSlotNames(const std::filesystem::path& SessionFolder)
{
    std::vector<std::pair<uint64_t, std::string>> Slots;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(SessionFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Number = WrittenSlotNumber(Name);
        std::error_code HeaderError;
        // A slot folder without its header file is not kept, so it and all it holds count as
        // leftovers.
        if (Number && IsFolder(*It) && std::filesystem::is_regular_file(It->path() / "last.txt", HeaderError))
        {
            Slots.emplace_back(*Number, Name);
        }
    }
    // Sorting in reverse orders the slots by number, highest first, so the first seven are the
    // newest; each number has only one written name.
    std::sort(Slots.rbegin(), Slots.rend());
    std::set<std::string> Kept;
    for (size_t Index = 0; Index < Slots.size() && Index < KeptNumberedSlots; ++Index)
    {
        Kept.insert(Slots[Index].second);
    }
    return Kept;
}

void AddSessionLeftovers(const std::filesystem::path& Folder, const std::filesystem::path& SessionFolder,
                         std::vector<std::filesystem::path>& Found)
{
    // The folders on the way hold only the next one.
    std::filesystem::path Current = Folder;
    // For Folder/session/Pilot, only "session" is kept in Folder, and only "Pilot" in session.
    for (const auto& Part : SessionFolder.lexically_relative(Folder))
    {
        AddRefused(
            Current, [&](const auto& Entry) { return IsFolder(Entry) && Entry.path().filename() == Part; }, Found);
        Current /= Part;
    }
    const std::set<std::string> Slots = KeptSlotNames(SessionFolder);
    AddRefused(
        SessionFolder,
        [&](const auto& Entry)
        {
            const std::string Name = Entry.path().filename().string();
            return IsFolder(Entry) && (Name == "default" || Slots.contains(Name));
        },
        Found);
    // SessionOfVersion gives every version the same LevelPath, so version 1 yields the level text
    // and thumbnail file names that every version uses.
    FSession Session = SessionOfVersion(1);
    const FEntryRule SessionFiles = FilesNamed({"last.txt", SessionFilePath(Session, "3do").filename().string(),
                                                SessionFilePath(Session, "tga").filename().string()});
    for (const std::string& Slot : Slots)
    {
        AddRefused(SessionFolder / Slot, SessionFiles, Found);
    }
    // The player's own files in the default slot are carried by every save.
    AddRefused(
        SessionFolder / "default",
        [&](const auto& Entry) { return SessionFiles(Entry) || IsCarriedEntry(Entry.path()); }, Found);
}
} // namespace

std::vector<std::filesystem::path> LeftoversIn(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    Fixture::WaitForFuseHiddenNames(Folder);
    std::vector<std::filesystem::path> Found;
    switch (Writer)
    {
    case ESaveWriter::Settings:
        AddRefused(Folder, FilesNamed({"qzconf.txt"}), Found);
        break;
    case ESaveWriter::Scores:
        AddRefused(Folder, FilesNamed({"qz.sco"}), Found);
        break;
    case ESaveWriter::DefaultSession:
    case ESaveWriter::NumberedSlots:
        // Both session writers save into the same player folder, so they share one layout.
        AddSessionLeftovers(Folder, PlayerFolderIn(Folder), Found);
        break;
    case ESaveWriter::CoopCopy:
        AddSessionLeftovers(Folder, CoopFolderIn(Folder), Found);
        break;
    }
    return Found;
}
} // namespace CrashSaves
