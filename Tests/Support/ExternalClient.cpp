/*
 * Runs shell command lines through std::system and reduces the result to an exit code. HasProgram
 * uses command -v on a name quoted by ShellQuote.
 */
#include "Support/ExternalClient.h"

#include <cstdlib>
#include <sys/wait.h>

namespace Fixture
{
int RunCommand(const std::string& CommandLine)
{
    const int Status = std::system(CommandLine.c_str());
    // std::system gives -1 when no shell could start, and a command ended by a signal is not
    // WIFEXITED; both cases become -1.
    if (Status == -1 || !WIFEXITED(Status))
    {
        return -1;
    }
    return WEXITSTATUS(Status);
}

bool HasProgram(const std::string& Name)
{
    return RunCommand("command -v " + ShellQuote(Name) + " > /dev/null 2>&1") == 0;
}

std::string ShellQuote(const std::string& Text)
{
    std::string Out = "'";
    for (const char C : Text)
    {
        if (C == '\'')
        {
            // Nothing can be escaped inside single quotes, so a quote is written as close quote,
            // escaped quote, reopen: it's becomes 'it'\''s'.
            Out += "'\\''";
        }
        else
        {
            Out.push_back(C);
        }
    }
    return Out + "'";
}
} // namespace Fixture
