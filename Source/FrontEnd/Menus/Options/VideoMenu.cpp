/*
 * Runs the video page, whose details row and gamma row open sub-pages while the device and mode
 * rows only show information. The gamma slider maps 0..100 onto a colour offset level of
 * -255..255. ApplyGammaSlider moves the renderer's three offsets on every step. RunGammaSlider
 * starts the slider from the saved first level, and afterwards copies the renderer's offset into
 * the settings and into the base offset.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Render/Renderer.h"
#include "Resources/Text/LocalisedText.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Only these two rows act; rows 1 to 3 show the API, the device name and the mode, and picking
// them does nothing.
constexpr uint64_t DetailsRow = 0;
constexpr uint64_t GammaRow = 4;

FMenu MakeVideoPage(const FOptionsContext& Context, const FSettings& Settings)
{
    FMenu Menu("", "/Video");
    Menu.Items = {
        {"Details Options", GraphicDetailsLabel(Settings)},
        {"Vulkan", ""},
        {Context.Page.Renderer.GetDeviceName(), ""},
        // The menus always run on the 640 x 480 logical screen.
        {fmt::format("{} x {} x {} bits", 640, 480, Settings.VideoMode[2]), ""},
        {"Gamma Correction", ""},
    };
    Menu.AddBack("");
    return Menu;
}

// -255 gives 0, 0 gives 50, 255 gives 100.
int32_t GammaSliderStart(int32_t FirstLevel)
{
    return std::clamp((FirstLevel * 100 + 25500) / 510, 0, 100);
}
} // namespace

std::string GraphicDetailsLabel(const FSettings& Settings)
{
    // Reads the low-details display flag, which the help text follows.
    const bool bLow = Settings.DisplayFlags[DisplayLowDetails];
    return std::string(Translate("Current Graphic Details : ")) + std::string(Translate(bLow ? "Low." : "High."));
}

void RunVideoMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu = MakeVideoPage(Context, Settings);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        if (*Chosen == DetailsRow)
        {
            RunDetailsMenu(Context, Settings);
            // The details page may have changed the flag, so the help is rewritten.
            Menu.Items[DetailsRow].Help = GraphicDetailsLabel(Settings);
        }
        else if (*Chosen == GammaRow)
        {
            RunGammaSlider(Context, Settings);
        }
    }
}

void ApplyGammaSlider(FRenderer& Renderer, int32_t Value)
{
    // Inverse of GammaSliderStart: 0 gives -255, 50 gives 0 and 100 gives 255; 33 gives 168 - 255
    // = -87.
    const int32_t Level = Value * 510 / 100 - 255;
    const FColorOffset Current = Renderer.GetColorOffset();
    const int32_t Delta = Level - Current[0];
    // When the first level has not changed, there is nothing to move.
    if (Delta == 0)
    {
        return;
    }
    // The three levels move together and keep their differences until one
    // of them reaches a limit.
    Renderer.SetColorOffset(ClampColorOffset({Level, Current[1] + Delta, Current[2] + Delta}));
}

void RunGammaSlider(const FOptionsContext& Context, FSettings& Settings)
{
    FRenderer& Renderer = Context.Page.Renderer;
    // The saved level is clamped into -255..255 so that the start falls within 0..100.
    const int32_t Start = GammaSliderStart(std::clamp(Settings.Gamma[0], -255, 255));
    RunSlider(Context.Page, "/Video", "/Gamma", std::string(Translate("Gamma value : ")), static_cast<uint32_t>(Start),
              [&Renderer](int32_t Value) { ApplyGammaSlider(Renderer, Value); });
    // The slider has no cancel: its last levels become the base that every
    // page and the level restore.
    const FColorOffset Offset = Renderer.GetColorOffset();
    Settings.Gamma = Offset;
    Renderer.SetBaseColorOffset(Offset);
}
