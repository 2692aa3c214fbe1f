/*
 * Runs the co-op menus that produce a link. RunCoopJoin shows the entry page and runs either the
 * host lobby or the join screen, returning to the entry page whenever either one gives no link.
 * The lobby starts hosting at once and refreshes its roster every frame. The join screen keeps a
 * local-network search open, rebuilds its list every frame and tries each chosen address until one
 * reaches a pending host level. CoopLastTypedAddress carries the typed address across attempts and
 * screens.
 */
#include "Flow/CoopLink/CoopMenuFlows.h"

#include "Coop/Transport/HostPort.h"
#include "Flow/CoopLink/CoopJoinWait.h"
#include "Flow/Window/EventPump.h"
#include "FrontEnd/Menus/CoopMenus.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Menus/SessionMenu.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Settings/Settings.h"
#include "Resources/Text/LocalisedText.h"
#include "Services/GameClock.h"

#include <utility>

std::string CoopLastTypedAddress;

namespace
{
std::optional<uint64_t> Run(const FDialogContext& Dialog, const FMenu& Menu, const FMenuCallback& Update = {})
{
    return RunMenu(Dialog.Host, Dialog.Renderer, Dialog.Art, Dialog.Sheets, Menu, Dialog.Random, nullptr, Update);
}

// The per-frame updates of the lobby and the join page.
FMenuCallback RefreshLobbyStatus(FCoopLink* Link, FMenu& Lobby)
{
    // The callback captures the menu by reference, so it is only valid while Lobby lives;
    // RunCoopLobby uses it only inside its own loop.
    return [Link, &Lobby](const FMenuState&) { UpdateLobbyRoster(Link, Lobby); };
}

FMenuCallback RefreshJoinList(FLanDiscovery& Search, FMenu& Join, const std::string& Status)
{
    return [&Search, &Join, &Status](const FMenuState&) { UpdateJoinList(Search, Join, Status); };
}

// The address a chosen join line stands for; none when nothing is to be
// tried.
std::optional<std::string> AddressOfChoice(const FCoopMenuContext& Context, const FMenu& Join,
                                           const FLanDiscovery& Search, uint64_t Choice)
{
    // Found games take the first choice indices. A choice picks a game only when it is below both
    // the line count and the number of games found.
    if (Choice < CoopJoinGameCount && Choice < Search.Games().size())
    {
        return Search.Games()[Choice].Address;
    }
    // Lines that are neither a game nor the address line give an empty address.
    if (Choice != CoopJoinAddress)
    {
        return std::string();
    }
    // When the edit gives no text, the previously typed address is tried again unchanged; a new
    // text replaces it first.
    if (std::optional<std::string> Typed = EditText(Context.Dialog, Join, CoopJoinAddress, Translate("Address : "),
                                                    CoopLastTypedAddress, CoopAddressLimit, CoopAddressForbidden))
    {
        CoopLastTypedAddress = std::move(*Typed);
    }
    return CoopLastTypedAddress;
}

// One attempt to join; the link when the host's level is pending.
std::unique_ptr<FCoopLink> TryJoin(const FCoopMenuContext& Context, const std::string& Address, std::string& Status)
{
    // An address that does not parse returns without trying and leaves the status as it was.
    const std::optional<FHostPort> Target = ParseHostPort(Address);
    if (!Target)
    {
        return nullptr;
    }
    std::unique_ptr<FCoopLink> Link = FCoopLink::Join(Target->Host, Target->Port, Context.Settings.SessionName);
    if (!Link)
    {
        Status = "Cannot reach the host.";
        return nullptr;
    }
    // If this does not end with a pending level, the open link is dropped when Link leaves scope
    // on return.
    const EJoinWaitEnd End = RunJoinWait(Context.Dialog, *Link);
    if (End == EJoinWaitEnd::LevelPending)
    {
        return Link;
    }
    // Cancelling clears the status line. Otherwise the link's own end text is shown, or a fixed
    // message when it gave none.
    Status = End == EJoinWaitEnd::Cancelled ? std::string()
             : !Link->EndText.empty()       ? Link->EndText
                                            : std::string("Cannot reach the host.");
    return nullptr;
}

std::unique_ptr<FCoopLink> RunJoinScreen(const FCoopMenuContext& Context)
{
    FLanDiscovery Search;
    Search.OpenSearch(Context.SearchAddress, Context.SearchPort);
    std::string Status;
    FMenu Join = MakeCoopJoinMenu();
    while (true)
    {
        // Filled before the menu runs, so the first frame already shows the list and the last
        // status.
        UpdateJoinList(Search, Join, Status);
        const std::optional<uint64_t> Choice = Run(Context.Dialog, Join, RefreshJoinList(Search, Join, Status));
        if (!Choice || *Choice == CoopJoinBack)
        {
            return nullptr;
        }
        const std::optional<std::string> Address = AddressOfChoice(Context, Join, Search, *Choice);
        // A failed try comes back to the join page with Status updated, and the same search stays
        // open across attempts.
        if (std::unique_ptr<FCoopLink> Link = TryJoin(Context, Address.value_or(""), Status))
        {
            return Link;
        }
    }
}

std::optional<FSession> ChooseSession(const FCoopMenuContext& Context, const std::vector<FSession>& Sessions)
{
    if (Context.RunSessionMenu)
    {
        return Context.RunSessionMenu(Sessions);
    }
    const FDialogContext& Dialog = Context.Dialog;
    const std::optional<size_t> Index =
        RunSessionMenu(Dialog.Host, Dialog.Renderer, Dialog.Art, Dialog.Sheets, Dialog.Random, Sessions);
    // An index from the session page that is out of range is treated as no choice.
    return Index && *Index < Sessions.size() ? std::optional<FSession>(Sessions[*Index]) : std::nullopt;
}

// Keeps the players connected under another page; never ends it.
bool PollLobbyLink(FCoopLink& Link)
{
    Link.Poll();
    return false;
}

std::vector<std::string> PlayerNames(const FCoopLink& Link)
{
    std::vector<std::string> Names;
    for (const FCoopPlayer& Player : Link.GetPlayers())
    {
        Names.push_back(Player.Name);
    }
    return Names;
}
} // namespace

void UpdateLobbyRoster(FCoopLink* Link, FMenu& Lobby)
{
    if (Link == nullptr)
    {
        return;
    }
    // Polls the link on every refresh, so the roster reflects players who have just joined or
    // left.
    Link->Poll();
    FillLobbyRoster(Lobby, PlayerNames(*Link));
}

void UpdateJoinList(FLanDiscovery& Search, FMenu& Join, const std::string& Status)
{
    // The search is polled with the game clock truncated to 32 bits.
    Search.Poll(static_cast<uint32_t>(GameClockMs()));
    std::vector<FFoundGameLine> Lines;
    for (const FLanGame& Game : Search.Games())
    {
        Lines.push_back({Game.Address, Game.HostName});
    }
    FillJoinList(Join, Lines, CoopLastTypedAddress, Status);
}

std::unique_ptr<FCoopLink> RunCoopLobby(const FCoopMenuContext& Context, std::optional<FSession>& OutSession)
{
    std::unique_ptr<FCoopLink> Link = FCoopLink::Host(Context.Settings.SessionName, Context.HostOptions);
    FMenu Lobby = MakeCoopLobbyMenu(Link != nullptr);
    // Link is null when hosting failed. The lobby is built for that case, and any choice then
    // leaves with no link.
    UpdateLobbyRoster(Link.get(), Lobby);
    while (true)
    {
        const std::optional<uint64_t> Choice = Run(Context.Dialog, Lobby, RefreshLobbyStatus(Link.get(), Lobby));
        if (!Choice || *Choice == CoopLobbyBack || !Link)
        {
            return nullptr;
        }
        if (*Choice == CoopLobbyStart)
        {
            return Link;
        }
        if (*Choice == CoopLobbyLoad)
        {
            // The link is polled while the session page is up, so that the
            // players stay connected.
            std::function<bool()> Saved =
                std::exchange(PumpState.PumpPollHook, [&Link] { return PollLobbyLink(*Link); });
            std::optional<FSession> Chosen = ChooseSession(Context, LoadSessions(Context.Settings.PlayerFolder));
            // Restored right after the session page and before Link can leave scope, because the
            // installed hook holds Link by reference.
            PumpState.PumpPollHook = std::move(Saved);
            // Cancelling the session page returns to the lobby; choosing a session hands the link
            // out with that session.
            if (Chosen)
            {
                OutSession = std::move(Chosen);
                return Link;
            }
        }
    }
}

std::unique_ptr<FCoopLink> RunCoopJoin(const FCoopMenuContext& Context, std::optional<FSession>& OutSession)
{
    const FMenu Entry = MakeCoopEntryMenu();
    while (true)
    {
        const std::optional<uint64_t> Choice = Run(Context.Dialog, Entry);
        if (!Choice || *Choice == CoopEntryBack)
        {
            // Leaving co-op clears the flag; it stays set while a lobby or join page runs,
            // including when they fall back to this page.
            PumpState.bCoopLinkOpen = false;
            return nullptr;
        }
        PumpState.bCoopLinkOpen = true;
        std::unique_ptr<FCoopLink> Link =
            *Choice == CoopEntryHost ? RunCoopLobby(Context, OutSession) : RunJoinScreen(Context);
        if (Link)
        {
            return Link;
        }
    }
}
