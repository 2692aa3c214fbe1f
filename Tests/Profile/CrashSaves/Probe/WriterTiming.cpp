#include "Profile/CrashSaves/Probe/WriterTiming.h"

#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <vector>

namespace CrashSaves
{
namespace
{
// The kill falls anywhere within this many of the writer's first saves.
constexpr size_t KillSpanSaves = 3;
constexpr size_t CalibrationSaves = 6;

// One child that saves a few times into a folder of its own.
std::optional<FSaveTiming> TimeOneWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    Fixture::RemoveFolder(Folder);
    std::filesystem::create_directories(Folder);
    auto Child = StartChild(Writer, Folder, 1, false);
    if (!Child)
    {
        return std::nullopt;
    }
    FReport Report;
    std::vector<uint64_t> Times;
    while (Times.size() <= CalibrationSaves && ReadReport(Child->Reports, ChildPatienceMs, Report) == ERead::Report)
    {
        if (Report.Kind == EReportKind::Starting || Report.bSaved != 0)
        {
            Times.push_back(Report.TimeNs);
        }
    }
    EndChild(*Child, true);
    Fixture::RemoveFolder(Folder);
    if (Times.size() <= CalibrationSaves)
    {
        return std::nullopt;
    }
    return FSaveTiming{Times[KillSpanSaves] - Times[0],
                       static_cast<double>(Times.back() - Times.front()) / CalibrationSaves};
}
} // namespace

std::optional<FSaveTiming> TimeWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    std::vector<FSaveTiming> Timings;
    for (int Run = 0; Run < 3; ++Run)
    {
        const auto Timing = TimeOneWriter(Writer, Folder);
        if (!Timing)
        {
            return std::nullopt;
        }
        Timings.push_back(*Timing);
    }
    std::sort(Timings.begin(), Timings.end(), [](const auto& A, const auto& B) { return A.SpanNs < B.SpanNs; });
    return Timings[1];
}
} // namespace CrashSaves
