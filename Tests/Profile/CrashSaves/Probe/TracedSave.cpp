#include "Profile/CrashSaves/Probe/TracedSave.h"

#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Support/WriteFaultRuns.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace CrashSaves
{
namespace
{
// The steps a failed save tells: enough to show the lock it waited for, or
// the step of its own files that failed.
constexpr size_t TracedSteps = 6;

// What the writer printed, on one line.
std::string OnOneLine(std::string_view Text)
{
    while (Text.ends_with('\n'))
    {
        Text.remove_suffix(1);
    }
    std::string Line(Text);
    for (char& C : Line)
    {
        C = C == '\n' ? '|' : C;
    }
    return Line;
}
} // namespace

FTracedSave::FTracedSave(ESaveWriter Writer, bool bWithoutFlags, const FLockWatch* Watch)
    : bTraced(Writer != ESaveWriter::CoopCopy || bWithoutFlags)
{
    if (bTraced)
    {
        Faults = Trace.Around(
            Fixture::FileSystemWith(bWithoutFlags ? Fixture::ERenameFlags::None : Fixture::ERenameFlags::Both));
    }
    if (bTraced && Watch)
    {
        Faults = Watch->Around(std::move(Faults));
    }
}

bool FTracedSave::Run(FVersionWriter& Saver, uint32_t Version)
{
    const uint64_t Began = NowNs();
    const bool bSaved = Saver.Save(Version, Faults);
    TookNs = NowNs() - Began;
    Printed = Saver.PrintedInLastSave();
    return bSaved;
}

std::string FTracedSave::Told() const
{
    return fmt::format("after {} ms; it printed {}; its last steps: {}", TookNs / 1000000u,
                       Printed.empty() ? "nothing" : "\"" + OnOneLine(Printed) + "\"",
                       bTraced ? Trace.LastSteps(TracedSteps) : "untold (the game's own way)");
}
} // namespace CrashSaves
