/*
 * Runs the graphic details page. High and Low each set a preset of display flags and leave the
 * page at once. Custom opens a compact page with one ON/OFF row per display flag, each of which
 * flips its flag and relabels itself. After the custom page closes, the details page runs again.
 * Both pages leave when RunMenu gives no choice or the back row is chosen.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"

#include <array>

namespace
{
enum class EDetailsRow : uint64_t
{
    High = 0,
    Low = 1,
    Custom = 2,
};

struct FCustomRow
{
    std::string_view Name;
    EDisplayFlag Flag;
    // Shown "ON" while the flag is 0.
    bool bInverted;
};

// Array order is the custom page's row order: rows 0 to 6, with the back row at 7.
constexpr std::array<FCustomRow, 7> CustomRows = {{
    {"Shadow", DisplayShadow, false},
    {"Ground/Smoke details", DisplayLowDetails, true},
    {"Reactor FX", DisplayReactorFx, false},
    {"HUD Green Info", DisplayHudGreenInfo, false},
    {"Translucent Panel", DisplayTranslucentPanel, false},
    {"TV Borders", DisplayTvBorders, false},
    {"Gamma FX", DisplayGammaFx, false},
}};

std::string CustomRowText(const FCustomRow& Row, const FSettings& Settings)
{
    // The row reads ON when the flag differs from bInverted. Ground/Smoke details therefore shows
    // ON while DisplayLowDetails is false.
    return OnOffLabel(Row.Name, Settings.DisplayFlags[Row.Flag] != Row.bInverted);
}

void RunCustomMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu = MakeCompactMenu("/Video/Details", "/Custom");
    for (const FCustomRow& Row : CustomRows)
    {
        Menu.Items.push_back({CustomRowText(Row, Settings), ""});
    }
    Menu.AddBack("");
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        // Any index past the seven flag rows, the back row included, leaves the page.
        if (!Chosen || Chosen == Menu.BackItem || *Chosen >= CustomRows.size())
        {
            return;
        }
        const FCustomRow& Row = CustomRows[*Chosen];
        // Only the chosen row's label is rebuilt, because no other row depends on this flag.
        Settings.DisplayFlags[Row.Flag] = !Settings.DisplayFlags[Row.Flag];
        Menu.Items[*Chosen].Text = CustomRowText(Row, Settings);
    }
}

void SetDetailsPreset(FSettings& Settings, bool bHigh)
{
    for (const EDisplayFlag Flag :
         {DisplayShadow, DisplayReactorFx, DisplayHudGreenInfo, DisplayTvBorders, DisplayGammaFx})
    {
        Settings.DisplayFlags[Flag] = bHigh;
    }
    // Low details is the inverse of the preset: set for Low, cleared for High.
    Settings.DisplayFlags[DisplayLowDetails] = !bHigh;
    // Low keeps the panel as the player set it.
    if (bHigh)
    {
        Settings.DisplayFlags[DisplayTranslucentPanel] = true;
    }
}
} // namespace

void RunDetailsMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("/Video", "/Details");
    // The help text is computed once per visit. Flags changed on the custom page do not update it
    // until the page is entered again.
    const std::string Label = GraphicDetailsLabel(Settings);
    // Rows 3 and 4 are spacers, which puts the back row at index 5.
    Menu.Items = {{"High", Label}, {"Low", Label}, {"Custom", ""}, {}, {}};
    Menu.AddBack("");
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        const auto Row = static_cast<EDetailsRow>(*Chosen);
        if (Row != EDetailsRow::Custom)
        {
            SetDetailsPreset(Settings, Row == EDetailsRow::High);
            return;
        }
        // After the custom page, the loop shows this page again rather than leaving it.
        RunCustomMenu(Context, Settings);
    }
}
