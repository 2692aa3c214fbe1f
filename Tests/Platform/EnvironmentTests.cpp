/*
 * Tests how the platform layer reads the user's environment: the config folder chosen from
 * APPDATA, XDG_CONFIG_HOME and HOME, the user name from USERNAME or USER, and the running
 * program's own path. FEnvironmentOverride changes the variables for one scope and its destructor
 * restores them, so each case sees only the values it set.
 */
#include "Platform/ExecutablePath.h"
#include "Platform/UserEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace
{
// Sets or clears environment variables for one test and puts back what was
// there before.
class FEnvironmentOverride
{
public:
    FEnvironmentOverride(std::initializer_list<std::pair<const char*, std::optional<std::string>>> Values)
    {
        for (const auto& [Name, Value] : Values)
        {
            const char* Old = std::getenv(Name);
            // Records whether the variable existed at all, so the destructor can unset one that
            // was absent rather than leave it empty.
            Saved[Name] = Old ? std::optional<std::string>(Old) : std::nullopt;
            Apply(Name, Value);
        }
    }
    ~FEnvironmentOverride()
    {
        for (const auto& [Name, Value] : Saved)
        {
            Apply(Name.c_str(), Value);
        }
    }

private:
    // A value sets the variable, overwriting any present one; nullopt removes it.
    static void Apply(const char* Name, const std::optional<std::string>& Value)
    {
        if (Value)
        {
            ::setenv(Name, Value->c_str(), 1);
        }
        else
        {
            ::unsetenv(Name);
        }
    }
    std::map<std::string, std::optional<std::string>> Saved;
};
} // namespace

TEST(UserConfigFolder, PrefersAppDataThenXdgThenHome)
{
    struct FCase
    {
        std::optional<std::string> AppData, Xdg, Home;
        std::optional<std::string> Expected;
    };
    // An empty APPDATA is skipped like an unset one; with no usable APPDATA or XDG folder the
    // result is HOME plus /.config, and with none of the three there is no folder.
    const FCase Cases[] = {
        {"/data/app", "/xdg", "/home/p", "/data/app"},
        {std::nullopt, "/xdg", "/home/p", "/xdg"},
        {"", "/xdg", "/home/p", "/xdg"},
        // A relative XDG folder is invalid and ignored.
        {std::nullopt, "relative", "/home/p", "/home/p/.config"},
        {std::nullopt, std::nullopt, "/home/p", "/home/p/.config"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        FEnvironmentOverride Override{{"APPDATA", Case.AppData}, {"XDG_CONFIG_HOME", Case.Xdg}, {"HOME", Case.Home}};
        const auto Folder = UserConfigFolder();
        // Presence must match before the paths are compared.
        ASSERT_EQ(Folder.has_value(), Case.Expected.has_value());
        if (Folder)
        {
            EXPECT_EQ(Folder->string(), *Case.Expected);
        }
    }
}

TEST(SystemUserName, PrefersUserNameThenUser)
{
    {
        FEnvironmentOverride Override{{"USERNAME", "Jack"}, {"USER", "jack"}};
        EXPECT_EQ(SystemUserName(), "Jack");
    }
    {
        FEnvironmentOverride Override{{"USERNAME", std::nullopt}, {"USER", "jack"}};
        EXPECT_EQ(SystemUserName(), "jack");
    }
    {
        // An empty USERNAME falls through to USER; with both unset the result is an empty string,
        // not a missing value.
        FEnvironmentOverride Override{{"USERNAME", ""}, {"USER", "jack"}};
        EXPECT_EQ(SystemUserName(), "jack");
    }
    {
        FEnvironmentOverride Override{{"USERNAME", std::nullopt}, {"USER", std::nullopt}};
        EXPECT_EQ(SystemUserName(), "");
    }
}

TEST(ExecutablePath, NamesThisTestProgram)
{
    const auto Path = ExecutablePath();
    ASSERT_TRUE(Path.has_value());
    EXPECT_TRUE(Path->is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(*Path));
    EXPECT_THAT(Path->filename().string(), testing::HasSubstr("PlatformTests"));
}
