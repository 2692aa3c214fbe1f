#pragma once

// The system calls under FFileLock, one set per system: opening a lock file,
// telling which file a handle is, and locking it without waiting.

#include "Platform/Files/FileLock.h"

#include <cstdint>
#include <filesystem>
#include <optional>

using FLockHandle = FFileLock::FHandle;

enum class ELockAnswer : uint8_t
{
    Taken,
    Held,
    Unsupported,
};

FLockHandle NoLockHandle();

// Opens the file for writing, never through a link; bCreated tells whether
// this call made it. NoLockHandle when it cannot.
FLockHandle OpenLockFile(const std::filesystem::path& Path, FFileLock::EOpen Open, bool& bCreated);

std::optional<FFileIdentity> IdentityOf(FLockHandle Handle);

// Whether the name still leads to the file the handle is open on.
bool NamesFile(FLockHandle Handle, const std::filesystem::path& Path);

ELockAnswer LockWithoutWaiting(FLockHandle Handle, ELockKind Kind);

void CloseLockHandle(FLockHandle Handle);
