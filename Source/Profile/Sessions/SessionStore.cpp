/*
 * Saves sessions into slot folders under a player folder and lists the ones already there.
 * ListSessionFolders returns numbered folders, highest number first, and LoadSessions keeps those
 * whose header loads. SaveSession writes to "default" or to the next number; before a numbered
 * save, MakeRoomForNextSlot deletes the older numbered slots. It writes the level text, then
 * last.txt, then, for numbered slots, a thumbnail, each through WriteFileKeepingBackup.
 */
#include "Profile/Sessions/SessionStore.h"

#include "Profile/Sessions/SessionHeader.h"
#include "Profile/Sessions/SessionPaths.h"
#include "Profile/Sessions/SessionThumbnail.h"
#include "Resources/Archive/FileHelpers.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>

namespace
{
// With next number N, slots numbered N-7 or lower are deleted. For example, N = 10 deletes slots
// up to 3, leaving 4 to 9 plus the new slot 10: seven in all.
constexpr int64_t KeptSlots = 7;

std::span<const uint8_t> BytesOf(std::string_view Text)
{
    return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

// Only folders with the exact names this store gives, that are folders
// themselves and not links to one, are ever deleted.
void DeleteSlotIfOwn(const FSessionSlot& Slot)
{
    std::error_code Error;
    // A folder is kept if its name is not exactly what SessionSlotName gives for its number.
    // symlink_status does not follow links, so a link is never removed. Errors are ignored.
    if (Slot.Folder.filename().string() != SessionSlotName(Slot.Number) ||
        !std::filesystem::is_directory(std::filesystem::symlink_status(Slot.Folder, Error)))
    {
        return;
    }
    std::filesystem::remove_all(Slot.Folder, Error);
}

// The next slot number, with the slots it leaves beyond the seventh deleted;
// nothing when the numbers are used up.
std::optional<int64_t> MakeRoomForNextSlot(const std::filesystem::path& PlayerFolder)
{
    const std::vector<FSessionSlot> Slots = ListSessionFolders(PlayerFolder);
    // Slots are sorted highest first, so the front holds the largest number. Adding 1 to the int64
    // maximum would overflow.
    if (!Slots.empty() && Slots.front().Number == std::numeric_limits<int64_t>::max())
    {
        return std::nullopt;
    }
    // A player with no slots starts at 0.
    const int64_t Number = Slots.empty() ? 0 : Slots.front().Number + 1;
    for (const FSessionSlot& Slot : Slots)
    {
        if (Slot.Number <= Number - KeptSlots)
        {
            DeleteSlotIfOwn(Slot);
        }
    }
    return Number;
}
// The last component of the folder, also when it is written with a
// trailing separator.
std::string PlayerNameOf(const std::filesystem::path& PlayerFolder)
{
    const auto Name = PlayerFolder.filename();
    return (Name.empty() ? PlayerFolder.parent_path().filename() : Name).string();
}
} // namespace

std::vector<FSessionSlot> ListSessionFolders(const std::filesystem::path& PlayerFolder)
{
    std::vector<FSessionSlot> Slots;
    std::error_code Error;
    // Iteration stops at the first error, so an unreadable folder gives an empty or partial list.
    for (std::filesystem::directory_iterator It(PlayerFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::error_code EntryError;
        const auto Number = SlotNumberOfName(It->path().filename().string());
        if (Number && It->is_directory(EntryError))
        {
            Slots.push_back({*Number, It->path()});
        }
    }
    // Equal numbers keep their directory order.
    std::stable_sort(Slots.begin(), Slots.end(),
                     [](const FSessionSlot& A, const FSessionSlot& B) { return A.Number > B.Number; });
    return Slots;
}

std::vector<FSession> LoadSessions(const std::filesystem::path& PlayerFolder)
{
    std::vector<FSession> Sessions;
    for (const FSessionSlot& Slot : ListSessionFolders(PlayerFolder))
    {
        if (auto Session = LoadSessionHeader(Slot.Folder))
        {
            Sessions.push_back(std::move(*Session));
        }
    }
    return Sessions;
}

bool SaveSession(const std::filesystem::path& PlayerFolder, bool bDefault, const FSession& Session,
                 std::string_view LevelText, std::span<const uint16_t> Capture)
{
    // A level path that is not plain is rejected before any folder is created or any slot is
    // deleted.
    if (!IsPlainLevelPath(Session.LevelPath))
    {
        return false;
    }
    std::string SlotName = "default";
    if (!bDefault)
    {
        const auto Number = MakeRoomForNextSlot(PlayerFolder);
        if (!Number)
        {
            return false;
        }
        SlotName = SessionSlotName(*Number);
    }
    FSession Copy = Session;
    Copy.Folder = PlayerFolder / SlotName;
    std::error_code Ignored;
    // Errors here are ignored. If the folder is missing, the writes below fail and the result is
    // false.
    std::filesystem::create_directories(Copy.Folder, Ignored);

    const std::string FolderText = fmt::format("session\\{}\\{}", PlayerNameOf(PlayerFolder), SlotName);
    // The header is written only after the level text has been written.
    bool bWritten = WriteFileKeepingBackup(SessionFilePath(Copy, "3do"), BytesOf(LevelText));
    if (bWritten)
    {
        bWritten = WriteFileKeepingBackup(Copy.Folder / "last.txt", BytesOf(FormatSessionHeader(Copy, FolderText)));
    }
    if (!bDefault)
    {
        if (const auto Thumbnail = EncodeSessionThumbnail(Capture))
        {
            // A failed thumbnail write makes the result false. A capture that does not encode
            // skips the thumbnail without failing the save.
            bWritten = WriteFileKeepingBackup(SessionFilePath(Copy, "tga"), *Thumbnail) && bWritten;
        }
    }
    return bWritten;
}
