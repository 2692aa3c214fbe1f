#pragma once

// The writers' names in the names and messages of tests parameterised on
// them: "DefaultSession" in a test's name, "default-session" in its
// messages.

#include "Profile/CrashSaves/SaveVersions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace CrashSaves
{
inline void PrintTo(ESaveWriter Writer, std::ostream* Stream)
{
    *Stream << SaveWriterName(Writer);
}

struct FWriterTestName
{
    std::string operator()(const testing::TestParamInfo<ESaveWriter>& Info) const
    {
        std::string Name;
        bool bCapital = true;
        for (const char C : SaveWriterName(Info.param))
        {
            if (C == '-')
            {
                bCapital = true;
                continue;
            }
            Name += bCapital ? static_cast<char>(C - 'a' + 'A') : C;
            bCapital = false;
        }
        return Name;
    }
};
} // namespace CrashSaves
