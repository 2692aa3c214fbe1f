#pragma once

// A text that names the running process beyond its number: the machine's
// boot, the pid and time namespaces, the number and the moment the process
// started. Another process of the same boot and pid namespace can tell from
// it whether that process has ended, which a number alone cannot: numbers
// are reused, and mean nothing in another namespace or on another machine.
// The moment is read off a clock that a time namespace shifts, so it is only
// compared within one.

#include <cstdint>
#include <string>
#include <string_view>

// Empty where the system gives no such stamp (and where /proc does not show
// this process's own namespace).
std::string CurrentProcessStamp();

// A word that names the running kernel's boot: another boot, or another
// machine, has another. Empty where the system gives none.
std::string CurrentBootId();

enum class EStampedProcess : uint8_t
{
    Running,
    // Certainly ended: same boot and pid namespace as the caller, and no
    // process of that number but one that has ended too (or, seen through
    // the same clocks, none of that number and start).
    Ended,
    // Elsewhere (another machine, boot or pid namespace), a process of that
    // number seen through other clocks, or not to be told.
    Unknown,
};

EStampedProcess StampedProcessState(std::string_view Stamp);
