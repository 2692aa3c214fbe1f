/*
 * Shows the keyboard bindings of the key-page actions six to a page and rebinds the action a
 * player picks. RunKeyPages keeps a stack of page start rows. On each pass it rebuilds the current
 * page with BuildKeySettingsPage and runs the menu, then pushes the next start row when Next is
 * picked or pops one on Back. Picking an action row hands it to CaptureRow, which waits for input
 * and writes the result into the keyboard binding set of the shared settings. The next pass
 * rebuilds the rows, so the new binding name shows.
 */
#include "FrontEnd/Menus/Options/KeyCapture.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Resources/Text/LocalisedText.h"

#include <fmt/format.h>

#include <vector>

namespace
{
// With fourteen key rows this gives pages starting at rows 0, 6 and 12, and the last page holds
// two actions.
constexpr size_t ActionItemsPerPage = 6;

// Runs the capture on the page; false when the window closes meanwhile.
bool CaptureRow(const FOptionsContext& Context, FSettings& Settings, FMenu& Menu, uint64_t Item, const FKeyPageRow& Row)
{
    const FDialogContext& Page = Context.Page;
    Menu.Items[Item] = {fmt::format("{} : ", Translate(Row.Name)), "Waiting key or button event ..."};
    // Shared by every call of the frame callback, which feeds it the input read on that frame
    // until the capture ends.
    FCaptureState State;
    const bool bCaptured =
        RunMenuLoop(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random,
                    [&](uint32_t) { return CaptureBindingInput(State, Context.Input.ReadCapture()); });
    if (bCaptured)
    {
        // The binding set is indexed by action, the same way BuildKeySettingsPage reads it.
        StoreCapturedBinding(BindingSetOf(Settings.Bindings, EInputDevice::Keyboard), Row.Action, State.Result);
    }
    return bCaptured;
}
} // namespace

FKeySettingsPage BuildKeySettingsPage(FMenu& Menu, const FSettings& Settings, const FOptionsInput& Input,
                                      size_t StartRow)
{
    const FBindingSet& Keyboard = BindingSetOf(Settings.Bindings, EInputDevice::Keyboard);
    FKeySettingsPage Page;
    Menu.Items.clear();
    size_t Row = StartRow;
    for (; Row < Input.KeyRows.size(); ++Row)
    {
        // A seventh action starts the next page: the Next item takes index 6, and NextRow stays at
        // that action's row.
        if (Page.Rows.size() == ActionItemsPerPage)
        {
            Menu.Items.push_back({"[Next ...]", "Other settings ..."});
            break;
        }
        const FKeyPageRow& Label = Input.KeyRows[Row];
        const FInputBinding& Binding = Keyboard[static_cast<size_t>(Label.Action)];
        Menu.Items.push_back(
            {fmt::format("{} : {}", Translate(Label.Name), Input.BindingName(Binding)), "Modify setting."});
        Page.Rows.push_back(Row);
    }
    Menu.AddBack("");
    // When the loop ran out, Row equals the row count, so the last page's NextRow is the row
    // count.
    Page.NextRow = Row;
    return Page;
}

void RunKeyPages(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu = MakeCompactMenu("/Control", "/Settings");
    // Start rows of the pages walked so far; the back of the stack is the page being shown.
    std::vector<size_t> StartRows = {0};
    for (;;)
    {
        const FKeySettingsPage Built = BuildKeySettingsPage(Menu, Settings, Context.Input, StartRows.back());
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen)
        {
            return;
        }
        if (Chosen == Menu.BackItem)
        {
            // Back on the first page leaves; on a later page it returns to the previous one.
            if (StartRows.size() == 1)
            {
                return;
            }
            StartRows.pop_back();
        }
        else if (*Chosen < Built.Rows.size())
        {
            // Item indices below the action count map through Built.Rows to key rows. The item's
            // text holds the capture prompt until the next pass rebuilds the page.
            if (!CaptureRow(Context, Settings, Menu, *Chosen, Context.Input.KeyRows[Built.Rows[*Chosen]]))
            {
                return;
            }
        }
        else
        {
            // The only item left is Next, which exists only when more rows follow.
            StartRows.push_back(Built.NextRow);
        }
    }
}
