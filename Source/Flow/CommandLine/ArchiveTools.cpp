/*
 * Sends an archive tool request to its command and returns that command's exit status.
 */
#include "Flow/CommandLine/CommandLine.h"

#include "Platform/Console/ParentConsole.h"
#include "Tools/Compress/CompressCommand.h"
#include "Tools/Compress/VerifyExtractCommand.h"
#include "Tools/Extract/ExtractCommand.h"

int RunArchiveTool(const FArchiveToolRequest& Request)
{
    switch (Request.Tool)
    {
    case EArchiveTool::Extract:
        return ExtractCommand(Request.Input, Request.Output);
    case EArchiveTool::Compress:
        return CompressCommand(Request.Input, Request.Output);
    case EArchiveTool::VerifyExtract:
        // Only the verify tool attaches to the parent console before it runs.
        AttachParentConsole();
        return VerifyExtractCommand(Request.Input);
    }
    // A tool value outside the enum exits with 1.
    return 1;
}
