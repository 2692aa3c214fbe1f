/*
 * Starts the program: it parses the arguments, then prints a command-line result, runs the archive
 * tool, or opens the game archive and plays. Opening searches the folder argument, the program's
 * own location, a remembered file and a folder picker. The archive must hold readable game
 * settings before it is remembered or used. A requested verification mode runs in place of the
 * game and supplies the exit status.
 */
#include "Flow/CommandLine/CommandLine.h"
#include "Flow/StartUp/FolderPicker.h"
#include "Flow/StartUp/GameArchive.h"
#include "Flow/StartUp/GameStartUp.h"
#include "Platform/Console/ParentConsole.h"
#include "Platform/ExecutablePath.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Verify/VerifyModes.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{
int FinishCommandLine(const FCommandLineExit& Exit)
{
    // The console is attached before writing, so the text reaches the shell that started the
    // program.
    AttachParentConsole();
    std::fputs(Exit.Output.c_str(), stdout);
    std::fputs(Exit.Error.c_str(), stderr);
    return Exit.Status;
}

int Play(const FPlayingOptions& Options)
{
    FArchiveSearch Search;
    Search.FolderArgument = Options.GameFolder;
    Search.ExecutablePath = ExecutablePath();
    Search.RememberedFile = GetDataFolder() / RememberedFileName;
    Search.PickFolder = PickGameFolder;
    auto Opened = OpenGameArchive(Search);
    if (!Opened)
    {
        std::fputs(Opened.error().c_str(), stderr);
        return 1;
    }
    if (!HasGameSettings(Opened->Archive))
    {
        std::fputs(UnreadableArchiveMessage.data(), stderr);
        return 1;
    }
    // Only an archive that passed its check is remembered: a wrong folder
    // must not stop every later run.
    if (Opened->bRemember)
    {
        RememberArchive(Search.RememberedFile, Opened->Path);
    }
    std::printf("qz-data.rsc: %zu entries\n", Opened->Archive.EntryCount());
    std::fflush(stdout);
    // No value means no verification mode was requested, so the game runs.
    const std::optional<int> Verified = RunVerificationMode(Options, Opened->Archive, Opened->Path.parent_path());
    if (Verified)
    {
        return *Verified;
    }
    return RunGame(Options, *Opened);
}
} // namespace

int main(int argc, char** argv)
{
    // The diagnostics are whole lines: each one reaches a log file or a pipe
    // when it is printed, not when a buffer fills.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // The program name is dropped, and with argc 0 the list is empty.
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
    return Play(std::get<FPlayingOptions>(CommandLine));
}
