// talox-demo-data DIR: writes the synthetic game folder into DIR.

#include "Support/DemoGame/DemoGame.h"

#include <cstdio>
#include <exception>

// Exit status 2 marks a wrong argument count, kept apart from status 1 for a failed write.
int main(int ArgumentCount, char** Arguments)
{
    if (ArgumentCount != 2)
    {
        std::fprintf(stderr, "Usage: talox-demo-data <folder>\n");
        return 2;
    }
    try
    {
        WriteDemoGameFolder(Arguments[1]);
    }
    catch (const std::exception& Error)
    {
        // Write failures arrive as std::runtime_error, whose message names the path that could not
        // be written.
        std::fprintf(stderr, "talox-demo-data: %s\n", Error.what());
        return 1;
    }
    return 0;
}
