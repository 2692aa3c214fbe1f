/*
 * Builds and runs the extras page, whose rows shift with whether slides exist. The slide row is
 * added only when there are slides; otherwise a blank row keeps Back at index 5. ChoiceOfRow maps
 * a chosen row back to its action by the same rule. The page loops over RunMenu, opening each
 * screen in turn, until Back, Demo or a close ends it. After the intro or the slides, the caller's
 * menu sheets are rebuilt in place.
 */
#include "FrontEnd/Menus/ExtrasMenu.h"

#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Screens/Screens.h"
#include "FrontEnd/Screens/Slides.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"
#include "Video/IntroFile.h"

namespace
{
enum class EExtrasChoice : uint8_t
{
    Scores,
    Credits,
    Intro,
    Slides,
    Demo,
    Back,
};

EExtrasChoice ChoiceOfRow(uint64_t Row, bool bHasSlides)
{
    switch (Row)
    {
    case 0:
        return EExtrasChoice::Scores;
    case 1:
        return EExtrasChoice::Credits;
    case 2:
        return EExtrasChoice::Intro;
    case 3:
        return bHasSlides ? EExtrasChoice::Slides : EExtrasChoice::Demo;
    case 4:
        // Without slides, row 4 is the blank spacer, and choosing it acts as Back.
        return bHasSlides ? EExtrasChoice::Demo : EExtrasChoice::Back;
    default:
        return EExtrasChoice::Back;
    }
}

// The intro and the slide show free every texture on their way out.
void RemakeSheets(FRenderer& Renderer, const FMenuArt& Art, FMenuSheets& Sheets)
{
    Renderer.ReleaseSheet(Sheets.MenuSheet);
    Renderer.ReleaseSheet(Sheets.GlyphSheet);
    // The caller's Sheets is overwritten, so later RunMenu calls draw from the remade sheets.
    Sheets = MakeMenuSheets(Renderer, Art);
}
} // namespace

FMenu MakeExtrasMenu(bool bHasSlides, bool bHasIntro)
{
    FMenu Menu;
    Menu.Left = 270;
    Menu.Top = 90;
    Menu.Right = 640;
    Menu.Bottom = 480;
    Menu.ItemStepX = 0;
    Menu.LineHeight = 45;
    Menu.Header1 = "Extras";
    Menu.TitleFont = 1;
    Menu.HoverFont = 2;
    Menu.ItemFont = 1;
    const std::string IntroHelp =
        bHasIntro ? "Select to view intro animation." : "Intro animation file is not present.";
    Menu.Items = {{"Scores", ""}, {"Credits", ""}, {"Intro", IntroHelp}};
    if (bHasSlides)
    {
        Menu.Items.push_back({"Slide Show", ""});
        Menu.Items.push_back({"Demo", "Auto-playing game demo."});
    }
    else
    {
        Menu.Items.push_back({"Demo", "Auto-playing game demo."});
        Menu.Items.push_back({"", ""});
    }
    Menu.Items.push_back({"Back", ""});
    Menu.BackItem = 5;
    Menu.InitialFocus = 0;
    return Menu;
}

bool RunExtrasMenu(const FMenuHost& Host, FInputBackend& Window, FRenderer& Renderer, const FResourceArchive& Archive,
                   const FMenuArt& Art, FMenuSheets& Sheets, FRandom& Random, const std::filesystem::path& GameFolder,
                   const FExtrasScreens& Screens)
{
    // Slides are loaded once per visit and held for the slide show.
    const std::vector<FBitmap> Slides = LoadSlides(GameFolder);
    const bool bHasSlides = !Slides.empty();
    // The intro help text reflects whether the file was there when the page was made.
    const FMenu Menu = MakeExtrasMenu(bHasSlides, FindIntroFile(GameFolder).has_value());
    for (;;)
    {
        const std::optional<uint64_t> Row = RunMenu(Host, Renderer, Art, Sheets, Menu, Random);
        if (!Row)
        {
            // A closed menu leaves the page just as Back does.
            return false;
        }
        switch (ChoiceOfRow(*Row, bHasSlides))
        {
        case EExtrasChoice::Back:
            return false;
        case EExtrasChoice::Demo:
            return true;
        case EExtrasChoice::Scores:
            Screens.ShowScores();
            break;
        case EExtrasChoice::Credits:
            RunCredits(Host, Renderer, Archive, Art);
            break;
        case EExtrasChoice::Intro:
            // The intro file is looked up again when chosen, so a file removed since the page was
            // built plays nothing.
            if (FindIntroFile(GameFolder))
            {
                Screens.PlayIntro();
                RemakeSheets(Renderer, Art, Sheets);
            }
            break;
        case EExtrasChoice::Slides:
            RunSlides(Host, Window, Renderer, Slides);
            RemakeSheets(Renderer, Art, Sheets);
            break;
        }
    }
}
