#include "Profile/Sessions/Store/SessionStore.h"

#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionSlots.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/WriteSteps.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>

namespace
{
constexpr size_t KeptSlots = 7;

std::span<const uint8_t> BytesOf(std::string_view Text)
{
    return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

// What a save writes, whatever slot it goes to.
struct FSlotContent
{
    const FSession& Session;
    std::string_view LevelText;
    std::span<const uint16_t> Capture;
};

// The files of one save in one slot: the level text, the header that names
// the slot and, for a numbered slot with a capture of the right size, the
// thumbnail.
class FSlotSave
{
public:
    FSlotSave(const std::filesystem::path& Player, const std::string& SlotName, const FSlotContent& Content,
              bool bThumbnail)
        : Session(Content.Session), LevelText(Content.LevelText)
    {
        Session.Folder = Player / SlotName;
        Header = FormatSessionHeader(Session, fmt::format("session\\{}\\{}", Player.filename().string(), SlotName));
        if (bThumbnail)
        {
            Thumbnail = EncodeSessionThumbnail(Content.Capture);
        }
    }

    const std::filesystem::path& Folder() const { return Session.Folder; }

    std::vector<FSlotFile> Files() const
    {
        std::vector<FSlotFile> Files{{SessionFilePath(Session, "3do").filename().string(), BytesOf(LevelText)},
                                     {"last.txt", BytesOf(Header)}};
        if (Thumbnail)
        {
            Files.push_back({SessionFilePath(Session, "tga").filename().string(), *Thumbnail});
        }
        return Files;
    }

private:
    FSession Session;
    std::string_view LevelText;
    std::string Header;
    std::optional<std::vector<uint8_t>> Thumbnail;
};

// Only folders with the exact names this store gives, that are folders
// themselves and not links to one, are ever removed.
bool IsOwnSlotFolder(const FSessionSlot& Slot)
{
    std::error_code Error;
    return Slot.Folder.filename().string() == SessionSlotName(Slot.Number) &&
           std::filesystem::is_directory(std::filesystem::symlink_status(Slot.Folder, Error));
}

// The next slot number; nothing when the numbers are used up.
std::optional<int64_t> NextSlotNumber(const std::vector<FSessionSlot>& Slots)
{
    if (!Slots.empty() && Slots.front().Number == std::numeric_limits<int64_t>::max())
    {
        return std::nullopt;
    }
    return Slots.empty() ? 0 : Slots.front().Number + 1;
}

// Never run while a new slot is incomplete. Only slots that load count
// towards the seven kept, so an interrupted save (of an older version, or of another
// program) never pushes a complete one out. A slot that does not load goes
// once it is seven numbers behind the newest.
void RemoveSlotsBeyondTheNewest(const FFolderLock& Lock, int64_t Newest)
{
    const std::vector<FSessionSlot> Slots = ListSessionFolders(Lock.Folder());
    std::vector<bool> Loads;
    std::vector<int64_t> Loading;
    for (const FSessionSlot& Slot : Slots)
    {
        Loads.push_back(LoadSessionHeader(Slot.Folder).has_value());
        if (Loads.back())
        {
            Loading.push_back(Slot.Number);
        }
    }
    const std::optional<int64_t> OldestKept =
        Loading.size() >= KeptSlots ? std::optional(Loading[KeptSlots - 1]) : std::nullopt;
    for (size_t Index = 0; Index < Slots.size(); ++Index)
    {
        const int64_t Number = Slots[Index].Number;
        const bool bBeyond = OldestKept ? Number < *OldestKept : false;
        const bool bStale = !Loads[Index] && Number <= Newest - static_cast<int64_t>(KeptSlots);
        if ((bBeyond || bStale) && IsOwnSlotFolder(Slots[Index]))
        {
            RemoveSlotFolder(Lock, Slots[Index].Folder);
        }
    }
}
} // namespace

std::vector<FSessionSlot> ListSessionFolders(const std::filesystem::path& PlayerFolder)
{
    std::vector<FSessionSlot> Slots;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(PlayerFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::error_code EntryError;
        const auto Number = SlotNumberOfName(It->path().filename().string());
        if (Number && It->is_directory(EntryError))
        {
            Slots.push_back({*Number, It->path()});
        }
    }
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
                 std::string_view LevelText, std::span<const uint16_t> Capture, const FWriteFaults& Faults)
{
    const std::filesystem::path Player = WithoutTrailingSeparator(PlayerFolder);
    if (!IsPlainLevelPath(Session.LevelPath) || !MakeFolders(Player, Faults))
    {
        return false;
    }
    // Another game saving in the same player folder (a second co-op client
    // sharing this data folder, say) goes first, then this save carries
    // what it left.
    const auto Lock = FFolderLock::Take(Player, Faults);
    if (!Lock)
    {
        return false;
    }
    RecoverPlayerFolder(*Lock, Faults);
    const FSlotContent Content{Session, LevelText, Capture};
    if (bDefault)
    {
        const FSlotSave Save(Player, "default", Content, false);
        return ReplaceSlotFolder(*Lock, Save.Folder(), Save.Files(), Faults);
    }
    const std::optional<int64_t> Number = NextSlotNumber(ListSessionFolders(Player));
    if (!Number)
    {
        return false;
    }
    const FSlotSave Save(Player, SessionSlotName(*Number), Content, true);
    // What a killed save left unpruned goes first (seven complete saves
    // stay), so that no more than one slot beyond the seven ever waits.
    RemoveSlotsBeyondTheNewest(*Lock, *Number);
    if (!CreateSlotFolder(*Lock, Save.Folder(), Save.Files(), Faults))
    {
        return false;
    }
    RemoveSlotsBeyondTheNewest(*Lock, *Number);
    return true;
}
