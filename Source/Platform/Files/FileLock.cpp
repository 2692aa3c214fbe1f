#include "Platform/Files/FileLock.h"

#include "Platform/Files/LockCalls.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
// A file this process holds the lock of, with the other handles of it that
// takers opened meanwhile: where the lock belongs to the process, closing
// any of them would drop it, so they close with the holder's.
struct FHeldFile
{
    FFileIdentity Identity;
    std::vector<FLockHandle> Parked;
};

// The files locked by this process. It is as wide as the system's own lock
// table, which it completes: the system tells processes apart, this table
// the holders inside one.
struct FHeldFiles
{
    std::mutex Mutex;
    std::vector<FHeldFile> Files;

    FHeldFile* Find(const FFileIdentity& Identity)
    {
        const auto Found = std::ranges::find(Files, Identity, &FHeldFile::Identity);
        return Found == Files.end() ? nullptr : &*Found;
    }
};

FHeldFiles& HeldFiles()
{
    static FHeldFiles Held;
    return Held;
}

// A file this call made for a lock that the file system refuses would never
// be taken by anyone: it goes again.
void DropRefusedFile(FLockHandle Handle, const std::filesystem::path& Path, bool bCreated)
{
    if (bCreated && NamesFile(Handle, Path))
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
    }
    CloseLockHandle(Handle);
}
} // namespace

std::expected<FFileLock, ELockRefusal> FFileLock::TryTake(const std::filesystem::path& Path, EOpen Open, ELockKind Kind)
{
    bool bCreated = false;
    const FLockHandle Handle = OpenLockFile(Path, Open, bCreated);
    if (Handle == NoLockHandle())
    {
        return std::unexpected(ELockRefusal::NoFile);
    }
    const std::optional<FFileIdentity> Identity = IdentityOf(Handle);
    if (!Identity)
    {
        DropRefusedFile(Handle, Path, bCreated);
        return std::unexpected(ELockRefusal::NoFile);
    }
    FHeldFiles& Held = HeldFiles();
    const std::lock_guard Guard(Held.Mutex);
    if (FHeldFile* Holder = Held.Find(*Identity))
    {
        Holder->Parked.push_back(Handle);
        return std::unexpected(ELockRefusal::Held);
    }
    switch (LockWithoutWaiting(Handle, Kind))
    {
    case ELockAnswer::Taken:
        break;
    case ELockAnswer::Held:
        CloseLockHandle(Handle);
        return std::unexpected(ELockRefusal::Held);
    case ELockAnswer::Unsupported:
        DropRefusedFile(Handle, Path, bCreated);
        return std::unexpected(ELockRefusal::Unsupported);
    }
    // Whoever removes a lock file does so while holding its lock, so a name
    // that still leads here once the lock is ours cannot go from under it.
    if (!NamesFile(Handle, Path))
    {
        CloseLockHandle(Handle);
        return std::unexpected(ELockRefusal::Held);
    }
    Held.Files.push_back({*Identity, {}});
    return FFileLock(Handle, *Identity, Path);
}

FFileLock::FFileLock(FHandle InHandle, FFileIdentity InIdentity, std::filesystem::path InPath)
    : Handle(InHandle), Identity(InIdentity), LockPath(std::move(InPath))
{
}

FFileLock::FFileLock(FFileLock&& Other) noexcept
    : Handle(std::exchange(Other.Handle, NoLockHandle())), Identity(Other.Identity), LockPath(std::move(Other.LockPath))
{
}

FFileLock& FFileLock::operator=(FFileLock&& Other) noexcept
{
    if (this != &Other)
    {
        Release();
        Handle = std::exchange(Other.Handle, NoLockHandle());
        Identity = Other.Identity;
        LockPath = std::move(Other.LockPath);
    }
    return *this;
}

FFileLock::~FFileLock()
{
    Release();
}

bool FFileLock::IsHeld() const
{
    return Handle != NoLockHandle();
}

bool FFileLock::RemoveFile()
{
    if (Handle == NoLockHandle() || !NamesFile(Handle, LockPath))
    {
        return false;
    }
    std::error_code Error;
    return std::filesystem::remove(LockPath, Error) && !Error;
}

void FFileLock::Release()
{
    if (Handle == NoLockHandle())
    {
        return;
    }
    // Closed under the table's lock: another taker of this process must not
    // lock the file before every handle that could drop that lock is closed.
    FHeldFiles& Held = HeldFiles();
    const std::lock_guard Guard(Held.Mutex);
    if (FHeldFile* File = Held.Find(Identity))
    {
        std::ranges::for_each(File->Parked, CloseLockHandle);
        std::erase_if(Held.Files, [&](const FHeldFile& Entry) { return Entry.Identity == Identity; });
    }
    CloseLockHandle(std::exchange(Handle, NoLockHandle()));
}
