/*
 * Runs the two waits of a joining client. RunJoinWait shows the wait menu through the menu loop,
 * and on each frame TickJoinWait polls the link, refreshes the screen and checks, in this order,
 * for an Escape press, an ended link and a pending level. WaitForHostLevel runs its own loop
 * instead: it pumps events, polls the link and presents an empty frame until the host names a
 * level, the link ends or the window closes.
 */
#include "Flow/CoopLink/CoopJoinWait.h"

#include "Coop/Session/CoopLink.h"
#include "FrontEnd/Menus/CoopMenus.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Render/Renderer.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// One frame of the wait screen; the end once there is one.
std::optional<EJoinWaitEnd> TickJoinWait(const FMenuHost& Host, FCoopLink& Link, FMenu& Wait, bool& bEscapeWasDown)
{
    Link.Poll();
    FillJoinWait(Wait, Link.IsHost() || Link.bJoined);
    const bool bEscape = Host.Read().Keys.bEscape;
    // Only the edge from released to pressed counts. Because cancel is checked first, it wins over
    // an ended link or a pending level seen in the same frame.
    const bool bPressed = bEscape && !bEscapeWasDown;
    bEscapeWasDown = bEscape;
    if (bPressed)
    {
        return EJoinWaitEnd::Cancelled;
    }
    if (Link.bEnded)
    {
        return EJoinWaitEnd::Ended;
    }
    if (Link.HasPendingLevel())
    {
        return EJoinWaitEnd::LevelPending;
    }
    return std::nullopt;
}
} // namespace

EJoinWaitEnd RunJoinWait(const FDialogContext& Dialog, FCoopLink& Link)
{
    FMenu Wait = MakeJoinWaitMenu();
    std::optional<EJoinWaitEnd> End;
    // Seeded with the key's current state, so an Escape still held on entering the page is not
    // taken as a press.
    bool bEscapeWasDown = Dialog.Host.Read().Keys.bEscape;
    const bool bEnded = RunMenuLoop(Dialog.Host, Dialog.Renderer, Dialog.Art, Dialog.Sheets, Wait, Dialog.Random,
                                    [&](uint32_t)
                                    {
                                        End = TickJoinWait(Dialog.Host, Link, Wait, bEscapeWasDown);
                                        return End.has_value();
                                    });
    // The loop can also stop because the window closed, with no End set; both that case and a loop
    // that did not end report WindowClosed.
    return bEnded && End ? *End : EJoinWaitEnd::WindowClosed;
}

std::optional<std::string> WaitForHostLevel(const FMenuHost& Host, FRenderer& Renderer, FCoopLink& Link,
                                            const std::function<void()>& WaitForEvents)
{
    std::printf("Co-op: waiting for the host's level\n");
    std::fflush(stdout);
    while (!Host.Read().bShouldClose)
    {
        Host.Pump();
        Link.Poll();
        if (Link.bEnded)
        {
            return std::nullopt;
        }
        if (std::optional<std::string> Level = Link.TakeLevelStart())
        {
            return Level;
        }
        if (Renderer.BeginFrame(640.0f))
        {
            Renderer.EndFrame();
        }
        // A caller-supplied wait replaces the fixed 10 ms sleep between polls.
        if (WaitForEvents)
        {
            WaitForEvents();
        }
        else
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return std::nullopt;
}
