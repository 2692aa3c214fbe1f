// Laying out and recording one full menu page: 20 items and about 2,000
// glyphs of text, as every menu frame does (text is laid out anew each
// frame). Goal: under 0.2 ms a page.

#include "Core/Random.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace
{
// Each label is "Item", the index padded to two places, a 32-character phrase and 66 copies of one
// letter ('a' for item 0, 't' for item 19): 105 characters, 2,100 over the page.
FMenu FullPage()
{
    FMenu Menu("Options", "Everything");
    Menu.Left = 20;
    Menu.Top = 40;
    Menu.LineHeight = 21;
    for (int Item = 0; Item < 20; ++Item)
    {
        Menu.Items.push_back({fmt::format("Item {:2} of the page with a long label: {}", Item,
                                          std::string(66, static_cast<char>('a' + Item))),
                              "A help text long enough to need wrapping on the help box of the page"});
    }
    return Menu;
}

void BM_MenuPage(benchmark::State& State)
{
    FResourceArchive Archive;
    if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
    {
        State.SkipWithError("no demo archive");
        return;
    }
    const FMenuArt Art = LoadMenuArt(Archive).value();
    FRenderer Renderer;
    Renderer.StartRecording();
    const FMenuSheets Sheets = MakeMenuSheets(Renderer, Art);
    const FMenu Menu = FullPage();
    FMenuState Page = Art.StartCursor(Menu);
    FRandom Random;
    // One update before the loop settles the page state at a pointer position of (300, 100); Page
    // is not changed inside the loop, so each iteration draws the same page.
    Art.UpdateMenu(Menu, Page, {.X = 300, .Y = 100}, Random, 16);
    size_t Draws = 0;
    for (auto _ : State)
    {
        // Each iteration is a whole recorded frame, so frame start and end are timed along with
        // the layout.
        Renderer.BeginFrame(640);
        const auto Commands = Art.DrawMenu(Menu, Page);
        SubmitMenuCommands(Renderer, Sheets, Commands);
        Renderer.EndFrame();
        // The counter shows the last iteration's command count.
        Draws = Commands.size();
    }
    State.counters["draws"] = static_cast<double>(Draws);
}
BENCHMARK(BM_MenuPage)->Unit(benchmark::kMicrosecond);
} // namespace
