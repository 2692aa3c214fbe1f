#include "Flow/Level/Frame/LevelFrame.h"

#include <array>
#include <utility>

std::vector<std::string_view> EmptyLevelHooks(const FLevelHooks& Hooks)
{
    // The binding names every slot: a slot added to the hooks stops this
    // from compiling until it is listed here too.
    const auto& [Pause, Inventory, PauseToggle, DemoStep, GameOver, Ending, Score, Window] = Hooks;
    const std::array<std::pair<std::string_view, bool>, 8> Slots{{
        {"RunPauseOverlay", bool(Pause)},
        {"RunInventoryOverlay", bool(Inventory)},
        {"SendPauseToggle", bool(PauseToggle)},
        {"DemoStepLengthMs", bool(DemoStep)},
        {"ShowGameOver", bool(GameOver)},
        {"ShowEnding", bool(Ending)},
        {"EnterScore", bool(Score)},
        {"WaitForWindow", bool(Window)},
    }};
    std::vector<std::string_view> Empty;
    for (const auto& [Name, bSet] : Slots)
    {
        if (!bSet)
        {
            Empty.push_back(Name);
        }
    }
    return Empty;
}
