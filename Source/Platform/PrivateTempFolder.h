#pragma once

// A folder of the system's temporary folder that no one else can have made:
// created fresh, with a random name and owner-only access, for one run.

#include <filesystem>
#include <optional>
#include <string_view>

// Nothing when no folder could be created.
std::optional<std::filesystem::path> MakePrivateTempFolder(std::string_view Prefix);

// Removes the folder made above with what it holds, errors ignored.
class FPrivateTempFolder
{
public:
    explicit FPrivateTempFolder(std::string_view Prefix) : Path(MakePrivateTempFolder(Prefix)) {}
    ~FPrivateTempFolder();
    FPrivateTempFolder(const FPrivateTempFolder&) = delete;
    FPrivateTempFolder& operator=(const FPrivateTempFolder&) = delete;

    const std::optional<std::filesystem::path>& Get() const { return Path; }

private:
    std::optional<std::filesystem::path> Path;
};
