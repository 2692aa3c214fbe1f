#pragma once

// Scope guards for the process-wide values the profile reads: environment
// variables and the recorded game folder.

#include "Services/GameFolder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Fixture
{
// Sets or clears one environment variable and restores it on destruction.
class FScopedEnvironment
{
public:
    FScopedEnvironment(const char* InName, const char* Value) : Name(InName)
    {
        if (const char* Old = std::getenv(Name))
        {
            Saved = std::string(Old);
        }
        Set(Value);
    }
    ~FScopedEnvironment() { Set(Saved ? Saved->c_str() : nullptr); }
    FScopedEnvironment(const FScopedEnvironment&) = delete;
    FScopedEnvironment& operator=(const FScopedEnvironment&) = delete;

private:
    void Set(const char* Value)
    {
        if (Value != nullptr)
        {
            ::setenv(Name, Value, 1);
        }
        else
        {
            ::unsetenv(Name);
        }
    }

    const char* Name;
    std::optional<std::string> Saved;
};

// The user name the game sees: USERNAME, with USER cleared so it cannot
// stand in.
struct FScopedUserName
{
    explicit FScopedUserName(const char* Value) : UserName("USERNAME", Value), User("USER", nullptr) {}
    FScopedEnvironment UserName;
    FScopedEnvironment User;
};

class FScopedGameFolder
{
public:
    explicit FScopedGameFolder(std::filesystem::path Folder) : Saved(GameFolder) { GameFolder = std::move(Folder); }
    ~FScopedGameFolder() { GameFolder = Saved; }
    FScopedGameFolder(const FScopedGameFolder&) = delete;
    FScopedGameFolder& operator=(const FScopedGameFolder&) = delete;

private:
    std::filesystem::path Saved;
};
} // namespace Fixture
