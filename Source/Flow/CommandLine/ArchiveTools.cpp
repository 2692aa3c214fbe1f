#include "Flow/CommandLine/CommandLine.h"

#include "Platform/Console/ParentConsole.h"

#include <cstdio>

namespace
{
// The archive tools are built separately; until they are part of the
// program, asking for one says so and fails.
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
        return ToolUnavailable("--extract");
    case EArchiveTool::Compress:
        return ToolUnavailable("--compress");
    case EArchiveTool::VerifyExtract:
        AttachParentConsole();
        return ToolUnavailable("--verify-extract");
    }
    return 1;
}
