/*
 * Runs one level to its end. RunLevel checks the hooks, sets up the level state and then calls
 * FLevelLoop::RunFrame until it returns an end. Each frame reads the window and controls, steps
 * the level by the time since the last frame, handles game over, prepares scene and sounds, and
 * draws. AfterFrame then serves the session save, the inventory overlay, the ending and the exit
 * fade. The loop owns the level state and its frame; its destructor releases the frame's textures.
 */
#include "Flow/Level/Frame/RunLevel.h"

#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/ActionInput.h"
#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Drawing/ScreenLayer.h"
#include "Flow/Level/Drawing/WorldDrawing.h"
#include "Flow/Level/Frame/ActionKeys.h"
#include "Flow/Level/Frame/Camera.h"
#include "Flow/Level/Frame/Fades.h"
#include "Flow/Level/Frame/FramePreparation.h"
#include "Flow/Level/Frame/LevelArt.h"
#include "Flow/Level/Frame/PauseMenu.h"
#include "Flow/Level/LevelStep.h"
#include "Flow/Level/SteeringActions.h"
#include "Flow/Window/EventPump.h"
#include "Platform/Input/InputBackend.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"
#include "Sound/System/SoundSystem.h"

#include <algorithm>
#include <span>

namespace
{
constexpr uint8_t GameOverVoice = 17;

uint32_t Now()
{
    return uint32_t(ElapsedMilliseconds());
}

// Taking a delta at once makes the next step count from now, so time spent in a blocking screen is
// not stepped.
void RestartTimer(FLevelFrame& Frame, const FLevelState& State)
{
    InitDeltaTracker(Frame.Timer, int32_t(State.SubStepMs));
    TakeDelta(Frame.Timer, int32_t(ElapsedMilliseconds()));
}

// The arrow keys move the free camera of a level without a craft.
void ReadCameraKeys(FLevelState& State, FInputBackend& Backend)
{
    State.bCameraLeft = Backend.IsKeyDown(GLFW_KEY_LEFT);
    State.bCameraRight = Backend.IsKeyDown(GLFW_KEY_RIGHT);
    State.bCameraUp = Backend.IsKeyDown(GLFW_KEY_UP);
    State.bCameraDown = Backend.IsKeyDown(GLFW_KEY_DOWN);
}

// A path not in the list gives the list's size.
size_t IndexInList(const std::vector<std::string>& List, const std::string& Path)
{
    return size_t(std::ranges::find(List, Path) - List.begin());
}
} // namespace

// Actions is built from Settings, so Settings must come first among the members.
FLevelLoop::FLevelLoop(FInputBackend& InBackend, FRenderer& InRenderer, const FResourceArchive& InArchive,
                       std::unique_ptr<FLevelState> State, FRunLevelInput& Input)
    : Backend(InBackend), Renderer(InRenderer), Archive(InArchive), Level(std::move(State)),
      View(std::make_unique<FLevelFrame>()), Settings(Level->UserSettings ? *Level->UserSettings : DefaultSettings),
      Actions(std::make_unique<FActionInput>(Backend, Settings.Bindings, Settings.InputDevice))
{
    FLevelFrame& Frame = *View;
    Frame.Panel = Input.Panel;
    Frame.bHasMenuArt = Input.bHasMenuArt;
    Frame.Hooks = std::move(Input.Hooks);
    Frame.LevelList = std::move(Input.LevelList);
    Frame.LevelIndex = IndexInList(Frame.LevelList, Level->LevelPath);
    Frame.Carried = Input.Carried;
    Level->Messages.Width = uint32_t(Level->ViewWidth);
    // The panel takes the display switches with the level, as the world did
    // at set-up: switches changed on the main menu's options show at once.
    TakeDisplaySwitches(*Level, Frame);
    MakeLevelSheets(Frame, *Level, Renderer);
    LinkHud(*Level, Frame, Renderer);
    FActionContext Context{*Level, Frame, Renderer, Backend, *Actions};
    RememberHeldActions(Context);
    // A level that starts with its entry fade done gets its colour offset back here, as
    // AdvanceEntryFade does that only on the step reaching 5.
    if (Level->EntryFadeStep >= 5)
    {
        Renderer.RestoreColorOffset();
    }
    // The first entry fade step counts from here.
    Frame.FadeClockMs = Now();
    RememberCraftSpeed(Frame, *Level);
    RestartTimer(Frame, *Level);
    if (!Level->bDemo && Input.bShowBriefing)
    {
        ReadBriefing(*Level, Archive, Settings.Bindings);
    }
    Frame.Snapshot.emplace(Backend);
    // The briefing is read before this check, so the level name shows only when there is none.
    if (Level->Briefing.empty() && !Level->bDemo)
    {
        ShowLevelNameMessage(*Level);
    }
    LoadLevelArt(Frame, Archive);
}

FLevelLoop::~FLevelLoop()
{
    ReleaseLevelTextures(*View, *Level, Renderer);
}

float FLevelLoop::ViewWidthNow() const
{
    const FWindowRect Rect = Backend.GetWindowStatus().Rect;
    return LogicalViewWidth(Level->bDemo, Rect.Width, Rect.Height);
}

std::optional<FLevelEnd> FLevelLoop::RunControls()
{
    FLevelState& State = *Level;
    FLevelFrame& Frame = *View;
    // The view width follows the window every frame and reaches the messages and the world.
    State.ViewWidth = ViewWidthNow();
    State.Messages.Width = uint32_t(State.ViewWidth);
    if (State.World)
    {
        State.World->ViewWidth = State.ViewWidth;
    }
    State.bFocused = Backend.GetWindowStatus().bFocused;
    // The option pages may have chosen another input device.
    Actions = std::make_unique<FActionInput>(Backend, Settings.Bindings, Settings.InputDevice);
    State.Actions = ReadSteeringActions(*Actions, State.ViewWidth, Now());
    ReadCameraKeys(State, Backend);
    // Requests are cleared each frame; the action handling may set them again, and RunFrame and
    // AfterFrame read them.
    Frame.bInventoryRequested = false;
    Frame.bHelpRequested = false;
    FActionContext Context{State, Frame, Renderer, Backend, *Actions};
    HandlePauseAndBriefing(Context);
    return HandleActions(Context);
}

std::optional<FLevelEnd> FLevelLoop::EndOfGameOver()
{
    FLevelState& State = *Level;
    const FLevelPlayer& Local = State.Local();
    // Nothing happens until a death countdown exists and has reached 0 or below.
    if (!Local.DeathCountdown || *Local.DeathCountdown > 0)
    {
        return std::nullopt;
    }
    FSoundSystem::ClearVoices();
    if (FSoundSystem::PlayVoice(GameOverVoice, 0, 1000, 0) && ActiveSoundSystem)
    {
        ActiveSoundSystem->UpdateVoices();
    }
    Renderer.RestoreColorOffset();
    View->Hooks.ShowGameOver();
    // Scores are entered only with menu art and outside demos.
    if (View->bHasMenuArt && !State.bDemo)
    {
        View->Hooks.EnterScore(State);
    }
    return FLevelEnd{ELevelEndKind::EndGame, {}};
}

void FLevelLoop::DrawFrame()
{
    FDrawContext Context = MakeDrawContext(*Level, *View, Renderer, Archive);
    DrawWorld(Context);
    DrawScreenLayer(Context);
}

std::optional<FLevelEnd> FLevelLoop::AfterFrame()
{
    FLevelState& State = *Level;
    FLevelFrame& Frame = *View;
    if (State.PendingSession)
    {
        // The capture was requested at 224 by 168 while drawing this frame; a failed capture
        // writes an empty thumbnail.
        const std::optional<std::vector<uint16_t>> Thumbnail = Renderer.TakeScreenCapture();
        WriteSessionOrWarn(State, *State.PendingSession, false,
                           Thumbnail ? std::span<const uint16_t>(*Thumbnail) : std::span<const uint16_t>());
        State.PendingSession.reset();
    }
    if (Frame.bInventoryRequested || Frame.bHelpRequested)
    {
        std::optional<std::vector<uint16_t>> Capture = Renderer.TakeScreenCapture();
        State.bOverlay = true;
        std::optional<FLevelEnd> End = Frame.Hooks.RunInventoryOverlay(
            State, Frame.Sheets.Panel, Frame.bInventoryRequested, Frame.bHelpRequested, std::move(Capture));
        State.bOverlay = false;
        if (End)
        {
            return End;
        }
        // Edges are refreshed so keys still held when the overlay closes do not act again.
        for (EAction Action : {EAction::Menu, EAction::Help, EAction::Inventory})
        {
            Frame.Edges.bWasDown[size_t(Action)] = Actions->IsActionDown(Action);
        }
        RestartTimer(Frame, State);
    }
    // A pending level of "*" ends the game with the ending screen instead of a next level.
    if (State.PendingNextLevel && *State.PendingNextLevel == "*")
    {
        Renderer.RestoreColorOffset();
        // The fade sound is part of the ending: a won game plays it after
        // the failure screen.
        Frame.Hooks.ShowEnding(State.bGameWon);
        if (Frame.bHasMenuArt && !State.bDemo)
        {
            Frame.Hooks.EnterScore(State);
        }
        return FLevelEnd{ELevelEndKind::EndGame, {}};
    }
    if (AdvanceExitFade(State, Frame))
    {
        const FLevelPlayer& Local = State.Local();
        if (Frame.Carried)
        {
            // The world's time carries over only when there is a world.
            const std::optional<int32_t> Time = State.World ? std::optional<int32_t>(State.World->Time) : std::nullopt;
            *Frame.Carried = MakeCarriedPlayer(Local, *Local.Motion, Local.State, Time, State.Players);
        }
        return FLevelEnd{ELevelEndKind::NextLevel, *State.PendingNextLevel};
    }
    return std::nullopt;
}

std::optional<FLevelEnd> FLevelLoop::RunFrame()
{
    FLevelState& State = *Level;
    FLevelFrame& Frame = *View;
    // A window asked to close ends the level as Quit before anything else.
    if (Backend.GetWindowStatus().bShouldClose)
    {
        return FLevelEnd{ELevelEndKind::Quit, {}};
    }
    PumpEvents(Backend);
    if (std::optional<FLevelEnd> End = RunControls())
    {
        return End;
    }
    ReleaseClosedMap(Frame.Map, Renderer);
    // The level steps by the milliseconds since the last frame's delta.
    if (std::optional<FLevelEnd> End = StepLevel(State, uint32_t(TakeDelta(Frame.Timer, int32_t(Now())))))
    {
        return End;
    }
    if (std::optional<FLevelEnd> End = EndOfGameOver())
    {
        return End;
    }
    // Camera, scene and sounds follow the state the step just left.
    MoveCamera(State, Frame.DeathStamp, Now());
    PrepareScene(State, Frame);
    SoundShieldAlarm(State, Frame);
    KeepCraftSounds(State, Frame);
    // A failed BeginFrame skips drawing and AfterFrame, so a pending save or overlay waits for a
    // drawn frame.
    if (!Renderer.BeginFrame(State.ViewWidth))
    {
        // A minimised window: wait a little, the level state stays.
        Frame.Hooks.WaitForWindow();
        return std::nullopt;
    }
    DrawFrame();
    // Captures are requested before EndFrame so AfterFrame can take them: a small one for the save
    // thumbnail, a full one for the overlay.
    if (State.PendingSession)
    {
        Renderer.RequestScreenCapture(224, 168);
    }
    else if (Frame.bInventoryRequested || Frame.bHelpRequested)
    {
        Renderer.RequestScreenCapture(640, 480);
    }
    Renderer.EndFrame();
    return AfterFrame();
}

std::expected<FLevelEnd, std::string> RunLevel(FInputBackend& Backend, FRenderer& Renderer,
                                               const FResourceArchive& Archive, FRunLevelInput Input)
{
    // Missing hooks are named in one message, such as "Level hooks not set: ShowEnding,
    // EnterScore".
    if (const std::vector<std::string_view> Empty = EmptyLevelHooks(Input.Hooks); !Empty.empty())
    {
        std::string Names;
        for (std::string_view Name : Empty)
        {
            Names += (Names.empty() ? "" : ", ") + std::string(Name);
        }
        return std::unexpected("Level hooks not set: " + Names);
    }
    // The sub-step length and view width are filled in from the monitor and window before set-up.
    Input.SetUp.SubStepMs = MonitorFramePeriodMs(Backend);
    const FWindowRect Rect = Backend.GetWindowStatus().Rect;
    Input.SetUp.ViewWidth = LogicalViewWidth(Input.SetUp.bDemo, Rect.Width, Rect.Height);
    std::expected<std::unique_ptr<FLevelState>, std::string> State =
        SetUpLevel(Renderer, Archive, std::move(Input.SetUp));
    if (!State)
    {
        return std::unexpected(State.error());
    }
    FLevelLoop Loop(Backend, Renderer, Archive, std::move(*State), Input);
    // Frames run until one returns an end; a minimised window's frame returns none.
    for (;;)
    {
        if (std::optional<FLevelEnd> End = Loop.RunFrame())
        {
            return *End;
        }
    }
}
