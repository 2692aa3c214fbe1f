/*
 * Builds and runs one campaign level. LaunchLevel turns a level request into RunLevel's input: it
 * adds demo replay hooks, the co-op link or the dummy co-op rules, and the game's overlay hooks.
 * It then hands the won player and the session saved in the player's default slot back through the
 * request's references. The hook makers capture the game session by reference, so it must outlive
 * every hook made here. They keep per-level state (the inventory screen, the pause sheets, the
 * replay) in shared pointers, so that every copy of a hook shares it.
 */
#include "Flow/Campaign/LevelLauncher.h"

#include "Flow/Campaign/EndOfGame.h"
#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/ActionInput.h"
#include "Flow/Input/OptionsInput.h"
#include "Flow/Level/Coop/CoopBackground.h"
#include "Flow/Level/Coop/CoopHooks.h"
#include "Flow/Level/Demo/DemoReplay.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/Level/Inventory/InventoryBinding.h"
#include "Flow/Level/Inventory/LevelOverlays.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Menus/Options/OptionsContext.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Services/ProcessGlobals.h"

#include <GLFW/glfw3.h>

#include <memory>

namespace
{
// The replay's step lengths, and its input and pose for each sub-step of the
// demo.
FLevelStepHooks ReplayHooks(const std::shared_ptr<FDemoReplay>& Replay)
{
    FLevelStepHooks Hooks;
    Hooks.RecordedFrameStart = [Replay](FLevelState&, uint32_t& ElapsedMs) { BeginDemoFrame(*Replay, ElapsedMs); };
    Hooks.NextRecordedStep = [Replay](FLevelState&) { return NextDemoStep(*Replay); };
    Hooks.RecordedSubStep = [Replay](FLevelState& State)
    {
        FRecordedSubStep Step;
        // The world's clock, or 0 before a world exists, picks the replay's input for this
        // sub-step.
        Step.InputBits = TakeDemoInput(*Replay, static_cast<uint32_t>(State.World ? State.World->Time : 0));
        // The pose comes from the record the replay last applied; without one the sub-step carries
        // input alone.
        if (const FDemoRecord* Record = AppliedDemoRecord(*Replay))
        {
            Step.Pose = FRecordedPose{Record->X, Record->Y, static_cast<uint32_t>(Record->Direction)};
        }
        // The End input bit sets bEnd, which marks the end of the demo for the level step.
        Step.bEnd = (Step.InputBits & DemoInput::End) != 0;
        return Step;
    };
    return Hooks;
}

// The inventory screen of one level, bound to its state at the first opening.
std::function<std::optional<FLevelEnd>(FLevelState&, const FPanelSheets&, bool, bool,
                                       std::optional<std::vector<uint16_t>>)>
MakeInventoryHook(FGameSession& Game)
{
    // One screen is shared by every call of this hook; its pointers, callbacks and bindings are
    // set again on each call before the overlay runs.
    auto Screen = std::make_shared<FInventoryScreen>();
    return [&Game, Screen](FLevelState& State, const FPanelSheets& Sheets, bool bInventory, bool bHelp,
                           std::optional<std::vector<uint16_t>> Capture) -> std::optional<FLevelEnd>
    {
        Screen->Archive = &Game.Archive;
        Screen->Renderer = &*Game.Renderer;
        Screen->Backend = &Game.Backend;
        Screen->WaitForWindow = [] { glfwWaitEventsTimeout(0.1); };
        Screen->IsActionDown = [&Game](EAction Action)
        { return FActionInput(Game.Backend, Game.Settings.Bindings, Game.Settings.InputDevice).IsActionDown(Action); };
        BindInventoryScreen(*Screen, State, Game.Panel ? &*Game.Panel : nullptr, Sheets, Game.Settings);
        // The inventory gets no menu art, sheets or random source. The co-op flags come from
        // whether a link exists and from the process-wide client flag.
        FOverlayContext Context{Game.Backend, *Game.Renderer,       nullptr,          nullptr,       Game.Settings,
                                nullptr,      Game.Link != nullptr, bCoopClient != 0, State.bOverlay};
        Context.StepInBackground = MakeBackgroundStep(State);
        bool bInventoryRequested = bInventory;
        bool bHelpRequested = bHelp;
        return RunInventoryOverlay(Context, bInventoryRequested, bHelpRequested, *Screen, Capture);
    };
}

// The pause page over the level. Its menu sheets are made at the first
// pause and live as long as the level's other textures.
std::function<std::optional<FLevelEnd>(FLevelState&)> MakePauseHook(FGameSession& Game)
{
    auto Sheets = std::make_shared<std::optional<FMenuSheets>>();
    return [&Game, Sheets](FLevelState& State) -> std::optional<FLevelEnd>
    {
        // The sheets are made once, and only when menu art exists; without art the context gets
        // null art and null sheets.
        if (Game.MenuArt && !*Sheets)
        {
            *Sheets = MakeMenuSheets(*Game.Renderer, *Game.MenuArt);
        }
        FOverlayContext Context{Game.Backend,
                                *Game.Renderer,
                                Game.MenuArt ? &*Game.MenuArt : nullptr,
                                *Sheets ? &**Sheets : nullptr,
                                Game.Settings,
                                State.World ? &State.World->Random : nullptr,
                                Game.Link != nullptr,
                                bCoopClient != 0,
                                State.bOverlay};
        Context.StepInBackground = MakeBackgroundStep(State);
        Context.RunOptionsMenu = [&Game](const FDialogContext& Dialog, FSettings& Settings)
        { RunGameOptions(Game, Dialog, Settings, true); };
        // The overlay either returns a whole level end or only sets a kind; a bare kind becomes an
        // end with an empty string.
        std::optional<ELevelEndKind> Kind;
        if (std::optional<FLevelEnd> End = RunPauseOverlay(Context, Kind))
        {
            return End;
        }
        return Kind ? std::optional(FLevelEnd{*Kind, ""}) : std::nullopt;
    };
}
} // namespace

FLevelHooks MakeLevelHooks(FGameSession& Game, std::shared_ptr<const FDemoReplay> Replay)
{
    FLevelHooks Hooks;
    Hooks.RunPauseOverlay = MakePauseHook(Game);
    Hooks.RunInventoryOverlay = MakeInventoryHook(Game);
    Hooks.SendPauseToggle = [&Game]
    {
        // Without a link the toggle is dropped, so a single-player pause stays local.
        if (Game.Link)
        {
            Game.Link->SendPauseToggle();
        }
    };
    // With no replay, or a replay with no recorded step length, the length is 0.
    Hooks.DemoStepLengthMs = [Replay] { return Replay ? Replay->RecordStepMs.value_or(0) : 0u; };
    Hooks.ShowGameOver = [&Game] { ShowGameOverPicture(Game); };
    Hooks.ShowEnding = [&Game](bool bGameWon) { ShowGameEnding(Game, bGameWon); };
    Hooks.EnterScore = [&Game](const FLevelState& State) { EnterRunScore(Game, State); };
    Hooks.WaitForWindow = [] { glfwWaitEventsTimeout(0.1); };
    return Hooks;
}

void RunGameOptions(FGameSession& Game, const FDialogContext& Context, FSettings& Settings, bool bInGame)
{
    RunOptionsMenu(FOptionsContext{Context, MakeOptionsInput(Game.Backend)}, Settings, bInGame);
}

FLevelRunResult LaunchLevel(FGameSession& Game, const FLevelRunRequest& Request)
{
    FRunLevelInput Input;
    FLevelSetUpInput& SetUp = Input.SetUp;
    SetUp.LevelPath = Request.LevelPath;
    if (Request.StartPosition)
    {
        SetUp.StartPosition = FVector2{Request.StartPosition->first, Request.StartPosition->second};
    }
    SetUp.Cheats = Game.Options.Cheats;
    // Carried points into the caller's optional, which must stay alive for the whole call.
    SetUp.Carried = Request.Carried ? &*Request.Carried : nullptr;
    SetUp.Saved = Request.SessionToPlay;
    SetUp.Settings = LevelSettingsFrom(Game.Settings);
    SetUp.UserSettings = &Game.Settings;
    SetUp.bLink = Request.bWithLink;
    SetUp.bDemo = Request.Demo != nullptr;
    // One replay is shared by the step hooks and the level hooks, so both see the same position in
    // the demo.
    const std::shared_ptr<FDemoReplay> Replay =
        Request.Demo ? std::make_shared<FDemoReplay>(StartDemoReplay(*Request.Demo)) : nullptr;
    if (Replay)
    {
        SetUp.Hooks = ReplayHooks(Replay);
    }
    // A real link takes precedence. The dummy co-op rules apply only without a link, and never
    // while a demo plays.
    if (Request.bWithLink)
    {
        ApplyCoopLink(SetUp, Game.Link.get());
    }
    else if (SetUp.Cheats.bCoopDummy && !SetUp.bDemo)
    {
        ApplyCoopRules(SetUp.Hooks);
    }
    // The clock starts at the time of the demo's first record; an absent or empty demo starts at
    // 0.
    SetUp.DemoStartTimeMs = Request.Demo && !Request.Demo->empty() ? Request.Demo->front().Time : 0;
    SetUp.SubStepMs = MonitorFramePeriodMs(Game.Backend);
    Input.LevelList = Game.DebugLevels;
    Input.Panel = Game.Panel ? &*Game.Panel : nullptr;
    Input.bHasMenuArt = Game.MenuArt.has_value();
    Input.bShowBriefing = Request.bShowBriefing;
    // RunLevel writes the winning player into this local. It reaches the request only on
    // NextLevel, so a lost or quit level leaves the carried player as it was.
    FCarriedPlayer Won;
    Input.Carried = &Won;
    Input.Hooks = MakeLevelHooks(Game, Replay);
    FLevelRunResult Result = RunLevel(Game.Backend, *Game.Renderer, Game.Archive, std::move(Input));
    if (Result && Result->Kind == ELevelEndKind::NextLevel)
    {
        Request.Carried = std::move(Won);
    }
    // The level saved its start (and its saving plots) into the player's
    // default slot: a retry starts from there.
    if (std::optional<FSession> Saved = LoadSessionHeader(DefaultSessionFolder(Game.Settings.PlayerFolder)))
    {
        // The slot is read after every run, whether the run returned an end or an error; when
        // nothing can be read, the previous session stays.
        Request.CurrentSession = std::move(Saved);
    }
    return Result;
}
