#include "Resources/Files/HeldFile.h"

#include "Platform/Process/ProcessStamp.h"
#include "Resources/Files/WriteSteps.h"

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace
{
// The first line of the text: whether the holder has a lock. The second
// names its process. Lock files of earlier versions are empty when locked.
constexpr std::string_view LockedMark = "locked\n";
constexpr std::string_view UnlockedMark = "no lock: the folder refused it\n";
constexpr size_t LongestText = 512;

ELockAnswer TryLock(FLockFile& File, const std::filesystem::path& Path, const FWriteFaults& Faults)
{
    return StepFails(Faults, EWriteStep::Lock, Path) ? ELockAnswer::Unsupported : File.TryLock();
}

// Whether the stamp on the text's second line names a process that has
// certainly ended.
bool HasStampedProcessEnded(std::string_view Text)
{
    const size_t Start = Text.find('\n');
    const size_t End = Start == std::string_view::npos ? Start : Text.find('\n', Start + 1);
    return End != std::string_view::npos &&
           StampedProcessState(Text.substr(Start + 1, End - Start - 1)) == EStampedProcess::Ended;
}

// Writes the draft of a held file, its text complete: whether the folder
// takes locks (asked of the draft, whose lock goes with its handle), or
// nothing, with the draft gone, when it cannot be made.
std::optional<bool> WriteDraft(const std::filesystem::path& Draft, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Draft))
    {
        return std::nullopt;
    }
    auto File = FLockFile::Create(Draft);
    if (!File)
    {
        return std::nullopt;
    }
    const ELockAnswer Probe = TryLock(*File, Draft, Faults);
    const bool bLocking = Probe == ELockAnswer::Taken;
    // Unflushed, the text need not reach the disk: after a crash the boot
    // has changed, and so has every stamp's meaning.
    const std::string Text = std::string(bLocking ? LockedMark : UnlockedMark) + CurrentProcessStamp() + "\n";
    if (Probe == ELockAnswer::Held || StepFails(Faults, EWriteStep::WriteFile, Draft) || !File->WriteText(Text))
    {
        RemoveNameOfFile(Draft, File->Identity());
        return std::nullopt;
    }
    return bLocking;
}

bool IsOutlived(std::chrono::system_clock::time_point Written)
{
    return Written + UnlockedWorkLifetime < std::chrono::system_clock::now();
}
} // namespace

FHeldFile::FHeldFile(std::filesystem::path InPath, FLockFile InFile, bool bInLocked)
    : Path(std::move(InPath)), File(std::move(InFile)), bLocked(bInLocked)
{
}

std::optional<FHeldFile> FHeldFile::Make(const std::filesystem::path& Path, const std::filesystem::path& Draft,
                                         const FWriteFaults& Faults)
{
    const std::optional<bool> bLocking = WriteDraft(Draft, Faults);
    if (!bLocking)
    {
        return std::nullopt;
    }
    if (!RenameToNewName(Draft, Path, Faults))
    {
        std::error_code Ignored;
        std::filesystem::remove(Draft, Ignored);
        return std::nullopt;
    }
    // Locked through its own name: where a file system tells files apart by
    // their names (FUSE file systems that go by paths), a lock taken through
    // the draft's name would not be seen through this one. A judge that
    // finds the file in between and takes the lock first removes it: the
    // caller then tries another name.
    auto File = FLockFile::Open(Path);
    if (!File)
    {
        return std::nullopt;
    }
    const ELockAnswer Lock = *bLocking ? TryLock(*File, Path, Faults) : ELockAnswer::Unsupported;
    if (Lock == ELockAnswer::Held || (Lock == ELockAnswer::Taken && !NamesFile(Path, File->Identity())))
    {
        return std::nullopt;
    }
    return FHeldFile(Path, std::move(*File), Lock == ELockAnswer::Taken);
}

FHeldFile::FCheck FHeldFile::Check(const std::filesystem::path& Path, EUnlocked Unlocked, const FWriteFaults& Faults)
{
    auto File = FLockFile::Open(Path);
    if (!File)
    {
        return {File.error() == ELockFileError::Missing ? EHolder::None : EHolder::Closed, std::nullopt};
    }
    const std::string Text = File->ReadText(LongestText);
    if (!Text.starts_with(UnlockedMark))
    {
        switch (TryLock(*File, Path, Faults))
        {
        case ELockAnswer::Taken:
            return {EHolder::Gone, FHeldFile(Path, std::move(*File), true)};
        case ELockAnswer::Held:
            return {EHolder::AtWork, std::nullopt};
        case ELockAnswer::Unsupported:
            // A holder that had a lock before the folder refused them may
            // still be at work: judged as one without.
            break;
        }
    }
    const auto Written = File->LastWritten();
    const bool bGone =
        Unlocked == EUnlocked::Always || HasStampedProcessEnded(Text) || (Written && IsOutlived(*Written));
    return bGone ? FCheck{EHolder::Gone, FHeldFile(Path, std::move(*File), false)} : FCheck{EHolder::AtWork, {}};
}

bool FHeldFile::HasOutlivedWork(const std::filesystem::path& Path)
{
    std::error_code Error;
    const auto Written = std::filesystem::last_write_time(Path, Error);
    return !Error && Written + UnlockedWorkLifetime < std::filesystem::file_time_type::clock::now();
}

bool FHeldFile::Remove(const FWriteFaults& Faults) const
{
    return !StepFails(Faults, EWriteStep::Remove, Path) && RemoveNameOfFile(Path, Identity());
}

void FHeldFile::Abandon() const
{
    if (!bLocked)
    {
        File.SetLastWritten(std::chrono::system_clock::now() - UnlockedWorkLifetime - std::chrono::minutes(1));
    }
}
