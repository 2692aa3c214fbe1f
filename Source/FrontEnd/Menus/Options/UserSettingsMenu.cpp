/*
 * Holds the difficulty names and runs the user settings page, whose two rows lead to the player
 * name page and the difficulty choice. The page rebuilds its rows after every pick, so both labels
 * show the current name and level. While a game runs, the name row shows a notice and picking it
 * does nothing.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>

// Indexed by the stored difficulty level, 0 to 3.
const std::array<FDifficultyName, 4> DifficultyNames = {{
    {"Easy", "For Beginners Only !!!"},
    {"Normal", "A taste of Hell."},
    {"Hard", "Hurt me !"},
    {"Insane", "Control Alt Del"},
}};

namespace
{
constexpr uint64_t NameRow = 0;
constexpr uint64_t DifficultyRow = 1;

void RunDifficultyMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("/Session", "/Difficulty");
    for (const FDifficultyName& Row : DifficultyNames)
    {
        Menu.Items.push_back({std::string(Row.Name), std::string(Row.Help)});
    }
    // Rows 0 to 3 are the levels, followed by a blank and then Back.
    Menu.Items.emplace_back();
    Menu.AddBack("");
    const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
    // Only a level row stores anything, and its row index becomes the level; the blank and Back
    // keep the old level.
    if (Chosen && *Chosen < DifficultyNames.size())
    {
        Settings.DifficultyLevel = *Chosen;
    }
}
} // namespace

void SetUserSettingsItems(FMenu& Menu, const FSettings& Settings, bool bInGame)
{
    // A stored level above 3 is shown with the last name instead of being read past the table.
    const size_t Level = std::min<uint64_t>(Settings.DifficultyLevel, DifficultyNames.size() - 1);
    // Two rows, three blanks, then Back, whatever the rows held before.
    Menu.Items.assign(5, {});
    Menu.Items[NameRow] = {FormatText("Name : %s", {Settings.SessionName}),
                           bInGame ? "Cannot change this setting during the game."
                                   : "Add, delete or select player name."};
    Menu.Items[DifficultyRow] = {FormatText("Difficulty : %s", {Translate(DifficultyNames[Level].Name)}),
                                 "Select to change difficulty level."};
    Menu.AddBack("");
}

void RunUserSettingsMenu(const FOptionsContext& Context, FSettings& Settings, bool bInGame)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("", "/Session");
    SetUserSettingsItems(Menu, Settings, bInGame);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        // The name decides where sessions are saved: it stays during a level.
        if (*Chosen == NameRow && !bInGame)
        {
            RunNameMenu(Context, Settings);
        }
        else if (*Chosen == DifficultyRow)
        {
            RunDifficultyMenu(Context, Settings);
        }
        // Rebuilt after every pick, including a pick of the locked name row.
        SetUserSettingsItems(Menu, Settings, bInGame);
    }
}
