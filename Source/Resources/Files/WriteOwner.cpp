#include "Resources/Files/WriteOwner.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <system_error>
#include <utility>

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

bool IsLockBase(std::string_view Base)
{
    return Base == OwnerLockBase || Base == OwnerDraftBase;
}

// Whether anything but the lock file of the owner is in the folder.
bool HasEntriesOf(const std::filesystem::path& Folder, std::string_view Owner)
{
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (Parsed && Parsed->Owner == Owner && !IsLockBase(Parsed->Base))
        {
            return true;
        }
    }
    // A folder that cannot be listed may still hold some.
    return static_cast<bool>(Error);
}
} // namespace

FWriteOwner::FWriteOwner(std::optional<FHeldFile> InHeld, std::string InName, std::filesystem::path InFolder,
                         FWriteFaults InFaults)
    : Held(std::move(InHeld)), OwnerName(std::move(InName)), OwnerFolder(std::move(InFolder)),
      Faults(std::move(InFaults))
{
}

std::optional<FWriteOwner> FWriteOwner::Start(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    for (int Draw = 0; Draw < OwnerDraws; ++Draw)
    {
        std::string Name = DrawOwnerName();
        auto Held = FHeldFile::Make(LockPathOf(Folder, Name), Folder / TemporaryNameOf(OwnerDraftBase, Name), Faults);
        if (Held)
        {
            FWriteOwner Started(std::move(Held), std::move(Name), Folder, Faults);
            Started.bStarted = true;
            return Started;
        }
    }
    return std::nullopt;
}

std::optional<FWriteOwner> FWriteOwner::Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                              const FWriteFaults& Faults, EUnlocked Unlocked)
{
    std::filesystem::path LockPath = LockPathOf(Folder, Owner);
    FHeldFile::FCheck Check = FHeldFile::Check(LockPath, Unlocked, Faults);
    // A writer makes its lock file before anything else and removes it last:
    // work without one belongs to nobody, but for the draft of a lock file
    // about to take its name.
    if (Check.Holder == FHeldFile::EHolder::None)
    {
        LockPath = Folder / TemporaryNameOf(OwnerDraftBase, Owner);
        Check = FHeldFile::Check(LockPath, Unlocked, Faults);
    }
    switch (Check.Holder)
    {
    case FHeldFile::EHolder::AtWork:
        return std::nullopt;
    case FHeldFile::EHolder::Gone:
    case FHeldFile::EHolder::None:
        return FWriteOwner(std::move(Check.File), std::string(Owner), Folder, Faults);
    case FHeldFile::EHolder::Closed:
        break;
    }
    if (!FHeldFile::HasOutlivedWork(LockPath))
    {
        return std::nullopt;
    }
    FWriteOwner Claimed(std::nullopt, std::string(Owner), Folder, Faults);
    Claimed.ClosedFile = LockPath;
    return Claimed;
}

FWriteOwner::FWriteOwner(FWriteOwner&& Other) noexcept
    : Held(std::move(Other.Held)), OwnerName(std::move(Other.OwnerName)), OwnerFolder(std::move(Other.OwnerFolder)),
      Faults(std::move(Other.Faults)), ClosedFile(std::move(Other.ClosedFile)), bStarted(Other.bStarted),
      bActive(std::exchange(Other.bActive, false))
{
}

FWriteOwner& FWriteOwner::operator=(FWriteOwner&& Other) noexcept
{
    if (this != &Other)
    {
        Finish();
        Held = std::move(Other.Held);
        OwnerName = std::move(Other.OwnerName);
        OwnerFolder = std::move(Other.OwnerFolder);
        Faults = std::move(Other.Faults);
        ClosedFile = std::move(Other.ClosedFile);
        bStarted = Other.bStarted;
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
    // Only a writer says that its own work is abandoned: a claim may have
    // judged a draft that its writer has since made its lock file.
    if ((HasEntriesLeft() || !RemoveLockFile()) && Held && bStarted)
    {
        Held->Abandon();
    }
    Held.reset();
}

bool FWriteOwner::RemoveLockFile() const
{
    if (Held)
    {
        return Held->Remove(Faults);
    }
    return ClosedFile.empty() || RemoveEntry(ClosedFile, Faults);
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
