#pragma once

// The campaign loop: level after level, from the main menu (or, for a co-op
// client, the host's choice) through RunLevel, on to the next level, a retry
// from the saved session, back to the menu, or the end of the program.

#include "Flow/Level/Demo/DemoRecording.h"
#include "Flow/Level/LevelPlayers.h"
#include "FrontEnd/Menus/MainMenu.h"
#include "Profile/Sessions/Store/Session.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What one RunLevel call gets besides what lives for the whole run.
struct FLevelRunRequest
{
    std::string LevelPath;
    std::optional<std::pair<float, float>> StartPosition;
    // Read and written: RunLevel fills it when the level is won.
    std::optional<FCarriedPlayer>& Carried;
    // Read and written: RunLevel updates it when it saves.
    std::optional<FSession>& CurrentSession;
    // The saved state the level starts from.
    const FSession* SessionToPlay = nullptr;
    // The records while the demo plays.
    const std::vector<FDemoRecord>* Demo = nullptr;
    bool bShowBriefing = false;
    // The co-op link takes part (never during the demo).
    bool bWithLink = false;
};

using FLevelRunResult = std::expected<FLevelEnd, std::string>;

// The co-op link as the loop sees it; the link itself lives with the caller.
struct FCampaignLink
{
    // Nothing without a link; true for the host.
    std::function<std::optional<bool>()> Role;
    std::function<void()> Destroy;
    // The host's next level; nothing when the host is gone, the link ended
    // or the window is closing.
    std::function<std::optional<std::string>()> WaitForHostLevel;
    std::function<bool()> HasEnded;
    // Host: sends the level and the saved state it starts from.
    std::function<void(const std::string& LevelPath, const FSession* SessionToPlay)> StartLevelAsHost;
    // Client: the host's saved state for this level, kept in the co-op
    // session folder; nothing when there is none or it cannot be kept.
    std::function<std::optional<FSession>(const std::string& LevelPath)> TakeHostSession;
};

struct FCampaignServices
{
    // The menu's choice; the session out as the menu filled it.
    std::function<EMainMenuChoice(std::optional<FSession>& CurrentSession, FSession& SessionOut)> RunMainMenu;
    std::function<std::expected<std::vector<FDemoRecord>, std::string>()> LoadDemoRecording;
    std::function<FLevelRunResult(const FLevelRunRequest&)> RunLevel;
    std::function<void()> ReleaseTextures;
    std::function<bool()> ShouldClose;
    FCampaignLink Link;
};

struct FCampaignStart
{
    std::string StartLevel;
    bool bMenuArtLoaded = false;
    // The menu shows before the first level.
    bool bUseMenus = false;
    std::optional<std::pair<float, float>> StartPosition;
    std::optional<FSession> CurrentSession;
};

// The exit status of the program.
int RunCampaign(const FCampaignStart& Start, const FCampaignServices& Services);
