/*
 * Runs zenity's directory dialog and turns its printed choice into a path, returning nothing when
 * no display is set or nothing was printed.
 */
#include "Flow/StartUp/FolderPicker.h"

#include <cstdlib>

namespace
{
constexpr size_t PickedPathLimit = 65536;

bool HasDisplay()
{
    const char* X11 = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    return (X11 && *X11) || (Wayland && *Wayland);
}

} // namespace

std::vector<std::string> FolderPickerCommand()
{
    return {"zenity", "--file-selection", "--directory", "--title=" + std::string(FolderPickerTitle)};
}

std::optional<std::filesystem::path> PickGameFolder()
{
    if (!HasDisplay())
    {
        return std::nullopt;
    }
    std::optional<std::string> Output = RunForOutput(FolderPickerCommand(), PickedPathLimit);
    // Trailing CR and LF bytes are stripped, so output made only of a line break counts as a
    // cancel.
    while (Output && !Output->empty() && (Output->back() == '\n' || Output->back() == '\r'))
    {
        Output->pop_back();
    }
    if (!Output || Output->empty())
    {
        return std::nullopt;
    }
    return std::filesystem::path(std::u8string(Output->begin(), Output->end()));
}
