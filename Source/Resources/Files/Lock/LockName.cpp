#include "Resources/Files/Lock/LockName.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <system_error>
#include <utility>

namespace
{
// Makes the file Path, which must not exist yet, with Text: the file, or
// why not (with nothing left) when it could not be made whole. The failure
// point hears of both steps first, so that nothing comes between the file's
// making and its text.
std::expected<FLockFile, ELockFileError> WriteLockText(const std::filesystem::path& Path, std::string_view Text,
                                                       const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Path) || StepFails(Faults, EWriteStep::WriteFile, Path))
    {
        return std::unexpected(ELockFileError::Refused);
    }
    auto File = FLockFile::Create(Path);
    if (File && !File->WriteText(Text))
    {
        // Gone meanwhile: another writer swept it.
        if (!EntryExists(Path))
        {
            return std::unexpected(ELockFileError::Missing);
        }
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
        return std::unexpected(ELockFileError::Refused);
    }
    return File;
}

// Whether another open of the name finds the lock of the file held. On some
// file systems (gocryptfs) the name may lead to another node of the file
// than the one whose lock was taken, and a lock noted there but found free
// would tell others that its holder has ended.
bool IsLockSeenThrough(const std::filesystem::path& Path)
{
    const auto Second = FLockFile::Open(Path);
    return Second && Second->TestLock() == ELockAnswer::Held;
}
} // namespace

FNameTaker::FNameTaker(const std::filesystem::path& Folder, std::string_view Base, const FWriteFaults& InFaults)
    : LockFolder(Folder), Name(Folder / Base), Faults(InFaults)
{
    DrawOwner();
}

FNameTaker::~FNameTaker()
{
    DropDraft();
}

std::filesystem::path FNameTaker::Private() const
{
    return LockFolder / TemporaryNameOf(LockGoneBase, TakerOwner);
}

std::expected<FFoundLock, ENotHeld> FNameTaker::PutName()
{
    const auto FolderNow = DraftDate();
    if (!FolderNow)
    {
        if (FolderNow.error() == EUndated::Swept)
        {
            return FFoundLock{};
        }
        return std::unexpected(ENotHeld::Refused);
    }
    switch (LinkToNewName(DraftPath, Name, Faults))
    {
    case ELinkAnswer::NoSource:
        ForgetSweptDraft();
        return FFoundLock{};
    case ELinkAnswer::Refused:
        return MakeAtTheName(*FolderNow);
    case ELinkAnswer::Linked:
    case ELinkAnswer::Taken:
        return JudgeLockFile(Name, *FolderNow, Faults, TakerOwner);
    }
    return std::unexpected(ENotHeld::Refused);
}

FLockFile FNameTaker::Hold(FLockFile File)
{
    const ELockAnswer Lock = StepFails(Faults, EWriteStep::Lock, Name) ? ELockAnswer::Unsupported : File.TryLock();
    DropDraft();
    // Held: another open file holds this file's lock already (where a mount
    // gives a name's node to the next file that has the name, a game that
    // held the former file there). Others then find the lock held while this
    // writer works, and it notes nothing.
    if (Lock == ELockAnswer::Taken && IsLockSeenThrough(Name) && !StepFails(Faults, EWriteStep::WriteFile, Name))
    {
        File.WriteText(HoldLine(File.Identity()));
    }
    return File;
}

void FNameTaker::DrawOwner()
{
    TakerOwner = DrawOwnerName();
    DraftPath = LockFolder / TemporaryNameOf(Name.filename().string(), TakerOwner);
}

// The folder's clock: the date of this writer's draft, written first where
// there is none.
std::expected<std::chrono::system_clock::time_point, FNameTaker::EUndated> FNameTaker::DraftDate()
{
    if (!Draft)
    {
        auto Written = WriteLockText(DraftPath, TakerText(TakerOwner), Faults);
        if (!Written)
        {
            return std::unexpected(Written.error() == ELockFileError::Missing ? SweptDraft() : EUndated::Refused);
        }
        Draft = std::move(*Written);
    }
    if (const auto Date = Draft->LastWritten())
    {
        return *Date;
    }
    // Through some mounts the date of an open file is looked up by its name.
    return std::unexpected(EntryExists(DraftPath) ? EUndated::Refused : SweptDraft());
}

// The holder that this writer waits for swept the draft with what ended
// takers left, at any step from its making to its link. The next look
// writes a draft of a new owner: the mount may still show the old name for
// a while.
void FNameTaker::ForgetSweptDraft()
{
    Draft.reset();
    DrawOwner();
}

FNameTaker::EUndated FNameTaker::SweptDraft()
{
    ForgetSweptDraft();
    return EUndated::Swept;
}

// Where the folder gives no second names: the lock file made at the name
// itself, or what has the name, judged.
std::expected<FFoundLock, ENotHeld> FNameTaker::MakeAtTheName(std::chrono::system_clock::time_point FolderNow)
{
    auto Made = WriteLockText(Name, TakerText(TakerOwner), Faults);
    if (Made)
    {
        return FFoundLock{ELockHolder::Own, std::move(*Made), TakerOwner};
    }
    if (Made.error() == ELockFileError::Missing)
    {
        return FFoundLock{};
    }
    if (Made.error() != ELockFileError::Exists)
    {
        return std::unexpected(ENotHeld::Refused);
    }
    return JudgeLockFile(Name, FolderNow, Faults, TakerOwner);
}

// The draft is only ever a second name of the lock file or a look at the
// folder's clock.
void FNameTaker::DropDraft()
{
    if (Draft)
    {
        Draft.reset();
        RemoveEntry(DraftPath, Faults);
    }
}

void GiveUpName(const std::filesystem::path& Path, FLockFile File, std::string_view Owner,
                const std::filesystem::path& Private, const FWriteFaults& Faults)
{
    RemoveLockName(Path, std::move(File), Owner, Private, Faults,
                   [](const FLockFile& Staying)
                   {
                       if (const auto Written = Staying.LastWritten())
                       {
                           Staying.SetLastWritten(*Written - StaleLockAge - std::chrono::minutes(1));
                       }
                   });
}
