#include "Flow/CommandLine/CommandLine.h"

#include "Platform/Console/ParentConsole.h"
#include "Tools/Extract/ExtractCommand.h"

#include <cstdio>

namespace
{
// A tool that this build does not have says so and fails.
int ToolUnavailable(const char* Option)
{
    std::fprintf(stderr, "%s: the archive tools are not part of this build.\n", Option);
    return 1;
}
} // namespace

int RunArchiveTool(const FArchiveToolRequest& Request)
{
    switch (Request.Tool)
    {
    case EArchiveTool::Extract:
        return ExtractCommand(Request.Input, Request.Output);
    case EArchiveTool::Compress:
        return ToolUnavailable("--compress");
    case EArchiveTool::VerifyExtract:
        AttachParentConsole();
        return ToolUnavailable("--verify-extract");
    }
    return 1;
}
