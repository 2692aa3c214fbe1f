/*
 * Runs the main menu page and reports one choice to its caller, opening the sub-pages through the
 * optional callbacks in FMainMenuPages. The session rows depend on the current session and the
 * saved list. Both are reloaded after any page that may change them and written back into the same
 * FMenu. Menu sheets are made once per call and handed to the extras page by reference, so any
 * sheets it remakes stay in use. An idle timeout returns an item of its own, which plays the intro
 * and then asks for the demo.
 */
#include "FrontEnd/Menus/MainMenu.h"

#include "Core/Random.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Settings/Settings.h"
#include "Render/Renderer.h"
#include "Resources/Text/TextFormat.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <algorithm>

namespace
{
enum EMainMenuRow : uint64_t
{
    RestartRow = 0,
    NewGameRow = 1,
    LoadRow = 2,
    CoopRow = 3,
    OptionsRow = 4,
    ExtrasRow = 5,
    ExitRow = 6,
};

void RebuildSessionRows(FMenu& Menu, const std::optional<FSession>& CurrentSession,
                        const std::vector<FSession>& Sessions, const FMainMenuPages& Pages)
{
    // With no current session the restart row is blank, and choosing it does nothing.
    FMenuItem& Restart = Menu.Items[RestartRow];
    Restart.Text = CurrentSession ? "Restart Level" : "";
    Restart.Help = CurrentSession && Pages.DescribeSession ? Pages.DescribeSession(*CurrentSession) : "";
    Menu.Items[LoadRow].Help = SavedSessionsLabel(Sessions);
}
} // namespace

std::string SavedSessionsLabel(const std::vector<FSession>& Sessions)
{
    if (Sessions.empty())
    {
        return "No saved session.";
    }
    // The suffix is empty for exactly one session, so one session reads "1 saved session
    // available." and three read "3 saved sessions available.".
    const std::string_view Plural = Sessions.size() == 1 ? "" : "s";
    const std::string_view Translated = TextLanguage == static_cast<uint8_t>(ELanguage::Russian) ? Plural : "";
    return FormatText("%d saved session%s available.",
                      {static_cast<int32_t>(std::min<size_t>(Sessions.size(), 7)), Plural, Translated});
}

FMenu BuildMainMenuPage(const std::optional<FSession>& CurrentSession, const std::vector<FSession>& Sessions,
                        const FMainMenuPages& Pages)
{
    FMenu Menu;
    Menu.Left = 270;
    Menu.Top = 90;
    Menu.LineHeight = 37;
    Menu.Items = {{"", ""},
                  {"Start New Game", ""},
                  {"Load Game", ""},
                  {"Cooperative", "Play the campaign with friends over the network."},
                  {"Options", "Video, Audio, Control, User settings, Language."},
                  {"Extras", "Scores, Credits, Intro, Slide Show, Demo."},
                  {"Exit", ""}};
    Menu.BackItem = ExitRow;
    // Focus starts on Restart when there is a session to restart, otherwise on Start New Game.
    Menu.InitialFocus = CurrentSession ? RestartRow : NewGameRow;
    Menu.TimeoutMs = MainMenuIdleMs;
    Menu.TimeoutItem = MainMenuIdleItem;
    RebuildSessionRows(Menu, CurrentSession, Sessions, Pages);
    return Menu;
}

EMainMenuChoice RunMainMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                            std::optional<FSession>& CurrentSession, FSettings& Settings, FSession& SessionOut,
                            const FMainMenuPages& Pages)
{
    if (ActiveSoundSystem)
    {
        ActiveSoundSystem->CentreAllPans();
    }
    std::vector<FSession> Sessions = LoadSessions(Settings.PlayerFolder);
    FMenu Menu = BuildMainMenuPage(CurrentSession, Sessions, Pages);
    FMenuSheets Sheets = MakeMenuSheets(Renderer, Art);
    FRandom Random;
    const FDialogContext Context{Host, Renderer, Art, Sheets, Random};
    while (true)
    {
        const std::optional<uint64_t> Chosen = RunMenu(Host, Renderer, Art, Sheets, Menu, Random);
        if (!Chosen)
        {
            return EMainMenuChoice::Exit;
        }
        switch (*Chosen)
        {
        // The idle timeout reports MainMenuIdleItem, which no row of the page uses. It plays the
        // intro when one is given and then starts the demo.
        case MainMenuIdleItem:
            if (Pages.PlayIntro)
            {
                Pages.PlayIntro();
            }
            return EMainMenuChoice::PlayDemo;
        case RestartRow:
        {
            if (!CurrentSession)
            {
                break;
            }
            const std::optional<bool> Answer = AskQuestion(Context, "Retry level ?", "Yes please !", "No thanks.");
            // Closing the question dialog leaves the whole menu as Exit, while No returns to the
            // page.
            if (!Answer)
            {
                return EMainMenuChoice::Exit;
            }
            if (*Answer)
            {
                SessionOut = *CurrentSession;
                return EMainMenuChoice::PlaySession;
            }
            break;
        }
        case NewGameRow:
            return EMainMenuChoice::NewGame;
        case LoadRow:
        {
            const std::optional<size_t> Index =
                Pages.RunSessionMenu ? Pages.RunSessionMenu(Context, Sessions) : std::nullopt;
            // An index past the end of the list counts as no choice. The list is then reloaded and
            // the rows rebuilt, since the session page may have changed the saved sessions.
            if (Index && *Index < Sessions.size())
            {
                SessionOut = Sessions[*Index];
                return EMainMenuChoice::PlaySession;
            }
            Sessions = LoadSessions(Settings.PlayerFolder);
            RebuildSessionRows(Menu, CurrentSession, Sessions, Pages);
            break;
        }
        case CoopRow:
        {
            std::optional<FSession> HostSession;
            if (Pages.RunCoopJoin && Pages.RunCoopJoin(Context, Settings, HostSession))
            {
                // A link made without a session from the host reports a default-made FSession.
                SessionOut = HostSession.value_or(FSession{});
                return EMainMenuChoice::CoopLinked;
            }
            break;
        }
        case OptionsRow:
            if (Pages.RunOptionsMenu)
            {
                Pages.RunOptionsMenu(Context, Settings);
            }
            // The player may have changed: the sessions are another's now.
            CurrentSession = LoadSessionHeader(DefaultSessionFolder(Settings.PlayerFolder));
            Sessions = LoadSessions(Settings.PlayerFolder);
            RebuildSessionRows(Menu, CurrentSession, Sessions, Pages);
            break;
        case ExtrasRow:
            // Only a true result, the demo, leaves the menu; every other outcome shows the page
            // again.
            if (Pages.RunExtrasMenu && Pages.RunExtrasMenu(Context, Sheets))
            {
                return EMainMenuChoice::PlayDemo;
            }
            break;
        case ExitRow:
            // Comparing with false makes a closed dialog exit just as Yes does; only No keeps the
            // menu open.
            if (AskQuestion(Context, "Exit Now ?", "Yes, bye.", "No !") != false)
            {
                return EMainMenuChoice::Exit;
            }
            break;
        default:
            break;
        }
    }
}
