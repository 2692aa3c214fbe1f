#pragma once

// Reading the command line: normalised arguments, the help request, the
// archive tools and the playing options. Parsing prints nothing; it says
// what main has to do, with the texts to show.

#include "Flow/CommandLine/Cheats.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

inline constexpr std::string_view FirstLevelPath = "underground\\t1u1";

struct FPlayingOptions
{
    std::optional<std::filesystem::path> GameFolder;
    std::string StartLevel{FirstLevelPath};
    bool bHost = false;
    bool bVerifyGaf = false;
    bool bVerifyLevels = false;
    bool bVerifyGame = false;
    bool bVerifyIntro = false;
    bool bSkipIntro = false;
    bool bWindowed = false;
    bool bSkipMenu = false;
    std::optional<std::string> JoinAddress;
    std::optional<std::pair<float, float>> StartPosition;
    std::optional<std::string> DumpGaf;
    FCheats Cheats;
};

enum class EArchiveTool
{
    Extract,
    Compress,
    VerifyExtract,
};

struct FArchiveToolRequest
{
    EArchiveTool Tool = EArchiveTool::Extract;
    std::filesystem::path Input;
    std::optional<std::filesystem::path> Output;
};

// The process ends at once with this status after printing the two texts
// (standard output, then the error stream).
struct FCommandLineExit
{
    int Status = 0;
    std::string Output;
    std::string Error;
};

using FCommandLine = std::variant<FPlayingOptions, FArchiveToolRequest, FCommandLineExit>;

// The arguments after the program name: "-word" becomes "--word", and every
// "--" argument is lower-cased. One- and two-character arguments stay.
std::vector<std::string> NormaliseArguments(std::span<const std::string> Arguments);

bool LooksLikeOption(std::string_view Argument);
bool HasHelpArgument(std::span<const std::string> Arguments);
bool HasLongOption(std::span<const std::string> Arguments);

// The refusal of a command line: the message and the pointer to --help on
// the error stream, status 1.
FCommandLineExit UsageError(std::string_view Message);

// Arguments as typed, without the program name.
FCommandLine ParseCommandLine(std::span<const std::string> Arguments);

// Runs an archive tool and gives the process exit status.
int RunArchiveTool(const FArchiveToolRequest& Request);
