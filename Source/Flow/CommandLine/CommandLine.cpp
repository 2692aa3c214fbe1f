/*
 * Parses the program's arguments into one of three results: an exit with text to print, an archive
 * tool run, or the options for playing. The arguments are first normalised, so that a single-dash
 * word becomes a double-dash option and options are lowercased. Help wins over everything else,
 * and a tool must come first. The rest are read left to right as flags, cheats, options with
 * values and at most one game folder. Every refusal comes back as a UsageError exit with status 1.
 */
#include "Flow/CommandLine/CommandLine.h"

#include "Coop/Transport/HostPort.h"
#include "Flow/Campaign/CampaignLevels.h"
#include "Flow/CommandLine/UsageText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace
{
// The order must match EArchiveTool, because ToolOf casts the index to the enum.
constexpr std::string_view ToolOptions[] = {"--extract", "--compress", "--verify-extract"};
// The order must match the pointer table in SetFlag; the two skip-intro spellings set the same
// flag.
constexpr std::string_view FlagOptions[] = {"--host",         "--verify-gaf", "--verify-levels", "--verify-game",
                                            "--verify-intro", "--skipintro",  "--skip-intro",    "--windowed"};

bool StartsWith(std::string_view Text, std::string_view Prefix)
{
    return Text.substr(0, Prefix.size()) == Prefix;
}

bool IsLetter(char C)
{
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}

// Only ASCII letters change, whatever the locale.
std::string Lowercase(std::string Text)
{
    for (char& C : Text)
    {
        if (C >= 'A' && C <= 'Z')
        {
            C = static_cast<char>(C - 'A' + 'a');
        }
    }
    return Text;
}

std::optional<EArchiveTool> ToolOf(std::string_view Argument)
{
    for (size_t Index = 0; Index < std::size(ToolOptions); ++Index)
    {
        if (Argument == ToolOptions[Index])
        {
            return static_cast<EArchiveTool>(Index);
        }
    }
    return std::nullopt;
}

std::string_view ToolUsage(EArchiveTool Tool)
{
    switch (Tool)
    {
    case EArchiveTool::Extract:
        return "Usage: --extract <game folder | archive.rsc> [<output folder>]";
    case EArchiveTool::Compress:
        return "Usage: --compress <extracted folder> [<output folder>]";
    default:
        return "Usage: --verify-extract <game folder>";
    }
}

FCommandLine ParseToolLine(std::span<const std::string> Arguments)
{
    // This is called only when the first argument is a tool, so the dereference holds.
    const EArchiveTool Tool = *ToolOf(Arguments.front());
    const std::span<const std::string> Operands = Arguments.subspan(1);
    // The verify tool takes the game folder alone; the other two take an input and an optional
    // output folder. Any operand starting with -- is refused, so --extract a --windowed prints the
    // usage.
    const size_t MaxOperands = Tool == EArchiveTool::VerifyExtract ? 1 : 2;
    if (Operands.empty() || Operands.size() > MaxOperands || HasLongOption(Operands))
    {
        return UsageError(ToolUsage(Tool));
    }
    FArchiveToolRequest Request{Tool, std::filesystem::path(Operands[0]), std::nullopt};
    if (Operands.size() > 1)
    {
        Request.Output = std::filesystem::path(Operands[1]);
    }
    return Request;
}

std::string LevelListing()
{
    std::string Text =
        fmt::format("--level takes a number from 1 to {}, a level id such as 2.3, or a path such as cave\\t2c1:",
                    CampaignLevels.size());
    for (size_t Row = 0; Row < CampaignLevels.size(); ++Row)
    {
        // Rows are numbered from 1, so the number a user types is the row index plus one.
        Text += fmt::format("\n  {:2}  {:<5} {}", Row + 1, CampaignLevels[Row].Id, CampaignLevels[Row].Path);
    }
    return Text;
}

bool IsValue(std::span<const std::string> Arguments, size_t Index)
{
    // A value must exist and must not look like an option. A value with a single dash is still
    // taken: in --start -5,3, the -5,3 is the value.
    return Index < Arguments.size() && !StartsWith(Arguments[Index], "--") && Arguments[Index] != "-h";
}

bool SetFlag(FPlayingOptions& Options, std::string_view Argument)
{
    bool* const Flags[] = {&Options.bHost,        &Options.bVerifyGaf, &Options.bVerifyLevels, &Options.bVerifyGame,
                           &Options.bVerifyIntro, &Options.bSkipIntro, &Options.bSkipIntro,    &Options.bWindowed};
    for (size_t Index = 0; Index < std::size(FlagOptions); ++Index)
    {
        if (Argument == FlagOptions[Index])
        {
            *Flags[Index] = true;
            return true;
        }
    }
    return false;
}

bool SetCheat(FCheats& Cheats, std::string_view Argument)
{
    // Lowercasing again makes the match independent of whether the argument was normalised.
    const std::string Lower = Lowercase(std::string(Argument));
    for (const FCheatOption& Row : CheatOptions)
    {
        if (Lower == Row.Option)
        {
            Cheats.*Row.Switch = true;
            return true;
        }
    }
    return false;
}

// The value of --start, --level or --dump-gaf; an error exit when refused.
std::optional<FCommandLineExit> TakeValue(FPlayingOptions& Options, std::string_view Option, const std::string& Value)
{
    if (Option == "--dump-gaf")
    {
        Options.DumpGaf = Value;
        return std::nullopt;
    }
    if (Option == "--start")
    {
        float X = 0.0f;
        float Y = 0.0f;
        // A position that is no number (nan, inf) would carry into every
        // distance and tile lookup of the level: it is refused like a typo.
        if (std::sscanf(Value.c_str(), "%f,%f", &X, &Y) != 2 || !std::isfinite(X) || !std::isfinite(Y))
        {
            return UsageError("--start takes a world position as X,Y.");
        }
        Options.StartPosition = std::make_pair(X, Y);
        Options.bSkipMenu = true;
        return std::nullopt;
    }
    // Anything other than --dump-gaf or --start is --level here; an unknown level prints the
    // listing of every level.
    std::optional<std::string> Level = ParseLevelArgument(Value);
    if (!Level)
    {
        return UsageError(LevelListing());
    }
    Options.StartLevel = std::move(*Level);
    Options.bSkipMenu = true;
    return std::nullopt;
}

FCommandLine ParsePlayingOptions(std::span<const std::string> Arguments, std::span<const std::string> AsTyped)
{
    FPlayingOptions Options;
    for (size_t Index = 0; Index < Arguments.size(); ++Index)
    {
        const std::string& Argument = Arguments[Index];
        // Flags and cheats take no value and are checked first; repeating one only sets it again.
        if (SetFlag(Options, Argument) || SetCheat(Options.Cheats, Argument))
        {
            continue;
        }
        if (Argument == "--join")
        {
            // The address must parse as a host with an optional port; it is kept as text.
            if (!IsValue(Arguments, Index + 1) || !ParseHostPort(Arguments[Index + 1]))
            {
                return UsageError("--join takes the host's address, as 192.168.1.20 or 192.168.1.20:47210.");
            }
            Options.JoinAddress = Arguments[++Index];
            Options.bSkipMenu = true;
            continue;
        }
        if (Argument == "--dump-gaf" || Argument == "--level" || Argument == "--start")
        {
            if (!IsValue(Arguments, Index + 1))
            {
                return UsageError(fmt::format("{} needs a value.", Argument));
            }
            if (std::optional<FCommandLineExit> Refusal = TakeValue(Options, Argument, Arguments[++Index]))
            {
                return *Refusal;
            }
            continue;
        }
        // Any other dash word is refused. The message quotes AsTyped, because Arguments has been
        // normalised. The indexes line up because normalising never adds or drops an argument.
        if (LooksLikeOption(Argument) || StartsWith(Argument, "-"))
        {
            return UsageError(fmt::format("Unknown option {}.", AsTyped[Index]));
        }
        // The only bare argument allowed is one game folder; a second one is an error that names
        // both.
        if (Options.GameFolder)
        {
            return UsageError(
                fmt::format("Two game folders given: {} and {}.", Options.GameFolder->string(), Argument));
        }
        Options.GameFolder = std::filesystem::path(Argument);
    }
    return Options;
}
} // namespace

std::vector<std::string> NormaliseArguments(std::span<const std::string> Arguments)
{
    std::vector<std::string> Normalised;
    Normalised.reserve(Arguments.size());
    for (std::string Argument : Arguments)
    {
        // For example, -level becomes --level. Two-character words such as -h, and words whose
        // second character is not a letter, such as -5,3, stay as they are.
        if (Argument.size() >= 3 && Argument[0] == '-' && IsLetter(Argument[1]))
        {
            Argument.insert(Argument.begin(), '-');
        }
        // Only option words are lowercased, so folder paths and values keep their case.
        if (StartsWith(Argument, "--"))
        {
            Argument = Lowercase(std::move(Argument));
        }
        Normalised.push_back(std::move(Argument));
    }
    return Normalised;
}

bool LooksLikeOption(std::string_view Argument)
{
    return (Argument.size() > 1 && StartsWith(Argument, "--")) || Argument == "-h";
}

bool HasHelpArgument(std::span<const std::string> Arguments)
{
    return std::any_of(Arguments.begin(), Arguments.end(),
                       [](const std::string& Argument) { return Argument == "-h" || Argument == "--help"; });
}

bool HasLongOption(std::span<const std::string> Arguments)
{
    return std::any_of(Arguments.begin(), Arguments.end(),
                       [](const std::string& Argument) { return Argument.size() > 1 && StartsWith(Argument, "--"); });
}

FCommandLineExit UsageError(std::string_view Message)
{
    // Exit status 1, with the message and a hint to --help in the third field; the help exit fills
    // the second field instead.
    return {1, {}, fmt::format("{}\nRun with --help for every argument.\n", Message)};
}

FCommandLine ParseCommandLine(std::span<const std::string> Arguments)
{
    const std::vector<std::string> Normalised = NormaliseArguments(Arguments);
    // Help is checked across all the arguments, so -h anywhere, even after a tool or an unknown
    // option, prints the usage and exits 0.
    if (HasHelpArgument(Normalised))
    {
        return FCommandLineExit{0, UsageText(), {}};
    }
    if (Normalised.empty())
    {
        // No arguments at all give the default playing options.
        return FPlayingOptions{};
    }
    // A tool anywhere but first is refused before anything else is read.
    const auto LaterTool = std::find_if(Normalised.begin() + 1, Normalised.end(),
                                        [](const std::string& Argument) { return ToolOf(Argument).has_value(); });
    if (LaterTool != Normalised.end())
    {
        return UsageError(fmt::format("{} runs on its own and must come first.", *LaterTool));
    }
    // A tool in first place takes the whole line, so no playing option can appear with it.
    if (ToolOf(Normalised.front()))
    {
        return ParseToolLine(Normalised);
    }
    // Both lists go on: parsing reads the normalised one, and error messages quote the original.
    return ParsePlayingOptions(Normalised, Arguments);
}
