/*
 * Runs the in-game pause menu and turns the player's choice into a result for the caller: nullopt
 * to resume, or Quit, Retry or EndGame. Options runs the caller's options callback and then
 * returns to the menu. Retry and End Game ask for confirmation, and a No shows the menu again. A
 * window closed on the menu or on a question gives Quit.
 */
#include "FrontEnd/Menus/PauseMenu.h"

#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

namespace
{
enum EPauseRow : uint64_t
{
    ResumeRow = 0,
    OptionsRow = 1,
    RetryRow = 2,
    EndRow = 3,
};

// An unanswered question means the window is closing.
std::optional<EPauseChoice> Confirm(const FDialogContext& Context, std::string Question, std::string Yes,
                                    std::string No, EPauseChoice Choice, bool& bAgain)
{
    const std::optional<bool> Answer = AskQuestion(Context, std::move(Question), std::move(Yes), std::move(No));
    // Only an explicit No asks for the menu to be shown again.
    bAgain = Answer == false;
    return !Answer ? EPauseChoice::Quit : Choice;
}
} // namespace

FMenu BuildPauseMenuPage(bool bRetryAllowed)
{
    FMenu Menu;
    Menu.Left = 270;
    Menu.Top = 90;
    Menu.LineHeight = 45;
    Menu.Items = {{"Resume Game", ""},
                  {"Options", "Video, Audio, Control, User settings, Language."},
                  {bRetryAllowed ? "Retry Level" : "", ""},
                  {"End Game", ""}};
    // Back selects the Resume row, so backing out of the menu resumes the game.
    Menu.BackItem = ResumeRow;
    Menu.InitialFocus = ResumeRow;
    Menu.bMenuKeyGoesBack = true;
    return Menu;
}

std::optional<EPauseChoice> RunPauseMenu(const FDialogContext& Context, FSettings& Settings, bool bRetryAllowed,
                                         const FInGameOptions& RunOptionsMenu)
{
    if (ActiveSoundSystem)
    {
        ActiveSoundSystem->CentreAllPans();
    }
    const FMenu Menu = BuildPauseMenuPage(bRetryAllowed);
    while (true)
    {
        const std::optional<uint64_t> Chosen =
            RunMenu(Context.Host, Context.Renderer, Context.Art, Context.Sheets, Menu, Context.Random);
        if (!Chosen)
        {
            return EPauseChoice::Quit;
        }
        bool bAgain = false;
        std::optional<EPauseChoice> Result;
        switch (*Chosen)
        {
        case ResumeRow:
            // nullopt tells the caller to resume.
            return std::nullopt;
        case OptionsRow:
            if (RunOptionsMenu)
            {
                RunOptionsMenu(Context, Settings);
            }
            // After the options the pause menu shows again, not the game.
            continue;
        case RetryRow:
            Result = Confirm(Context, "Retry level ?", "Yes please !", "No thanks.", EPauseChoice::Retry, bAgain);
            break;
        case EndRow:
            Result = Confirm(Context, "End this Game ?", "Yes", "No", EPauseChoice::EndGame, bAgain);
            break;
        default:
            // Any other index shows the menu again.
            continue;
        }
        // A Yes or a closed window ends the pause with Result.
        if (!bAgain)
        {
            return Result;
        }
    }
}
