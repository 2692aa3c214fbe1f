// Command lines of any bytes: parsing must end with playing options, a tool
// request or an exit, never crash, and keep its promises about each.

#include "Flow/CommandLine/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Input: the arguments, separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::string> Arguments;
    while (!Input.empty() && Arguments.size() < 64)
    {
        const size_t End = std::min(Input.find('\0'), Input.size());
        Arguments.emplace_back(Input.substr(0, End));
        Input.remove_prefix(std::min(End + 1, Input.size()));
    }
    const FCommandLine Result = ParseCommandLine(Arguments);
    if (const FCommandLineExit* Exit = std::get_if<FCommandLineExit>(&Result))
    {
        // Help prints on the output and succeeds; a refusal prints an error and fails.
        const bool bHelp = Exit->Status == 0 && !Exit->Output.empty() && Exit->Error.empty();
        const bool bRefusal = Exit->Status == 1 && Exit->Output.empty() && !Exit->Error.empty();
        if (!bHelp && !bRefusal)
        {
            __builtin_trap();
        }
    }
    else if (std::holds_alternative<FArchiveToolRequest>(Result))
    {
        if (Arguments.size() < 2 || Arguments.size() > 3)
        {
            __builtin_trap();
        }
    }
    else if (std::get<FPlayingOptions>(Result).StartLevel.empty())
    {
        __builtin_trap();
    }
    return 0;
}
