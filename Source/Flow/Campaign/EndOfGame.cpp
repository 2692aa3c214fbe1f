/*
 * Runs the closing screens of a game, each through a menu host built from the game's back end.
 * Game over shows a single picture. The ending plays an optional screen, the fade sound and two
 * text pages. The score table gets a record made from the finished level. Each screen that needs
 * the panel or the menu art is skipped when the game has none.
 */
#include "Flow/Campaign/EndOfGame.h"

#include "Flow/Campaign/RunScore.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Menus/GameMenuHost.h"
#include "Flow/StartUp/GameSession.h"
#include "FrontEnd/Menus/NetworkFailure.h"
#include "FrontEnd/Screens/Scores.h"
#include "FrontEnd/Screens/Screens.h"
#include "Resources/Text/LocalisedText.h"

#include <fmt/format.h>

namespace
{
constexpr std::string_view EndPicturePath = "common\\data\\extra\\theend.tga";

void ShowEndPage(FGameSession& Game, const std::string& TextPath, int32_t LeftMargin)
{
    ShowTextScreen(MakeGameMenuHost(Game.Backend), *Game.Renderer, Game.Archive, *Game.Panel, EndPicturePath, TextPath,
                   LeftMargin, 0);
}
} // namespace

void ShowGameOverPicture(FGameSession& Game)
{
    ShowPicture(MakeGameMenuHost(Game.Backend), *Game.Renderer, Game.Archive, GameOverPicturePath);
}

void ShowGameEnding(FGameSession& Game, bool bGameWon)
{
    // The failure screen takes its fonts from the panel, so it needs the panel as well as a won
    // game.
    if (bGameWon && Game.Panel)
    {
        ShowNetworkFailure(MakeGameMenuHost(Game.Backend), *Game.Renderer, PanelMessageFonts(*Game.Panel));
    }
    if (Game.Sound)
    {
        Game.Sound->PlayFade();
    }
    if (Game.Panel)
    {
        // Both pages share one picture but read different text files chosen by the language code,
        // with left margins of 70 and then 140.
        ShowEndPage(Game, fmt::format("common\\data\\extra\\theend-{}.txt", LanguageCode()), 70);
        ShowEndPage(Game, fmt::format("common\\data\\extra\\theend-{}-2.txt", LanguageCode()), 140);
    }
}

void EnterRunScore(FGameSession& Game, const FLevelState& State)
{
    if (!Game.MenuArt)
    {
        return;
    }
    if (std::optional<FScoreRecord> Record = MakeRunScore(State, Game.Settings.SessionName))
    {
        RunScores(MakeGameMenuHost(Game.Backend), *Game.Renderer, Game.Archive, *Game.MenuArt, Record);
    }
}
