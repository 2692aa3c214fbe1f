#pragma once

// The co-op pages as menu models: the entry page, the host's lobby with its
// roster, the join screen with the games found and the address line, and
// the wait screen. The flows that run them hold the link.

#include "FrontEnd/Menus/Menu.h"

#include <span>
#include <string>
#include <string_view>

inline constexpr uint64_t CoopEntryHost = 0;
inline constexpr uint64_t CoopEntryJoin = 1;
inline constexpr uint64_t CoopEntryBack = 3;
inline constexpr uint64_t CoopLobbyStart = 0;
inline constexpr uint64_t CoopLobbyLoad = 1;
inline constexpr uint64_t CoopLobbyRosterFirst = 2;
inline constexpr uint64_t CoopLobbyBack = 6;
inline constexpr uint64_t CoopJoinGameCount = 4;
inline constexpr uint64_t CoopJoinAddress = 5;
inline constexpr uint64_t CoopJoinBack = 6;
inline constexpr size_t CoopAddressLimit = 40;
// Refused in a typed address.
inline constexpr std::string_view CoopAddressForbidden = "\\/*?\"<>| ";

// A game that answered the search: its address and its host's name.
struct FFoundGameLine
{
    std::string Address;
    std::string HostName;
};

FMenu MakeCoopEntryMenu();
// When hosting failed the first line only leads back.
FMenu MakeCoopLobbyMenu(bool bHosting);
// Lines 2 to 5: each player's name, "Hosting." under the host's and
// "Joined." under the others'.
void FillLobbyRoster(FMenu& Lobby, std::span<const std::string> Names);
FMenu MakeCoopJoinMenu();
// The first four games found, the address line and its help.
void FillJoinList(FMenu& Join, std::span<const FFoundGameLine> Games, std::string_view LastAddress,
                  std::string_view Status);
// The join page with every line empty.
FMenu MakeJoinWaitMenu();
void FillJoinWait(FMenu& Wait, bool bJoined);
