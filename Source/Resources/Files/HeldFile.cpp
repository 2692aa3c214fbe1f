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

// What the stamp on the text's second line says of its process.
EStampedProcess StampedProcessOf(std::string_view Text)
{
    const size_t Start = Text.find('\n');
    const size_t End = Start == std::string_view::npos ? Start : Text.find('\n', Start + 1);
    return End == std::string_view::npos ? EStampedProcess::Unknown
                                         : StampedProcessState(Text.substr(Start + 1, End - Start - 1));
}

bool IsOutlived(const FLockFile& File)
{
    const auto Written = File.LastWritten();
    return Written && *Written + UnlockedWorkLifetime < std::chrono::system_clock::now();
}

// The draft of a held file with its text complete, locked where the folder
// takes locks; nothing, with the draft gone, when it cannot be made. The
// failure point hears of every step first, so that no step lies between the
// draft's making and its text.
std::optional<FLockFile> WriteDraft(const std::filesystem::path& Draft, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Draft))
    {
        return std::nullopt;
    }
    const bool bMayLock = !StepFails(Faults, EWriteStep::Lock, Draft);
    if (StepFails(Faults, EWriteStep::WriteFile, Draft))
    {
        return std::nullopt;
    }
    // Unflushed, the text need not reach the disk: after a crash the boot
    // has changed, and so has every stamp's meaning. It is ready before the
    // draft is made, so that the draft stays without it for an instant only.
    const std::string Stamp = CurrentProcessStamp() + "\n";
    auto File = FLockFile::Create(Draft);
    if (!File)
    {
        return std::nullopt;
    }
    const ELockAnswer Lock = bMayLock ? File->TryLock() : ELockAnswer::Unsupported;
    const std::string_view Mark = Lock == ELockAnswer::Taken ? LockedMark : UnlockedMark;
    if (Lock == ELockAnswer::Held || !File->WriteText(std::string(Mark) + Stamp))
    {
        RemoveNameOfFile(Draft, File->Identity());
        return std::nullopt;
    }
    return std::move(*File);
}
} // namespace

FHeldFile::FHeldFile(std::filesystem::path InPath, FLockFile InFile) : Path(std::move(InPath)), File(std::move(InFile))
{
}

std::optional<FHeldFile> FHeldFile::Make(const std::filesystem::path& Path, const std::filesystem::path& Draft,
                                         const FWriteFaults& Faults)
{
    auto File = WriteDraft(Draft, Faults);
    if (!File)
    {
        return std::nullopt;
    }
    // A rename keeps the lock also where each name has a lock of its own.
    if (!RenameToOwnName(Draft, Path, Faults))
    {
        RemoveNameOfFile(Draft, File->Identity());
        return std::nullopt;
    }
    return FHeldFile(Path, std::move(*File));
}

FHeldFile::FCheck FHeldFile::Check(const std::filesystem::path& Path, EUnlocked Unlocked, const FWriteFaults& Faults)
{
    auto File = FLockFile::Open(Path);
    if (!File)
    {
        return {File.error() == ELockFileError::Missing ? EHolder::None : EHolder::Closed, std::nullopt};
    }
    const std::string Text = File->ReadText(LongestText);
    // Asked of /proc only where the lock does not tell.
    const auto Process = [&] { return StampedProcessOf(Text); };
    if (!Text.starts_with(UnlockedMark))
    {
        switch (TryLock(*File, Path, Faults))
        {
        case ELockAnswer::Held:
            return {EHolder::AtWork, std::nullopt};
        case ELockAnswer::Taken:
            // A process that still runs may have lost its lock to a second
            // name (a FUSE file system that goes by paths gives each name a
            // lock of its own): judged as one without.
            if (Process() != EStampedProcess::Running)
            {
                return {EHolder::Gone, FHeldFile(Path, std::move(*File))};
            }
            break;
        case ELockAnswer::Unsupported:
            // A holder that had a lock before the folder refused them may
            // still be at work: judged as one without.
            break;
        }
    }
    // Without a text, a file is a draft that its writer did not get to
    // write: nothing stands on it, and its writer tries another name.
    const bool bGone =
        Unlocked == EUnlocked::Always || Text.empty() || Process() == EStampedProcess::Ended || IsOutlived(*File);
    return bGone ? FCheck{EHolder::Gone, FHeldFile(Path, std::move(*File))} : FCheck{EHolder::AtWork, {}};
}

bool FHeldFile::HasOutlivedWork(const std::filesystem::path& Path)
{
    std::error_code Error;
    const auto Written = std::filesystem::last_write_time(Path, Error);
    return !Error && Written + UnlockedWorkLifetime < std::filesystem::file_time_type::clock::now();
}

bool FHeldFile::Remove(const FWriteFaults& Faults) const
{
    return !StepFails(Faults, EWriteStep::Remove, Path) && RemoveNameOfFile(Path, File.Identity());
}

bool FHeldFile::IsNamed() const
{
    return NamesFile(Path, File.Identity());
}

ESecondName FHeldFile::GiveSecondName(const std::filesystem::path& Name, const FWriteFaults& Faults) const
{
    if (StepFails(Faults, EWriteStep::LinkFile, Name))
    {
        return ESecondName::Refused;
    }
    std::error_code Error;
    std::filesystem::create_hard_link(Path, Name, Error);
    if (!Error)
    {
        return ESecondName::Given;
    }
    return Error == std::errc::file_exists ? ESecondName::Taken : ESecondName::Refused;
}

bool FHeldFile::RemoveSecondName(const std::filesystem::path& Name, const FWriteFaults& Faults) const
{
    return !StepFails(Faults, EWriteStep::Remove, Name) && RemoveNameOfFile(Name, File.Identity());
}

void FHeldFile::Abandon() const
{
    File.SetLastWritten(std::chrono::system_clock::now() - UnlockedWorkLifetime - std::chrono::minutes(1));
}
