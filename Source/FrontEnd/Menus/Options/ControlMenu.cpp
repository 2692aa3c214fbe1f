/*
 * Runs the control options page. Choosing the direction row flips between absolute and relative
 * commands, one row opens the key pages, and another asks before restoring the keyboard defaults.
 * After every choice the direction row's text, its help and the page picture are set again, and
 * the page runs once more. It leaves when RunMenu gives no choice or the back row is chosen.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"

namespace
{
enum class EControlRow : uint64_t
{
    Keyboard = 0,
    Mouse = 1,
    Joypad = 2,
    Direction = 3,
    KeySettings = 4,
    RestoreDefaults = 5,
};

FMenu MakeControlPage()
{
    FMenu Menu("", "/Control");
    // The page sits 8 pixels higher than the standard one and uses 40-pixel rows.
    Menu.Top -= 8;
    Menu.LineHeight = 40;
    // The device rows invite a choice, yet the device comes only from the
    // settings file, and the key pages always edit the keyboard set.
    Menu.Items = {
        {"Use Keyboard", "Select to play with Keyboard."},
        {"Use Mouse", "Select to play with Mouse."},
        {"Use JoyPad", "Select to play with Joypad."},
        {"", ""},
        {"Key settings", ""},
        {"Restore default settings", ""},
    };
    // The back row is index 6.
    Menu.AddBack("");
    return Menu;
}

void AskToRestoreDefaults(const FOptionsContext& Context, FSettings& Settings)
{
    // Only a Yes answer replaces the bindings. Anything else leaves them as they are.
    if (AskQuestion(Context.Page, "Restore default key settings ?", "Yes", "No") == true)
    {
        // Only the keyboard set is reset. Other devices' bindings are untouched.
        BindingSetOf(Settings.Bindings, EInputDevice::Keyboard) = DefaultKeyboardBindings;
    }
}
} // namespace

void DirectionLabel(FMenu& Menu, const FSettings& Settings)
{
    FMenuItem& Row = Menu.Items[static_cast<size_t>(EControlRow::Direction)];
    Row.Text = Settings.bAbsoluteCommand ? "Direction : ABSOLUTE" : "Direction : RELATIVE";
    // Absolute mode has no help line.
    Row.Help = Settings.bAbsoluteCommand ? "" : "Turning left or right is relative to the Talox direction.";
    Menu.Picture = 2;
}

void RunKeySettingsMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu = MakeControlPage();
    DirectionLabel(Menu, Settings);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        switch (static_cast<EControlRow>(*Chosen))
        {
        case EControlRow::Direction:
            Settings.bAbsoluteCommand = !Settings.bAbsoluteCommand;
            break;
        case EControlRow::KeySettings:
            RunKeyPages(Context, Settings);
            break;
        case EControlRow::RestoreDefaults:
            AskToRestoreDefaults(Context, Settings);
            break;
        // The three device rows land here and change nothing.
        default:
            break;
        }
        DirectionLabel(Menu, Settings);
    }
}
