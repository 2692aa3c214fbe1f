#pragma once

// How long a writer takes to save, which sets the span its kills fall in.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace CrashSaves
{
struct FSaveTiming
{
    // From a writer's start to the end of its third save: the first save of
    // a fresh process is the slowest, and the kill must be able to fall into
    // any of the first few.
    uint64_t SpanNs = 0;
    double MeanSaveNs = 0.0;
};

// The middle span of three writers, so that one slow start does not set it;
// each saves a few times into Folder, which is removed afterwards. Why not,
// where a writer did not save that often.
std::expected<FSaveTiming, std::string> TimeWriter(ESaveWriter Writer, const std::filesystem::path& Folder);
} // namespace CrashSaves
