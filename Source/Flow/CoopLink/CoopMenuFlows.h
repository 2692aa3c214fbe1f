#pragma once

// The co-op menus that make a link: host a game from the lobby, or find one
// (on the local network or by address), join it and wait for the host's
// level. A link that is not handed out is dropped before its page shows
// again.

#include "Coop/Discovery/LanDiscovery.h"
#include "Coop/Session/CoopLink.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Widgets/Dialogs.h"
#include "Profile/Sessions/Store/Session.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FSettings;

// The address the player last typed on the join screen, for the rest of
// the run.
extern std::string CoopLastTypedAddress;

struct FCoopMenuContext
{
    FDialogContext Dialog;
    const FSettings& Settings;
    // The saved-session page: the chosen session, or none. Empty: the
    // game's own session page.
    std::function<std::optional<FSession>(const std::vector<FSession>&)> RunSessionMenu;
    // Where the lobby hosts and the search asks (tests use free ports).
    FCoopHostOptions HostOptions;
    std::string SearchAddress = std::string(LanQuestionAddress);
    uint16_t SearchPort = LanDiscoveryPort;
};

std::unique_ptr<FCoopLink> RunCoopJoin(const FCoopMenuContext& Context, std::optional<FSession>& OutSession);
std::unique_ptr<FCoopLink> RunCoopLobby(const FCoopMenuContext& Context, std::optional<FSession>& OutSession);

// Polls the link and shows its players on the lobby's roster lines.
void UpdateLobbyRoster(FCoopLink* Link, FMenu& Lobby);
// Polls the search and shows what it found on the join page.
void UpdateJoinList(FLanDiscovery& Search, FMenu& Join, const std::string& Status);
