#pragma once

// The extras page of the main menu: the score table, the credits, the intro
// film, the slide show (only when the slide archive holds slides) and the
// recorded demo.

#include <filesystem>
#include <functional>

class FRenderer;
class FResourceArchive;
class FMenuArt;
struct FMenuHost;
struct FMenuSheets;
struct FRandom;
struct FInputBackend;
struct FMenu;

// The screens this page opens that live with the game flow; both must be
// given.
struct FExtrasScreens
{
    // The score screen without a new record.
    std::function<void()> ShowScores;
    // The intro film of the game folder; it releases every texture.
    std::function<void()> PlayIntro;
};

// The page as it stands for the game folder's content.
FMenu MakeExtrasMenu(bool bHasSlides, bool bHasIntro);

// Runs the page until Back, Demo or a close. True when Demo was chosen. The
// caller's menu sheets are made anew after the intro or the slide show.
bool RunExtrasMenu(const FMenuHost& Host, FInputBackend& Window, FRenderer& Renderer, const FResourceArchive& Archive,
                   const FMenuArt& Art, FMenuSheets& Sheets, FRandom& Random, const std::filesystem::path& GameFolder,
                   const FExtrasScreens& Screens);
