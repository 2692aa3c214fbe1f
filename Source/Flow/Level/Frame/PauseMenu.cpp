/*
 * Opens the pause overlay through the frame's hook and, when play goes on, puts the level back:
 * settings are taken again from the user settings and pushed to the panel, world and sound, mouse
 * steering is forgotten, and the entry fade and frame timer start over.
 */
#include "Flow/Level/Frame/PauseMenu.h"

#include "Flow/Input/ActionInput.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "FrontEnd/Hud/Panel.h"
#include "Services/GameClock.h"
#include "Sound/System/SoundSystem.h"

namespace
{
FDisplayFlags DisplayFlagsOf(const FLevelSettings& Settings)
{
    return {Settings.bShadow,    Settings.bReactorFx,  Settings.bHudGreenInfo, Settings.bTranslucentPanel,
            Settings.bTvBorders, Settings.bLowDetails, Settings.bGammaFx};
}

// The menu may have changed the settings: the level takes them again and
// fades in anew.
void ResumeAfterMenu(FLevelState& State, FLevelFrame& Frame, const FActionInput& Actions)
{
    TakeDisplaySwitches(State, Frame);
    const FLevelSettings& Settings = State.Settings;
    if (State.World)
    {
        FWorld& World = *State.World;
        CopyDisplayFlags(World, Settings);
        ApplyDifficulty(CurrentDifficultyRow(State), World, State.Objects, State.Local().State, false);
    }
    if (ActiveSoundSystem)
    {
        if (State.UserSettings)
        {
            ActiveSoundSystem->ApplyAudioSettings(State.UserSettings->Audio, State.UserSettings->VoiceType);
        }
        ActiveSoundSystem->CentreAllPans();
    }
    State.Steering.LastCursor.reset();
    State.Steering.bMouseSteering = false;
    State.Steering.MouseTarget.reset();
    Frame.SavedOffset.reset();
    State.EntryFadeStep = 0;
    Frame.FadeClockMs = uint32_t(ElapsedMilliseconds());
    // Recording Menu as held now keeps the key that closed the menu from reading as a fresh press.
    Frame.Edges.bWasDown[size_t(EAction::Menu)] = Actions.IsActionDown(EAction::Menu);
    InitDeltaTracker(Frame.Timer, int32_t(State.SubStepMs));
    // Taking a delta now drops the time spent in the menu from the next level step.
    TakeDelta(Frame.Timer, int32_t(ElapsedMilliseconds()));
}
} // namespace

void TakeDisplaySwitches(FLevelState& State, FLevelFrame& Frame)
{
    if (State.UserSettings)
    {
        // Without user settings the level keeps its current settings copy.
        State.Settings = LevelSettingsFrom(*State.UserSettings);
    }
    if (Frame.Panel)
    {
        Frame.Panel->SetDisplayFlags(DisplayFlagsOf(State.Settings));
    }
}

std::optional<FLevelEnd> OpenPauseMenu(FLevelState& State, FLevelFrame& Frame, const FActionInput& Actions)
{
    const FLevelPlayer& Local = State.Local();
    // The voice update runs only for a living craft with energy and a queued voice; craft sounds
    // stop either way.
    const bool bQueued = FSoundSystem::PlayVoice(23, 0, 1000, 2000);
    if (ActiveSoundSystem)
    {
        if (Local.IsActive() && !Local.IsDead() && Local.State.Energy > 0.0f && bQueued)
        {
            ActiveSoundSystem->UpdateVoices();
        }
        ActiveSoundSystem->StopCraftSounds();
    }
    // bOverlay marks the level as under the overlay for the hook's whole run.
    State.bOverlay = true;
    std::optional<FLevelEnd> End = Frame.Hooks.RunPauseOverlay(State);
    State.bOverlay = false;
    if (End)
    {
        return End;
    }
    ResumeAfterMenu(State, Frame, Actions);
    return std::nullopt;
}
