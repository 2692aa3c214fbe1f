/*
 * Measures a writer's pace by starting it as a child that saves into a fresh folder. It reads the
 * child's reports until it has the start and CalibrationSaves saves after it, then turns their
 * report times into the kill span and the mean save time. TimeWriter repeats this three times and
 * keeps the middle span.
 */
#include "Profile/CrashSaves/Probe/WriterTiming.h"

#include "Profile/CrashSaves/Probe/ProbeChild.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace CrashSaves
{
namespace
{
// The kill falls anywhere within this many of the writer's first saves.
constexpr size_t KillSpanSaves = 3;
// Saves read after the start report, so a full run leaves seven times in Times.
constexpr size_t CalibrationSaves = 6;

// One child that saves a few times into a folder of its own.
std::expected<FSaveTiming, std::string> TimeOneWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    Fixture::RemoveFolder(Folder);
    std::filesystem::create_directories(Folder);
    auto Child = StartChild(Writer, Folder, 1, false);
    if (!Child)
    {
        return std::unexpected("the writer could not be started");
    }
    FReport Report;
    std::vector<uint64_t> Times;
    std::string Failed;
    // The <= keeps reading until Times holds the start and six saves. A failed save, or a report
    // not arriving within the children's patience, ends the loop early.
    while (Times.size() <= CalibrationSaves && Failed.empty() &&
           ReadReport(Child->Reports, ChildPatienceMs, Report) == ERead::Report)
    {
        const std::string Detail = ReadReportDetail(Child->Reports, Report);
        if (Report.Kind == EReportKind::Starting || Report.bSaved != 0)
        {
            Times.push_back(Report.TimeNs);
        }
        else
        {
            Failed = fmt::format("the save of version {} failed {}", Report.Version, Detail);
        }
    }
    EndChild(*Child, true);
    Fixture::RemoveFolder(Folder);
    // Short of seven times: the failure's detail if a save failed, else the count of saves made,
    // which is Times.size() less the start report.
    if (Times.size() <= CalibrationSaves)
    {
        return std::unexpected(Failed.empty() ? fmt::format("the writer stopped after {} saves", Times.size() - 1)
                                              : Failed);
    }
    // Times[3] - Times[0] runs from the start to the third save's report. The mean divides the
    // start-to-sixth-save time by six, so times 0 and 120 ms give 20 ms.
    return FSaveTiming{Times[KillSpanSaves] - Times[0],
                       static_cast<double>(Times.back() - Times.front()) / CalibrationSaves};
}
} // namespace

std::expected<FSaveTiming, std::string> TimeWriter(ESaveWriter Writer, const std::filesystem::path& Folder)
{
    std::vector<FSaveTiming> Timings;
    for (int Run = 0; Run < 3; ++Run)
    {
        const auto Timing = TimeOneWriter(Writer, Folder);
        if (!Timing)
        {
            return std::unexpected(Timing.error());
        }
        Timings.push_back(*Timing);
    }
    // Sorted by span alone, Timings[1] is the median of three runs, and that run's mean comes with
    // it.
    std::sort(Timings.begin(), Timings.end(), [](const auto& A, const auto& B) { return A.SpanNs < B.SpanNs; });
    return Timings[1];
}
} // namespace CrashSaves
