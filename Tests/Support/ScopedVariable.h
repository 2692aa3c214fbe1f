#pragma once

// Sets or removes an environment variable and puts the old value back when it
// leaves scope.

#include <cstdlib>
#include <optional>
#include <string>

class FScopedVariable
{
public:
    // A null value removes the variable.
    FScopedVariable(const char* Name, const char* Value) : Name(Name)
    {
        if (const char* Old = std::getenv(Name))
        {
            Saved = Old;
        }
        Set(Value);
    }

    ~FScopedVariable() { Set(Saved ? Saved->c_str() : nullptr); }

    FScopedVariable(const FScopedVariable&) = delete;
    FScopedVariable& operator=(const FScopedVariable&) = delete;

private:
    void Set(const char* Value)
    {
        if (Value)
        {
            setenv(Name.c_str(), Value, 1);
        }
        else
        {
            unsetenv(Name.c_str());
        }
    }

    std::string Name;
    std::optional<std::string> Saved;
};
