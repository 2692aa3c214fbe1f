/*
 * Builds a two-item menu with the question as its header and runs it once. The first item is the
 * first answer; the second item is both the second answer and the back item.
 */
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Widgets/Dialogs.h"

std::optional<bool> AskQuestion(const FDialogContext& Context, std::string Question, std::string FirstAnswer,
                                std::string SecondAnswer)
{
    FMenu Menu;
    Menu.Left = 300;
    Menu.Top = 120;
    Menu.Right = 640;
    Menu.Bottom = 480;
    Menu.LineHeight = 45;
    Menu.Header1 = std::move(Question);
    Menu.TitleFont = 2;
    Menu.HoverFont = 2;
    Menu.ItemFont = 1;
    Menu.Items = {{std::move(FirstAnswer), {}}, {std::move(SecondAnswer), {}}};
    Menu.BackItem = 1;
    const auto Chosen = RunMenu(Context.Host, Context.Renderer, Context.Art, Context.Sheets, Menu, Context.Random);
    if (!Chosen)
    {
        return std::nullopt;
    }
    // Index 0 gives true; any other chosen index gives false.
    return *Chosen == 0;
}
