/*
 * Shows a slider page of five blank spacer rows above a back item and runs the menu again until
 * Back is chosen or the runner gives nothing. Each slider update is passed on to Changed.
 */
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Widgets/Dialogs.h"

#include <algorithm>

std::optional<int32_t> RunSlider(const FDialogContext& Context, std::string Header2, std::string Header3,
                                 std::string Label, uint32_t Start, const std::function<void(int32_t)>& Changed)
{
    constexpr int SpacerRows = 5;
    FMenu Menu(std::move(Header2), std::move(Header3));
    Menu.Items.resize(SpacerRows);
    Menu.AddBack({});
    Menu.bSlider = true;
    Menu.SliderLabel = std::move(Label);
    Menu.SliderStart = Start;

    // Starts clamped to 0..100, so the final Changed call reports a sane value even when no update
    // step ran.
    int32_t Value = static_cast<int32_t>(std::min<uint32_t>(Start, 100));
    const auto OnSliderChanged = [&](const FMenuState& State)
    {
        Value = State.SliderValue;
        Changed(Value);
    };
    std::optional<uint64_t> Chosen;
    // Choosing a spacer row reopens the page instead of ending it.
    do
    {
        Chosen = RunMenu(Context.Host, Context.Renderer, Context.Art, Context.Sheets, Menu, Context.Random, nullptr,
                         OnSliderChanged);
    } while (Chosen && Chosen != Menu.BackItem);
    Changed(Value);
    if (!Chosen)
    {
        return std::nullopt;
    }
    return Value;
}
