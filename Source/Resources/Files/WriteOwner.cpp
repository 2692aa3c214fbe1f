#include "Resources/Files/WriteOwner.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <system_error>

namespace
{
constexpr std::string_view Gone = ".gone";

// A clash with another owner's name is a new draw, so a few are plenty;
// anything else that refuses the file refuses every name.
constexpr int OwnerDraws = 4;

std::filesystem::path LockPathOf(const std::filesystem::path& Folder, std::string_view Owner)
{
    return Folder / TemporaryNameOf(OwnerLockBase, Owner);
}
} // namespace

FWriteOwner::FWriteOwner(FFileLock InLock, std::string InName, std::filesystem::path InFolder, FWriteFaults InFaults)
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
        // A sweep that took the lock of the new file first is about to remove
        // it: that name is lost, the next one is not.
        if (auto Lock = FFileLock::TryTake(LockPath, FFileLock::EOpen::CreateNew))
        {
            return FWriteOwner(std::move(*Lock), std::move(Name), Folder, Faults);
        }
    }
    return std::nullopt;
}

std::optional<FWriteOwner> FWriteOwner::Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                              const FWriteFaults& Faults)
{
    const std::filesystem::path LockPath = LockPathOf(Folder, Owner);
    if (!EntryExists(LockPath) && StepFails(Faults, EWriteStep::CreateFile, LockPath))
    {
        return std::nullopt;
    }
    auto Lock = FFileLock::TryTake(LockPath, FFileLock::EOpen::CreateOrOpen);
    if (!Lock)
    {
        return std::nullopt;
    }
    return FWriteOwner(std::move(*Lock), std::string(Owner), Folder, Faults);
}

FWriteOwner::~FWriteOwner()
{
    if (Lock.IsHeld() && !HasEntriesLeft() && !StepFails(Faults, EWriteStep::Remove, Lock.Path()))
    {
        Lock.RemoveFile();
    }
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
    std::error_code Error;
    for (std::filesystem::directory_iterator It(OwnerFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (Parsed && Parsed->Owner == OwnerName && Parsed->Base != OwnerLockBase)
        {
            return true;
        }
    }
    // A folder that cannot be listed may still hold some.
    return static_cast<bool>(Error);
}
