// Any bytes as a player's saved sessions: the input is split at a marker
// line into the header text "last.txt" of two numbered slots and the
// thumbnail file of the first. Listing them, reading the thumbnail and
// describing every session for the menu never crash, and a thumbnail that
// reads is a whole 224 x 168 picture.

#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/SessionMenu.h"
#include "FuzzFolder.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
constexpr std::string_view PartMarker = "\n--talox-session-part--\n";

// The part up to the next marker; the rest stays in Input.
std::string_view NextPart(std::string_view& Input)
{
    const size_t End = Input.find(PartMarker);
    const std::string_view Part = Input.substr(0, End);
    Input = End == std::string_view::npos ? std::string_view() : Input.substr(End + PartMarker.size());
    return Part;
}

const uint8_t* BytesOf(std::string_view Text)
{
    return reinterpret_cast<const uint8_t*>(Text.data());
}

// The thumbnail goes where the session's level path puts it, but only inside
// the slot: the harness itself never writes elsewhere. A name the file
// system refuses (too long, say) leaves the session without one.
void WriteThumbnail(FFuzzFolder& Folder, const FSession& Session, std::string_view Bytes)
{
    const std::filesystem::path Path = SessionFilePath(Session, "tga").lexically_normal();
    const std::filesystem::path Slot = Session.Folder.lexically_normal();
    const auto Relative = Path.lexically_relative(Slot);
    if (Relative.empty() || *Relative.begin() == ".." || Relative.has_root_path() || Relative.has_parent_path())
    {
        return;
    }
    (void)Folder.Write(Path.lexically_relative(Folder.Path()), BytesOf(Bytes), Bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static FFuzzFolder Folder;
    Folder.Clear();
    std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    const std::string_view First = NextPart(Input);
    const std::string_view Second = NextPart(Input);
    const std::string_view Thumbnail = Input;
    Folder.WriteOrAbort("s001/last.txt", BytesOf(First), First.size());
    Folder.WriteOrAbort("s000/last.txt", BytesOf(Second), Second.size());

    std::vector<FSession> Sessions = LoadSessions(Folder.Path());
    if (Sessions.size() > 2)
    {
        std::abort();
    }
    for (const FSession& Session : Sessions)
    {
        WriteThumbnail(Folder, Session, Thumbnail);
        const auto Pixels = ReadSessionThumbnail(Session);
        if (Pixels && Pixels->size() != ThumbnailPixels)
        {
            std::abort();
        }
        DescribeSession(Session);
        SessionRowText(Session);
    }
    const FMenu Menu = MakeSessionMenu(Sessions);
    // Every session, a spacer below fewer than seven, then Back.
    if (Menu.Items.size() != Sessions.size() + 2 || Menu.BackItem != Sessions.size() + 1)
    {
        std::abort();
    }
    return 0;
}
