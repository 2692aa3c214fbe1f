#include "FrontEnd/Menus/Options/PlayerNames.h"

#include "Profile/Sessions/Store/SessionPaths.h"
#include "Services/GameFolder.h"

#include <system_error>

std::filesystem::path PlayerNamesFolder()
{
    return GameFolder.empty() ? std::filesystem::path() : GameFolder / "session";
}

// A folder whose name could not be a player name is left out: such a name
// would go into the settings text and the session headers as it is.
std::vector<std::string> ListPlayerNames(const std::filesystem::path& SessionsFolder)
{
    std::vector<std::string> Names;
    if (SessionsFolder.empty())
    {
        return Names;
    }
    std::error_code Error;
    for (std::filesystem::directory_iterator It(SessionsFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::error_code KindError;
        std::string Name = It->path().filename().string();
        if (It->is_directory(KindError) && !KindError && IsValidPlayerName(Name))
        {
            Names.push_back(std::move(Name));
        }
    }
    return Names;
}

void MakePlayerCurrent(FSettings& Settings, const std::string& Name)
{
    Settings.SetPlayerName(Name);
    // The loaded settings may hold no player folder yet; the sessions of a
    // name always live in the game folder's session folder.
    if (const auto Folder = PlayerNamesFolder(); !Folder.empty())
    {
        Settings.PlayerFolder = Folder / Name;
    }
}

void CreatePlayerFolder(const std::filesystem::path& SessionsFolder, std::string_view Name)
{
    if (SessionsFolder.empty() || !IsValidPlayerName(Name))
    {
        return;
    }
    std::error_code Ignored;
    std::filesystem::create_directories(SessionsFolder / std::filesystem::path(Name), Ignored);
}

bool DeletePlayerName(const std::filesystem::path& SessionsFolder, std::string_view Name)
{
    if (SessionsFolder.empty())
    {
        return false;
    }
    return DeletePlayerFolder(SessionsFolder, Name);
}
