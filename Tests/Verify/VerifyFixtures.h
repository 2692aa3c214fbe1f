#pragma once

// Game folders for the verification tests: the synthetic one, or a copy whose
// data archive a test damaged, and the standard output of a call.

#include "Resources/Archive/ResourceArchive.h"
#include "Support/TempFolder.h"

#include <functional>
#include <string>
#include <vector>

namespace VerifyTest
{
using FEntryDamage = std::function<void(std::vector<FArchiveFile>&)>;

// A copy of the synthetic game folder whose data archive went through the
// damage first (the slides and the intro stay as they are).
class FDamagedGame
{
public:
    explicit FDamagedGame(const FEntryDamage& Damage);

    const std::filesystem::path& Folder() const { return Temp.Path(); }
    const FResourceArchive& Archive() const { return Data; }

private:
    Fixture::FTempFolder Temp;
    FResourceArchive Data;
};

FResourceArchive OpenDemoArchive();

// The entry of that name; the test fails when there is none.
FArchiveFile& EntryNamed(std::vector<FArchiveFile>& Entries, std::string_view Name);

// Replaces the first occurrence of From in the entry's text.
void ReplaceInEntry(std::vector<FArchiveFile>& Entries, std::string_view Name, std::string_view From,
                    std::string_view To);

struct FCaptured
{
    int Status = 0;
    std::string Output;
};

// Runs the call with the standard output captured.
FCaptured CaptureOutput(const std::function<int()>& Call);
} // namespace VerifyTest
