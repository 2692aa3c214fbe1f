/*
 * Opens the link that the command line asks for. Hosting wins over a join address, and a join
 * address must parse as host or host:port, or no link is opened.
 */
#include "Coop/Session/CoopStart.h"

#include "Coop/Transport/HostPort.h"

#include <cstdio>

std::unique_ptr<FCoopLink> OpenCoopLink(bool bHost, const std::optional<std::string>& JoinText,
                                        std::string_view PlayerName)
{
    if (bHost)
    {
        return FCoopLink::Host(PlayerName);
    }
    if (!JoinText)
    {
        return nullptr;
    }
    const std::optional<FHostPort> Address = ParseHostPort(*JoinText);
    if (!Address)
    {
        std::fprintf(stderr, "Co-op: cannot join \"%s\": not a host or host:port\n", JoinText->c_str());
        return nullptr;
    }
    return FCoopLink::Join(Address->Host, Address->Port, PlayerName);
}
