/*
 * Runs the pause menu and the inventory or help pages as blocking overlays, each through
 * WithOverlay. With a co-op link, WithOverlay sets the overlay flag and installs a pump poll hook
 * that steps the level in the background and captures any level end. After the body it removes the
 * hook and clears the pump abort and the flag. It then returns the captured end, if any.
 */
#include "Flow/Level/Inventory/LevelOverlays.h"

#include "Core/Random.h"
#include "Flow/Menus/GameMenuHost.h"
#include "Flow/Window/EventPump.h"
#include "FrontEnd/Menus/ScreenTransition.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/Settings.h"

#include <utility>

namespace
{
// Index into the settings' display flags that is passed to the screen transition.
constexpr size_t GammaFxFlag = 6;

// Installs the background stepping for the body's duration in co-op.
template <typename FBody>
std::optional<FLevelEnd> WithOverlay(FOverlayContext& Context, FBody Body)
{
    std::optional<FLevelEnd> Result;
    // The hook captures Context and the local Result by reference, so it must be removed before
    // returning. Without a co-op link no hook is set and Result stays empty.
    if (Context.bCoopLink)
    {
        Context.bOverlayOpen = true;
        PumpState.PumpPollHook = [&Context, &Result]
        { return Context.StepInBackground && Context.StepInBackground(Result); };
    }
    Body();
    PumpState.PumpPollHook = {};
    // The abort raised by the background step is cleared here so that it does not end later pump
    // passes.
    PumpState.bPumpAbort = false;
    Context.bOverlayOpen = false;
    return Result;
}
} // namespace

std::optional<FLevelEnd> RunPauseOverlay(FOverlayContext& Context, std::optional<ELevelEndKind>& PauseResult)
{
    return WithOverlay(Context,
                       [&]
                       {
                           // Cleared first, so that missing menu art or an abort leaves the level
                           // to resume.
                           PauseResult.reset();
                           if (!Context.Art || !Context.Sheets)
                           {
                               return;
                           }
                           FRandom Local;
                           // Without a world, a local generator is used.
                           FRandom& Random = Context.WorldRandom ? *Context.WorldRandom : Local;
                           const FMenuHost Host = MakeGameMenuHost(Context.Backend);
                           const FDialogContext Dialog{Host, Context.Renderer, *Context.Art, *Context.Sheets, Random};
                           const std::optional<EPauseChoice> Choice =
                               RunPauseMenu(Dialog, Context.Settings, !Context.bCoopClient, Context.RunOptionsMenu);
                           if (Choice && !PumpState.bPumpAbort)
                           {
                               // The choice is converted by its underlying value, so
                               // EPauseChoice's values must line up with ELevelEndKind's.
                               PauseResult = static_cast<ELevelEndKind>(std::to_underlying(*Choice));
                           }
                           // No transition follows Quit. The last argument is true when the game
                           // resumes, because PauseResult is then empty.
                           if (PauseResult != ELevelEndKind::Quit)
                           {
                               PlayScreenTransition(Host, Context.Renderer, *Context.Art, *Context.Sheets,
                                                    Context.Settings.DisplayFlags[GammaFxFlag], !PauseResult);
                           }
                       });
}

std::optional<FLevelEnd> RunInventoryOverlay(FOverlayContext& Context, bool& bInventoryRequested, bool& bHelpRequested,
                                             FInventoryScreen& Screen,
                                             const std::optional<std::vector<uint16_t>>& Capture)
{
    return WithOverlay(Context,
                       [&]
                       {
                           // std::exchange reads and clears each request, so a request is taken
                           // only once. The help page is skipped when the pump aborted during the
                           // inventory page.
                           if (std::exchange(bInventoryRequested, false))
                           {
                               RunInventoryScreen(Screen, false, Capture);
                           }
                           if (std::exchange(bHelpRequested, false) && !PumpState.bPumpAbort)
                           {
                               RunInventoryScreen(Screen, true, Capture);
                           }
                       });
}
