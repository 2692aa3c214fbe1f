/*
 * Turns one campaign request into a RunLevel call. It reads the saved session when one is asked
 * for, copies the player's settings and the session's long-lived objects (panel, menu art, debug
 * level list, bindings) into the run input, and attaches a pause hook that opens the pause overlay
 * and the options pages. A saved session whose level text cannot be read ends the launch with an
 * error before any level starts. The player the level hands back replaces the request's carried
 * player only when the level ends with NextLevel.
 */
#include "Flow/StartUp/LevelLauncher.h"

#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/OptionsInput.h"
#include "Flow/Level/Frame/RunLevel.h"
#include "Flow/Level/Inventory/LevelOverlays.h"
#include "Flow/Services/FlowGlobals.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Menus/Options/OptionsContext.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "Profile/Sessions/SessionLevel.h"

#include <memory>

namespace
{
// Copies the difficulty, as the integer value of its enum, and the seven display flags the level
// reads out of the stored settings.
FLevelSettings LevelSettingsOf(const FSettings& Settings)
{
    FLevelSettings Level;
    Level.DifficultyLevel = static_cast<uint32_t>(Settings.DifficultyLevel);
    const auto& Flags = Settings.DisplayFlags;
    Level.bShadow = Flags[DisplayShadow];
    Level.bReactorFx = Flags[DisplayReactorFx];
    Level.bHudGreenInfo = Flags[DisplayHudGreenInfo];
    Level.bTranslucentPanel = Flags[DisplayTranslucentPanel];
    Level.bTvBorders = Flags[DisplayTvBorders];
    Level.bLowDetails = Flags[DisplayLowDetails];
    Level.bGammaFx = Flags[DisplayGammaFx];
    Level.bAbsoluteCommand = Settings.bAbsoluteCommand;
    Level.SessionName = Settings.SessionName;
    return Level;
}

// The saved state a level starts from; nothing when its level text cannot
// be read.
std::optional<FSavedSession> SavedSessionOf(const FSession& Session)
{
    const std::optional<std::vector<uint8_t>> Level = ReadSessionLevel(Session);
    if (!Level)
    {
        return std::nullopt;
    }
    // Field by field into the snapshot. Note the crossing names: the session's Money becomes the
    // snapshot's MoneyTotal, and its Cash becomes the snapshot's Money.
    FSavedSession Saved;
    FSessionSnapshot& Snapshot = Saved.Session;
    Snapshot.Folder = Session.Folder.string();
    Snapshot.Level = Session.LevelPath;
    Snapshot.Title = Session.Title;
    Snapshot.PlayTimeMs = Session.PlayTimeMs;
    Snapshot.Energy = Session.Energy;
    Snapshot.Shield = Session.Shield;
    Snapshot.SelectedWeapon = Session.Weapon;
    Snapshot.Difficulty = static_cast<uint32_t>(Session.Difficulty);
    Snapshot.Hits = Session.Hits;
    Snapshot.Misses = Session.Misses;
    Snapshot.Kills = Session.Killed;
    Snapshot.MoneyTotal = Session.Money;
    Snapshot.Money = Session.Cash;
    // The level text is copied byte for byte. FolderName keeps only the last path element, while
    // Snapshot.Folder keeps the whole path.
    Saved.LevelText.assign(Level->begin(), Level->end());
    Saved.FolderName = Session.Folder.filename().string();
    return Saved;
}

// The pause page over the level. Its menu sheets are made at the first
// pause and live as long as the level's other textures.
FLevelHooks MakeLevelHooks(FGameSession& Game)
{
    FLevelHooks Hooks;
    // A shared pointer, so every copy of the std::function sees the same optional and the sheets
    // are made at most once. The lambda captures Game by reference, so the hooks must not be run
    // after the session is gone.
    auto Sheets = std::make_shared<std::optional<FMenuSheets>>();
    Hooks.RunPauseOverlay = [&Game, Sheets](FLevelState& State) -> std::optional<FLevelEnd>
    {
        // Without menu art no sheets are made, and the context below gets null for both pointers.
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
        // Options opened from the pause page always run with bInGame true.
        Context.RunOptionsMenu = [&Game](const FDialogContext& Dialog, FSettings& Settings)
        { RunGameOptions(Game, Dialog, Settings, true); };
        std::optional<ELevelEndKind> Kind;
        // The overlay can end the level in two ways: by returning an end directly, or by setting
        // only Kind.
        if (std::optional<FLevelEnd> End = RunPauseOverlay(Context, Kind))
        {
            return End;
        }
        // A bare Kind becomes an end with an empty string. With neither, nullopt lets the level
        // carry on.
        return Kind ? std::optional(FLevelEnd{*Kind, ""}) : std::nullopt;
    };
    return Hooks;
}
} // namespace

void RunGameOptions(FGameSession& Game, const FDialogContext& Context, FSettings& Settings, bool bInGame)
{
    RunOptionsMenu(FOptionsContext{Context, MakeOptionsInput(Game.Backend)}, Settings, bInGame);
}

FLevelRunResult LaunchLevel(FGameSession& Game, const FLevelRunRequest& Request)
{
    // Declared outside the branch because SetUp.Saved points into it, and it must outlive
    // RunLevel.
    std::optional<FSavedSession> Saved;
    if (Request.SessionToPlay)
    {
        Saved = SavedSessionOf(*Request.SessionToPlay);
        if (!Saved)
        {
            // The error names the session folder's full path.
            return std::unexpected(Request.SessionToPlay->Folder.string() + ": the saved level cannot be read");
        }
    }
    FRunLevelInput Input;
    FLevelSetUpInput& SetUp = Input.SetUp;
    SetUp.LevelPath = Request.LevelPath;
    if (Request.StartPosition)
    {
        SetUp.StartPosition = FVector2{Request.StartPosition->first, Request.StartPosition->second};
    }
    SetUp.Cheats = Game.Options.Cheats;
    // These are pointers into the request and the local Saved, and both outlive the RunLevel call
    // below.
    SetUp.Carried = Request.Carried ? &*Request.Carried : nullptr;
    SetUp.Saved = Saved ? &*Saved : nullptr;
    SetUp.Settings = LevelSettingsOf(Game.Settings);
    SetUp.bDemo = Request.Demo != nullptr;
    // A demo starts at the Time of its first recorded event. An absent or empty demo starts at 0.
    SetUp.DemoStartTimeMs = Request.Demo && !Request.Demo->empty() ? Request.Demo->front().Time : 0;
    SetUp.SubStepMs = MonitorFramePeriodMs();
    Input.LevelList = Game.DebugLevels;
    Input.Panel = Game.Panel ? &*Game.Panel : nullptr;
    Input.bHasMenuArt = Game.MenuArt.has_value();
    Input.bShowBriefing = Request.bShowBriefing;
    Input.Bindings = Game.Settings.Bindings;
    Input.Device = Game.Settings.InputDevice;
    // The level writes the player it hands on into this local through Input.Carried.
    FCarriedPlayer Won;
    Input.Carried = &Won;
    Input.Hooks = MakeLevelHooks(Game);
    FLevelRunResult Result = RunLevel(Game.Backend, *Game.Renderer, Game.Archive, std::move(Input));
    // On any other end, and on an error, the request's carried player stays as it was.
    if (Result && Result->Kind == ELevelEndKind::NextLevel)
    {
        Request.Carried = std::move(Won);
    }
    return Result;
}
