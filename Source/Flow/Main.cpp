/*
 * Program entry: parses the arguments, then prints a parse result and exits, runs the archive
 * tool, or hands the playing options to verification.
 */
#include "Flow/CommandLine/CommandLine.h"
#include "Platform/Console/ParentConsole.h"
#include "Verify/VerifyStartUp.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
int FinishCommandLine(const FCommandLineExit& Exit)
{
    AttachParentConsole();
    std::fputs(Exit.Output.c_str(), stdout);
    std::fputs(Exit.Error.c_str(), stderr);
    return Exit.Status;
}
} // namespace

int main(int argc, char** argv)
{
    // Drops argv[0]; with argc 0 the range is empty.
    const std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const FCommandLine CommandLine = ParseCommandLine(Arguments);
    if (const FCommandLineExit* Exit = std::get_if<FCommandLineExit>(&CommandLine))
    {
        return FinishCommandLine(*Exit);
    }
    if (const FArchiveToolRequest* Tool = std::get_if<FArchiveToolRequest>(&CommandLine))
    {
        return RunArchiveTool(*Tool);
    }
    // Past the two checks above, the command line is read as playing options; with no status the
    // program prints its name and returns 0.
    if (const std::optional<int> Status = RunVerificationFromCommandLine(std::get<FPlayingOptions>(CommandLine)))
    {
        return *Status;
    }
    std::printf("Talox\n");
    return 0;
}
