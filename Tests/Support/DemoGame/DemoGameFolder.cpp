#include "Support/DemoGame/DemoGame.h"

const std::filesystem::path& DemoGameFolder()
{
    // The build writes the folder once, before any test runs.
    static const std::filesystem::path Folder = TALOX_DEMO_GAME_FOLDER;
    return Folder;
}
