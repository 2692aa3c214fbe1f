/*
 * Turns the probe's arguments into options: a first word "concurrent" opens the concurrent round's
 * own flags, the other flags hold in both forms, and any word that is neither a flag it knows nor
 * a writer's name refuses the whole command line. Usage prints the accepted forms and gives the
 * exit status of a refused call.
 */
#include "Profile/CrashSaves/Probe/ProbeOptions.h"

#include <cstdio>
#include <iterator>

namespace CrashSaves
{
namespace
{
// The writers that share one slot between games.
constexpr ESaveWriter SlotWriters[] = {ESaveWriter::DefaultSession, ESaveWriter::NumberedSlots, ESaveWriter::CoopCopy};
} // namespace

std::optional<FOptions> ReadOptions(const std::vector<std::string_view>& Arguments)
{
    FOptions Options;
    // Only the first argument can choose the concurrent form, and the loop then starts past it:
    // ["concurrent", "--savers", "4"] gives bConcurrent with Savers 4.
    Options.bConcurrent = !Arguments.empty() && Arguments[0] == "concurrent";
    for (size_t Index = Options.bConcurrent ? 1 : 0; Index < Arguments.size(); ++Index)
    {
        const std::string_view Argument = Arguments[Index];
        // A flag that wants a value but ends the list fails its own branch and falls to the later
        // ones, so unless it names a writer the command line is refused.
        const bool bHasValue = Index + 1 < Arguments.size();
        // The concurrent flags are matched only with bConcurrent, so in the plain form they reach
        // the writer lookup and are refused there.
        if (Options.bConcurrent && Argument == "--kills")
        {
            Options.bKills = true;
        }
        else if (Options.bConcurrent && Argument == "--no-flags")
        {
            Options.bWithoutFlags = true;
        }
        else if (Options.bConcurrent && Argument == "--own-pid-namespaces")
        {
            Options.bOwnPidNamespaces = true;
        }
        else if (Options.bConcurrent && Argument == "--stale-locks")
        {
            Options.bStaleLocks = true;
        }
        else if (Options.bConcurrent && Argument == "--mirror" && bHasValue)
        {
            Options.Mirrors.emplace_back(Arguments[++Index]);
        }
        else if (Options.bConcurrent && Argument == "--savers" && bHasValue)
        {
            // Text that is not a number becomes 0 and is refused together with zero; the accepted
            // range is 1 to MostSavers, so "17" is refused.
            Options.Savers = NumberOf<size_t>(Arguments[++Index]).value_or(0);
            if (Options.Savers == 0 || Options.Savers > MostSavers)
            {
                return std::nullopt;
            }
        }
        else if (Argument == "--rounds" && bHasValue)
        {
            const auto Rounds = NumberOf<size_t>(Arguments[++Index]);
            // Zero rounds is refused; without --rounds the default count stays.
            if (!Rounds || *Rounds == 0)
            {
                return std::nullopt;
            }
            Options.Rounds = *Rounds;
        }
        else if (Argument == "--seed" && bHasValue)
        {
            // Any uint64_t is taken, 0 as well; without --seed the seed keeps its draw from
            // std::random_device.
            const auto Seed = NumberOf<uint64_t>(Arguments[++Index]);
            if (!Seed)
            {
                return std::nullopt;
            }
            Options.Seed = *Seed;
        }
        else if (Argument == "--folder" && bHasValue)
        {
            Options.Folder = Arguments[++Index];
        }
        else if (const auto Writer = SaveWriterOfName(Argument))
        {
            // A writer named twice is kept twice.
            Options.Writers.push_back(*Writer);
        }
        else
        {
            return std::nullopt;
        }
    }
    // Checked after every flag has been read, so the order of the three flags on the command line
    // does not matter.
    if (Options.bKills && Options.bOwnPidNamespaces && !Options.Mirrors.empty())
    {
        return std::nullopt;
    }
    // With no writer named, the concurrent form runs the three writers that share a slot and the
    // plain form runs every writer.
    if (Options.Writers.empty() && Options.bConcurrent)
    {
        Options.Writers.assign(std::begin(SlotWriters), std::end(SlotWriters));
    }
    else if (Options.Writers.empty())
    {
        Options.Writers.assign(std::begin(AllSaveWriters), std::end(AllSaveWriters));
    }
    return Options;
}

int Usage()
{
    std::fprintf(stderr, "usage: CrashSavesProbe [--rounds N] [--folder DIR] [--seed S] [WRITER...]\n"
                         "       CrashSavesProbe concurrent [--rounds N] [--folder DIR] [--seed S] [--savers K]\n"
                         "                       [--kills] [--no-flags] [--mirror DIR]... [--own-pid-namespaces]\n"
                         "                       [--stale-locks] [WRITER...]\n"
                         "       (no --kills with both --mirror and --own-pid-namespaces)\n"
                         "       CrashSavesProbe save WRITER FOLDER VERSION [no-flags]\n"
                         "       CrashSavesProbe paused WRITER FOLDER VERSION RENAMES [no-flags]\n"
                         "writers: settings scores default-session numbered-slots coop-copy\n");
    return 2;
}
} // namespace CrashSaves
