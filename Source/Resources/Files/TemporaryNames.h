#pragma once

// Names of the files and folders that a writer makes on its way to the real
// name: "<base>.tmp-<owner>", the owner being "<process>-<random>", drawn
// once for each writer. The process number is there for people who look at
// a folder; who is still at work is told by the folder's lock (Lock/FolderLock.h),
// never by the number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A fresh owner for this process: "<process>-<random>".
std::string DrawOwnerName();

// "<Base>.tmp-<Owner>".
std::string TemporaryNameOf(std::string_view Base, std::string_view Owner);

// The base of a temporary name and its owner; nothing for any other name.
struct FTemporaryName
{
    std::string_view Base;
    std::string_view Owner;
};
std::optional<FTemporaryName> ParseTemporaryName(std::string_view Name);
