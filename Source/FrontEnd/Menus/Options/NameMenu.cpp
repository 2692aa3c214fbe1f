/*
 * Lets the player pick, add or delete a player name, each name being one folder listed by
 * ListPlayerNames. RunNameMenu loads the names once and passes that list to the sub-pages, which
 * keep it in step with the folders. Adding appends a name and creates its folder; deleting erases
 * the entry and removes the folder after a Yes. Selecting or adding makes the name current in the
 * settings. At most seven names are listed or accepted through the Add row.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Options/PlayerNames.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>

namespace
{
enum class ENameRow : uint64_t
{
    Select = 0,
    Add = 1,
    Delete = 2,
};

// NameLimit caps both the listed rows and the Add row; NameLength is passed to EditText as the
// length limit.
constexpr size_t NameLimit = 7;
constexpr size_t NameLength = 14;
// Characters refused in a new name, since the name becomes a folder name.
constexpr std::string_view ForbiddenNameCharacters = "\\/:*?\"<>|.";

std::string CurrentNameHelp(const FSettings& Settings)
{
    return FormatText("Current name : %s", {Settings.SessionName});
}

FMenu MakeNameListPage(const std::vector<std::string>& Names, const FSettings& Settings)
{
    FMenu Menu = MakeCompactMenu("/Session/Name", "/Select");
    const size_t Shown = std::min(Names.size(), NameLimit);
    for (size_t Index = 0; Index < Shown; ++Index)
    {
        Menu.Items.push_back({Names[Index], CurrentNameHelp(Settings)});
    }
    // A spacer separates the names from Back, except with no names or a full list of seven. For
    // example, three names give rows 0 to 2, a blank, then Back.
    if (Shown > 0 && Shown < NameLimit)
    {
        Menu.Items.emplace_back();
    }
    Menu.AddBack(Names.empty() ? "No name to select." : "");
    return Menu;
}

// Removes the name's row and keeps Back on its row with a spacer after the
// remaining names.
void DropNameRow(FMenu& Menu, size_t Row)
{
    Menu.Items.erase(Menu.Items.begin() + static_cast<std::ptrdiff_t>(Row));
    const auto FirstSpacer =
        std::find_if(Menu.Items.begin(), Menu.Items.end(), [](const FMenuItem& Item) { return Item.Text.empty(); });
    // Example: three names, a blank and Back; erasing row 1 leaves two names, the blank and Back,
    // and inserting a blank at the first spacer puts Back back at index 4. With seven names there
    // is no spacer, so the blank goes just before Back.
    const auto NameRows = std::min(FirstSpacer, Menu.Items.end() - 1);
    Menu.Items.insert(NameRows, FMenuItem{});
    // Back is the last row after the insert.
    Menu.BackItem = Menu.Items.size() - 1;
}

bool AskToDelete(const FOptionsContext& Context, const std::string& Name)
{
    return AskQuestion(Context.Page, FormatText("Delete '%s' saved sessions ?", {Name}), "Yes", "No") == true;
}

void RunNameListPage(const FOptionsContext& Context, FSettings& Settings, std::vector<std::string>& Names, bool bDelete)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu = MakeNameListPage(Names, Settings);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        // Indices past the names are spacer rows, and picking one leaves the page the same way
        // Back does.
        if (!Chosen || Chosen == Menu.BackItem || *Chosen >= Names.size())
        {
            return;
        }
        const size_t Row = *Chosen;
        // Selecting makes the name current and closes the page; deleting keeps the page open for
        // more deletions.
        if (!bDelete)
        {
            MakePlayerCurrent(Settings, Names[Row]);
            return;
        }
        if (AskToDelete(Context, Names[Row]))
        {
            DeletePlayerName(PlayerNamesFolder(), Names[Row]);
            // The list and the menu rows are erased at the same index, so row N keeps naming
            // Names[N].
            Names.erase(Names.begin() + static_cast<std::ptrdiff_t>(Row));
            DropNameRow(Menu, Row);
        }
    }
}

void AddName(const FOptionsContext& Context, FSettings& Settings, std::vector<std::string>& Names, const FMenu& Menu)
{
    const auto Name = EditText(Context.Page, Menu, static_cast<size_t>(ENameRow::Add), Translate("New name : "), "",
                               NameLength, ForbiddenNameCharacters);
    // A cancelled edit or a name already in the list changes nothing.
    if (!Name || std::find(Names.begin(), Names.end(), *Name) != Names.end())
    {
        return;
    }
    Names.push_back(*Name);
    MakePlayerCurrent(Settings, *Name);
    CreatePlayerFolder(PlayerNamesFolder(), *Name);
}
} // namespace

void SetNameMenuItems(FMenu& Menu, const FSettings& Settings)
{
    const std::string Help = CurrentNameHelp(Settings);
    // Three action rows, two blanks, then Back; rebuilding also drops the 'Cannot add more name.'
    // help.
    Menu.Items = {{"Select player name", Help}, {"Add new name", Help}, {"Delete name", Help}, {}, {}};
    Menu.AddBack("");
}

void RunNameMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    std::vector<std::string> Names = ListPlayerNames(PlayerNamesFolder());
    FMenu Menu("/Session", "/Name");
    SetNameMenuItems(Menu, Settings);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        const auto Row = static_cast<ENameRow>(*Chosen);
        // With seven names Add is refused, and the changed help text is the only feedback.
        if (Row == ENameRow::Add && Names.size() >= NameLimit)
        {
            // Stays until the rows are rebuilt after a sub-page.
            Menu.Items[*Chosen].Help = "Cannot add more name.";
            continue;
        }
        if (Row == ENameRow::Add)
        {
            AddName(Context, Settings, Names, Menu);
        }
        else
        {
            // Select and Delete both open the name list, and the row decides which of the two it
            // does.
            RunNameListPage(Context, Settings, Names, Row == ENameRow::Delete);
        }
        // Rebuilt so the current-name help shows a name just selected or added.
        SetNameMenuItems(Menu, Settings);
    }
}
