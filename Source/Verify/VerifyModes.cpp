/*
 * Ties the command-line flags to the verification modes. HasVerificationMode tells whether any
 * mode is set. RunVerificationMode runs only the first set flag's mode and gives its exit status.
 * Both functions test the same five flags, so a flag added to one belongs in the other.
 */
#include "Verify/VerifyModes.h"

#include "Flow/CommandLine/CommandLine.h"
#include "Verify/Assets/DumpGaf.h"
#include "Verify/Assets/VerifyGaf.h"
#include "Verify/Assets/VerifyIntro.h"
#include "Verify/Checks/VerifyGame.h"
#include "Verify/Levels/VerifyLevels.h"

bool HasVerificationMode(const FPlayingOptions& Options)
{
    return Options.bVerifyGaf || Options.bVerifyIntro || Options.DumpGaf.has_value() || Options.bVerifyLevels ||
           Options.bVerifyGame;
}

std::optional<int> RunVerificationMode(const FPlayingOptions& Options, const FResourceArchive& Archive,
                                       const std::filesystem::path& GameFolder)
{
    if (Options.bVerifyGaf)
    {
        return VerifyGafMode(Archive, GameFolder);
    }
    if (Options.bVerifyIntro)
    {
        return VerifyIntroCommand(GameFolder);
    }
    if (Options.DumpGaf)
    {
        return DumpGafCommand(Archive, *Options.DumpGaf);
    }
    if (Options.bVerifyLevels)
    {
        return VerifyLevelsCommand(Archive);
    }
    if (Options.bVerifyGame)
    {
        return VerifyGameCommand(Archive);
    }
    return std::nullopt;
}
