#include "Resources/Files/WriteOwner.h"

#include "Platform/Files/NativeFile.h"
#include "Platform/Process/ProcessStamp.h"
#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace
{
constexpr std::string_view Gone = ".gone";

// A clash with another owner's name is a new draw, so a few are plenty;
// anything else that refuses the file refuses every name.
constexpr int OwnerDraws = 4;

// The first line of the lock file of a writer that works without a lock; the
// second names its process (ProcessStamp.h). A locked one stays empty.
constexpr std::string_view UnlockedMark = "no lock: the folder refused it\n";
constexpr size_t LongestUnlockedFile = 512;

std::filesystem::path LockPathOf(const std::filesystem::path& Folder, std::string_view Owner)
{
    return Folder / TemporaryNameOf(OwnerLockBase, Owner);
}

// Makes the lock file of a writer without a lock. It need not reach the
// disk: after a crash an empty one is as abandoned as a marked one. A sweep
// removes a lock file that is still empty and guards nothing; the writer
// then finds its file gone (or another one there) and draws a new name.
bool MakeUnlockedFile(const std::filesystem::path& Path)
{
    std::optional<FNativeFile> File = FNativeFile::CreateForWrite(Path, EFileCreateMode::Exclusive);
    if (!File)
    {
        return false;
    }
    const std::string Text = std::string(UnlockedMark) + CurrentProcessStamp() + "\n";
    const bool bWritten = File->WriteAll({reinterpret_cast<const uint8_t*>(Text.data()), Text.size()});
    std::error_code Error;
    if (File->Close() && bWritten && std::filesystem::file_size(Path, Error) == Text.size() && !Error)
    {
        return true;
    }
    std::filesystem::remove(Path, Error);
    return false;
}

void DateBack(const std::filesystem::path& LockPath)
{
    std::error_code Ignored;
    const auto Now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(LockPath, Now - UnlockedWorkLifetime - std::chrono::minutes(1), Ignored);
}

// Whether the writer of an unlocked lock file has certainly ended: its
// process is gone from this machine.
bool HasUnlockedWriterEnded(const std::filesystem::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::string Text(LongestUnlockedFile, '\0');
    File.read(Text.data(), static_cast<std::streamsize>(Text.size()));
    Text.resize(static_cast<size_t>(File.gcount()));
    if (!Text.starts_with(UnlockedMark))
    {
        return false;
    }
    const std::string_view Stamp = std::string_view(Text).substr(UnlockedMark.size());
    const size_t End = Stamp.find('\n');
    return End != std::string_view::npos && StampedProcessState(Stamp.substr(0, End)) == EStampedProcess::Ended;
}

// Whether anything but the lock file of the owner is in the folder.
bool HasEntriesOf(const std::filesystem::path& Folder, std::string_view Owner)
{
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (Parsed && Parsed->Owner == Owner && Parsed->Base != OwnerLockBase)
        {
            return true;
        }
    }
    // A folder that cannot be listed may still hold some.
    return static_cast<bool>(Error);
}

bool IsOwnerProcessGone(std::string_view Owner)
{
    const auto Process = ProcessOfOwner(Owner);
    return Process && IsProcessNumberFree(*Process);
}

// What a lock file shows without being opened.
struct FLockFileState
{
    bool bExists = false;
    bool bUnlocked = false;
    bool bOutlived = false;
};

FLockFileState LockFileStateOf(const std::filesystem::path& Path)
{
    std::error_code Error;
    const auto Status = std::filesystem::symlink_status(Path, Error);
    FLockFileState State;
    State.bExists = std::filesystem::exists(Status);
    if (!std::filesystem::is_regular_file(Status))
    {
        return State;
    }
    const uintmax_t Size = std::filesystem::file_size(Path, Error);
    State.bUnlocked = !Error && Size > 0;
    const auto Written = std::filesystem::last_write_time(Path, Error);
    State.bOutlived = !Error && Written + UnlockedWorkLifetime < std::filesystem::file_time_type::clock::now();
    return State;
}
} // namespace

FWriteOwner::FWriteOwner(std::optional<FFileLock> InLock, std::string InName, std::filesystem::path InFolder,
                         FWriteFaults InFaults)
    : Lock(std::move(InLock)), OwnerName(std::move(InName)), OwnerFolder(std::move(InFolder)),
      Faults(std::move(InFaults))
{
}

std::optional<FWriteOwner> FWriteOwner::Start(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    for (int Draw = 0; Draw < OwnerDraws; ++Draw)
    {
        std::string Name = DrawOwnerName();
        const std::filesystem::path LockPath = LockPathOf(Folder, Name);
        if (StepFails(Faults, EWriteStep::CreateFile, LockPath))
        {
            return std::nullopt;
        }
        auto Lock = TakeFileLock(LockPath, FFileLock::EOpen::CreateNew, Faults);
        if (Lock)
        {
            return FWriteOwner(std::move(*Lock), std::move(Name), Folder, Faults);
        }
        if (Lock.error() == ELockRefusal::Unsupported && MakeUnlockedFile(LockPath))
        {
            return FWriteOwner(std::nullopt, std::move(Name), Folder, Faults);
        }
        // Otherwise a sweep that took the lock of the new file first is about
        // to remove it: that name is lost, the next one is not.
    }
    return std::nullopt;
}

std::optional<FWriteOwner> FWriteOwner::Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                              const FWriteFaults& Faults, EUnlocked Unlocked)
{
    const std::filesystem::path LockPath = LockPathOf(Folder, Owner);
    FLockFileState State = LockFileStateOf(LockPath);
    State.bOutlived = State.bOutlived || Unlocked == EUnlocked::Always;
    const auto WithoutLock = [&] { return FWriteOwner(std::nullopt, std::string(Owner), Folder, Faults); };
    // Read only when marked: a locked one is never opened here, as closing
    // it could drop a lock that belongs to this process.
    if (State.bUnlocked)
    {
        const bool bAbandoned = State.bOutlived || HasUnlockedWriterEnded(LockPath);
        return bAbandoned ? std::optional(WithoutLock()) : std::nullopt;
    }
    if (!State.bExists && StepFails(Faults, EWriteStep::CreateFile, LockPath))
    {
        return std::nullopt;
    }
    auto Lock = TakeFileLock(LockPath, FFileLock::EOpen::CreateOrOpen, Faults);
    if (Lock)
    {
        return FWriteOwner(std::move(*Lock), std::string(Owner), Folder, Faults);
    }
    if (Lock.error() != ELockRefusal::Unsupported)
    {
        return std::nullopt;
    }
    // Where locks are refused, a writer makes its lock file first and
    // removes it last: work without one belongs to nobody. One left empty
    // (by a writer killed before it marked it, or one that had a lock before
    // the folder refused them) waits out its time; alone, it may also be
    // the file of a writer that is about to mark it, so it goes at once only
    // where its owner's number is free here.
    if (!State.bExists || State.bOutlived || (!HasEntriesOf(Folder, Owner) && IsOwnerProcessGone(Owner)))
    {
        return WithoutLock();
    }
    return std::nullopt;
}

FWriteOwner::FWriteOwner(FWriteOwner&& Other) noexcept
    : Lock(std::move(Other.Lock)), OwnerName(std::move(Other.OwnerName)), OwnerFolder(std::move(Other.OwnerFolder)),
      Faults(std::move(Other.Faults)), bActive(std::exchange(Other.bActive, false))
{
}

FWriteOwner& FWriteOwner::operator=(FWriteOwner&& Other) noexcept
{
    if (this != &Other)
    {
        Finish();
        Lock = std::move(Other.Lock);
        OwnerName = std::move(Other.OwnerName);
        OwnerFolder = std::move(Other.OwnerFolder);
        Faults = std::move(Other.Faults);
        bActive = std::exchange(Other.bActive, false);
    }
    return *this;
}

FWriteOwner::~FWriteOwner()
{
    Finish();
}

void FWriteOwner::Finish()
{
    if (!std::exchange(bActive, false))
    {
        return;
    }
    const std::filesystem::path LockPath = LockPathOf(OwnerFolder, OwnerName);
    if (HasEntriesLeft() || StepFails(Faults, EWriteStep::Remove, LockPath))
    {
        // What stays is abandoned from now on: a lock says so by its end,
        // a lock file without one by its age.
        if (!Lock)
        {
            DateBack(LockPath);
        }
        Lock.reset();
        return;
    }
    if (Lock)
    {
        Lock->RemoveFile();
        Lock.reset();
        return;
    }
    std::error_code Ignored;
    std::filesystem::remove(LockPath, Ignored);
}

std::filesystem::path FWriteOwner::PathOf(std::string_view Base) const
{
    return OwnerFolder / TemporaryNameOf(Base, OwnerName);
}

bool FWriteOwner::Discard(const std::filesystem::path& Entry) const
{
    std::error_code Error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(Entry, Error)))
    {
        return RemoveEntry(Entry, Faults);
    }
    const std::string Name = Entry.filename().string();
    const auto Parsed = ParseTemporaryName(Name);
    const std::string Base = Parsed ? std::string(Parsed->Base) : "." + Name;
    const std::filesystem::path Away = PathOf(Base.ends_with(Gone) ? Base : Base + std::string(Gone));
    if (Entry != Away)
    {
        if (!RenameToNewName(Entry, Away, Faults))
        {
            return false;
        }
        SyncFolder(OwnerFolder, Faults);
    }
    return RemoveEntry(Away, Faults);
}

bool FWriteOwner::HasEntriesLeft() const
{
    return HasEntriesOf(OwnerFolder, OwnerName);
}
