/*
 * Opens the start-up co-op link only when --host or --join was given. It then copies into the
 * process-wide flags whether a link exists and whether it is a client's link.
 */
#include "Flow/CoopLink/CoopCommandLine.h"

#include "Coop/Session/CoopStart.h"
#include "Flow/CommandLine/CommandLine.h"
#include "Flow/Window/EventPump.h"
#include "Services/ProcessGlobals.h"

std::unique_ptr<FCoopLink> OpenCommandLineCoopLink(const FPlayingOptions& Options, std::string_view PlayerName)
{
    if (!Options.bHost && !Options.JoinAddress)
    {
        return nullptr;
    }
    std::unique_ptr<FCoopLink> Link = OpenCoopLink(Options.bHost, Options.JoinAddress, PlayerName);
    PublishCoopLink(Link.get());
    return Link;
}

void PublishCoopLink(const FCoopLink* Link)
{
    PumpState.bCoopLinkOpen = Link != nullptr;
    // Null counts as no client, so dropping the link clears both flags.
    bCoopClient = Link != nullptr && !Link->IsHost() ? 1 : 0;
}
