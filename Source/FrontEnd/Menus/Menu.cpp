/*
 * Builds menu pages and the small helpers the pages share. The standard options page titles itself
 * "Options" and gets a back row through AddBack, which also records that row's index.
 * MakeCompactMenu adjusts a standard page, and RowCentre gives the point at which the update
 * step's row test finds a given row.
 */
#include "FrontEnd/Menus/Menu.h"

#include "Resources/Text/LocalisedText.h"

#include <fmt/format.h>

bool bMenuPointerShown = false;

FMenu::FMenu(std::string InHeader2, std::string InHeader3)
    : Left(270), Top(90), Right(640), Bottom(480), ItemStepX(0), LineHeight(45), Header1("Options"),
      Header2(std::move(InHeader2)), Header3(std::move(InHeader3)), TitleFont(1), HoverFont(2), ItemFont(1)
{
}

void FMenu::AddBack(std::string Help)
{
    Items.push_back({"Back", std::move(Help)});
    // BackItem holds the index of the row just pushed, so it stays right only while no row is
    // added after it.
    BackItem = Items.size() - 1;
}

FMenu MakeCompactMenu(std::string Header2, std::string Header3)
{
    FMenu Menu(std::move(Header2), std::move(Header3));
    Menu.Left += 50;
    Menu.Top -= 16;
    Menu.LineHeight = 35;
    Menu.HoverFont = 4;
    Menu.ItemFont = 3;
    return Menu;
}

std::string OnOffLabel(std::string_view Label, bool bOn)
{
    return fmt::format("{} : {}", Translate(Label), Translate(bOn ? "ON" : "OFF"));
}

FMenuCursor RowCentre(const FMenu& Menu, uint64_t Item)
{
    // Row Item spans Top + (Item - 1) * LineHeight to Top + Item * LineHeight. With Left 270,
    // Right 640, Top 90 and LineHeight 45, item 2 centres at x 455 (270 + 370 / 2) and y 158 (90 +
    // 90 - 22).
    return {Menu.Left + (Menu.Right - Menu.Left) / 2,
            Menu.LineHeight * static_cast<int32_t>(Item) + Menu.Top - Menu.LineHeight / 2};
}
