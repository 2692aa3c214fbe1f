/*
 * Runs the game from the window to shutdown. RunGame makes the window, input back end and
 * renderer, shows one black frame and loads the panel and menu art. PlayCampaign then loads
 * settings, opens any co-op link, applies settings, starts sound, reads the player session and
 * lists debug levels, before the story, the intro and the campaign loop. The campaign reaches
 * menus, levels and the link only through closures that capture the FGameSession by reference, so
 * the session must outlive RunCampaign.
 */
#include "Flow/StartUp/GameStartUp.h"

#include "Flow/Campaign/CampaignLoop.h"
#include "Flow/Campaign/CoopLevelStart.h"
#include "Flow/Campaign/LevelLauncher.h"
#include "Flow/Input/GamepadMappings.h"
#include "Flow/Menus/GameMenuHost.h"
#include "Flow/StartUp/DebugLevels.h"
#include "Flow/StartUp/GameSession.h"
#include "Flow/Window/EventPump.h"
#include "Flow/Window/Fullscreen.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Settings/SettingsFile.h"
#include "Services/GameFolder.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"

#include "Flow/CoopLink/CoopCommandLine.h"
#include "Flow/CoopLink/CoopJoinWait.h"
#include "Flow/CoopLink/CoopMenuFlows.h"
#include "Flow/Intro/IntroPlayer.h"
#include "FrontEnd/Menus/ExtrasMenu.h"
#include "FrontEnd/Menus/SessionMenu.h"
#include "FrontEnd/Screens/Scores.h"
#include "FrontEnd/Screens/Screens.h"
#include "Resources/Text/LocalisedText.h"
#include "Video/IntroFile.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <cstdio>

namespace
{
// Mixer channel 5, where the intro voice speaks.
constexpr uint32_t VoiceChannelMask = 0x10;

// Unlike the command-line exit in main, this prints without attaching a parent console.
int Fail(const FCommandLineExit& Exit)
{
    std::fputs(Exit.Output.c_str(), stdout);
    std::fputs(Exit.Error.c_str(), stderr);
    return Exit.Status;
}

GLFWwindow* CreateGameWindow()
{
    // No client API means no OpenGL context, which leaves the surface to the Vulkan renderer.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "opentalox");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "opentalox");
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, "opentalox");
    // Hidden at creation; ShowBlackWindow shows it after the first cleared frame.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    return glfwCreateWindow(1280, 960, "Talox", nullptr, nullptr);
}

// One black frame before the window shows, so that it never shows garbage.
void ShowBlackWindow(FGameSession& Game)
{
    // BeginFrame may refuse a frame; the window is shown and focused either way.
    if (Game.Renderer->BeginFrame(640.0f))
    {
        Game.Renderer->EndFrame();
    }
    glfwShowWindow(Game.Window);
    glfwFocusWindow(Game.Window);
}

// A missing panel or missing menu art is reported and left empty, and the game runs on without it.
void LoadArt(FGameSession& Game)
{
    if (auto Panel = LoadPanel(Game.Archive))
    {
        Game.Panel = std::move(*Panel);
    }
    else
    {
        std::fprintf(stderr, "No panel: %s\n", Panel.error().c_str());
    }
    if (auto Art = LoadMenuArt(Game.Archive))
    {
        Game.MenuArt = std::move(*Art);
    }
    else
    {
        std::fprintf(stderr, "No menus: %s\n", Art.error().c_str());
    }
}

// Nothing when the link could be made or none was asked for; else the
// refusal to print.
std::optional<FCommandLineExit> OpenCoopLink(FGameSession& Game, bool& bSkipMenu)
{
    const FPlayingOptions& Options = Game.Options;
    // Checked before any link is made, so conflicting flags never open a network.
    if (Options.bHost && Options.JoinAddress)
    {
        return UsageError("--host and --join do not go together.");
    }
    Game.Link = OpenCommandLineCoopLink(Options, Game.Settings.SessionName);
    // A null link is a failure only when hosting or joining was asked for.
    if ((Options.bHost || Options.JoinAddress) && !Game.Link)
    {
        return UsageError("The co-op game could not start its network.");
    }
    // A host starts its level at once; the joining player waits for it.
    bSkipMenu = bSkipMenu || Options.bHost;
    return std::nullopt;
}

void ApplySettings(FGameSession& Game)
{
    const bool bExtended = Game.MenuArt && Game.MenuArt->HasExtendedGlyphs();
    // Language 2 needs the extended glyphs; without them the text falls back to language 1, and
    // every other setting passes through.
    TextLanguage = static_cast<uint8_t>(Game.Settings.Language == 2 && !bExtended ? 1 : Game.Settings.Language);
    Game.Renderer->SetBaseColorOffset(Game.Settings.Gamma);
    if (Game.Panel)
    {
        Game.Panel->SetDisplayFlags(Game.Settings.DisplayFlags);
    }
}

void StartSound(FGameSession& Game)
{
    Game.Sound = std::make_unique<FSoundSystem>(Game.Archive);
    // A system that fails to start is dropped, so every later use checks Game.Sound for null.
    if (!Game.Sound->Start(Game.Settings.SoundDevice))
    {
        Game.Sound.reset();
        return;
    }
    // Published only after a successful start, before the audio settings are applied.
    Game.Sound->Publish();
    const FAudioSettings& Audio = Game.Settings.Audio;
    Game.Sound->ApplyAudioSettings(
        {Audio.bMusic, Audio.bSoundFx, Audio.bVoices, Audio.MusicVolume, Audio.SoundFxVolume, Audio.VoicesVolume},
        Game.Settings.VoiceType);
}

void ReadPlayerSession(FGameSession& Game, const std::filesystem::path& ArchivePath)
{
    // The game folder is set here, before any intro or menu reads it.
    GameFolder = ArchivePath.parent_path();
    Game.Settings.PlayerFolder = PlayerSessionFolder(Game.Settings.SessionName);
    Game.CurrentSession = LoadSessionHeader(DefaultSessionFolder(Game.Settings.PlayerFolder));
}

void ListDebugLevels(FGameSession& Game)
{
    // Printed numbered from 1 and flushed, so the list shows at once in a terminal or pipe.
    Game.DebugLevels = BuildDebugLevelList(Game.Archive.ListNames());
    for (size_t Index = 0; Index < Game.DebugLevels.size(); ++Index)
    {
        std::printf("Debug level %zu: %s\n", Index + 1, Game.DebugLevels[Index].c_str());
    }
    std::fflush(stdout);
}

FCampaignLink MakeCampaignLink(FGameSession& Game)
{
    FCampaignLink Link;
    // Role is empty without a link; otherwise it tells whether this side hosts.
    Link.Role = [&Game]() -> std::optional<bool>
    { return Game.Link ? std::optional(Game.Link->IsHost()) : std::nullopt; };
    Link.Destroy = [&Game] { Game.Link.reset(); };
    // Passes an idle step that waits up to 10 ms for window events.
    Link.WaitForHostLevel = [&Game]() -> std::optional<std::string>
    {
        const FMenuHost Host = MakeGameMenuHost(Game.Backend);
        return WaitForHostLevel(Host, *Game.Renderer, *Game.Link, [] { glfwWaitEventsTimeout(0.01); });
    };
    // A destroyed link counts as ended.
    Link.HasEnded = [&Game] { return !Game.Link || Game.Link->bEnded; };
    // Both need a live link, since they dereference Game.Link.
    Link.StartLevelAsHost = [&Game](const std::string& LevelPath, const FSession* Session)
    { StartCoopLevelAsHost(*Game.Link, LevelPath, Session); };
    Link.TakeHostSession = [&Game](const std::string& LevelPath)
    { return TakeHostSession(*Game.Link, LevelPath, GetDataFolder() / "Coop"); };
    return Link;
}

FMainMenuPages MakeMainMenuPages(FGameSession& Game)
{
    FMainMenuPages Pages;
    Pages.RunOptionsMenu = [&Game](const FDialogContext& Context, FSettings& Settings)
    { RunGameOptions(Game, Context, Settings, false); };
    Pages.RunSessionMenu = [](const FDialogContext& Context, const std::vector<FSession>& Sessions)
    { return RunSessionMenu(Context.Host, Context.Renderer, Context.Art, Context.Sheets, Context.Random, Sessions); };
    Pages.RunExtrasMenu = [&Game](const FDialogContext& Context, FMenuSheets& Sheets)
    {
        FExtrasScreens Screens;
        Screens.ShowScores = [&Game, &Context]
        { RunScores(Context.Host, Context.Renderer, Game.Archive, Context.Art, std::nullopt); };
        Screens.PlayIntro = [&Game] { PlayIntro(Game.Backend, *Game.Renderer, GameFolder); };
        return RunExtrasMenu(Context.Host, Game.Backend, Context.Renderer, Game.Archive, Context.Art, Sheets,
                             Context.Random, GameFolder, Screens);
    };
    Pages.PlayIntro = [&Game]
    {
        if (FindIntroFile(GameFolder))
        {
            PlayIntro(Game.Backend, *Game.Renderer, GameFolder);
        }
    };
    Pages.DescribeSession = DescribeSession;
    Pages.RunCoopJoin = [&Game](const FDialogContext& Context, FSettings& Settings, std::optional<FSession>& Chosen)
    {
        // A joined link replaces any link the game held; no link means the join did not happen,
        // and false goes back.
        std::unique_ptr<FCoopLink> Link = RunCoopJoin(FCoopMenuContext{Context, Settings, {}, {}}, Chosen);
        if (!Link)
        {
            return false;
        }
        Game.Link = std::move(Link);
        return true;
    };
    return Pages;
}

// The story page (with the intro voice) and the intro film, before the
// first menu.
void ShowStoryAndIntro(FGameSession& Game)
{
    // The story page needs the panel. The intro voice plays under it and is cut on the voice
    // channel once the page closes, and then the page's textures are released.
    if (Game.Panel && !Game.Options.bSkipIntro)
    {
        if (Game.Sound)
        {
            Game.Sound->PlayIntroVoice();
        }
        const FMenuHost Host = MakeGameMenuHost(Game.Backend);
        ShowTextScreen(Host, *Game.Renderer, Game.Archive, *Game.Panel, "common\\data\\extra\\story.tga",
                       fmt::format("common\\data\\extra\\story-{}.txt", LanguageCode()), 128, 30000);
        if (Game.Sound)
        {
            Game.Sound->Mixer.Stop(VoiceChannelMask);
        }
        Game.Renderer->ReleaseTextures();
    }
    // The film plays even without a panel, when an intro file is found and intros are not skipped.
    if (!Game.Options.bSkipIntro && FindIntroFile(GameFolder))
    {
        PlayIntro(Game.Backend, *Game.Renderer, GameFolder);
    }
}

FCampaignServices MakeCampaignServices(FGameSession& Game)
{
    FCampaignServices Services;
    Services.RunMainMenu = [&Game](std::optional<FSession>& Current, FSession& SessionOut)
    {
        // Each menu run builds a new host, so each run starts from a fresh key snapshot.
        const FMenuHost Host = MakeGameMenuHost(Game.Backend);
        const FMainMenuPages Pages = MakeMainMenuPages(Game);
        return RunMainMenu(Host, *Game.Renderer, *Game.MenuArt, Current, Game.Settings, SessionOut, Pages);
    };
    Services.LoadDemoRecording = [&Game] { return LoadDemoRecording(Game.Archive); };
    Services.RunLevel = [&Game](const FLevelRunRequest& Request) { return LaunchLevel(Game, Request); };
    Services.ReleaseTextures = [&Game] { Game.Renderer->ReleaseTextures(); };
    Services.ShouldClose = [&Game] { return Game.Backend.GetWindowStatus().bShouldClose; };
    Services.Link = MakeCampaignLink(Game);
    return Services;
}

int PlayCampaign(FGameSession& Game, const std::filesystem::path& ArchivePath)
{
    // A host forces the menu skip through OpenCoopLink; this copy leaves Options untouched.
    bool bSkipMenu = Game.Options.bSkipMenu;
    // Settings load before the link, since the link takes the session name from them.
    Game.Settings = LoadSettings(Game.Archive, ArchivePath.parent_path());
    if (const std::optional<FCommandLineExit> Refusal = OpenCoopLink(Game, bSkipMenu))
    {
        return Fail(*Refusal);
    }
    ApplySettings(Game);
    StartSound(Game);
    ReadPlayerSession(Game, ArchivePath);
    ListDebugLevels(Game);
    // Without menu art, the story and intro are skipped and the campaign is told not to use menus.
    const bool bUseMenus = Game.MenuArt.has_value() && !bSkipMenu;
    if (bUseMenus)
    {
        ShowStoryAndIntro(Game);
    }
    if (Game.Sound)
    {
        Game.Sound->StartMusic();
    }
    FCampaignStart Start;
    Start.StartLevel = Game.Options.StartLevel;
    Start.bMenuArtLoaded = Game.MenuArt.has_value();
    Start.bUseMenus = bUseMenus;
    Start.StartPosition = Game.Options.StartPosition;
    Start.CurrentSession = Game.CurrentSession;
    return RunCampaign(Start, MakeCampaignServices(Game));
}

// Everything after the window, in the order it was made; the window and the
// window library go right after the renderer's Vulkan objects.
void ShutDown(FGameSession& Game)
{
    // The renderer shuts down while the window still exists, and the back end is cleared before
    // the window it refers to is destroyed.
    Game.Renderer->Shutdown();
    Game.Backend = {};
    glfwDestroyWindow(Game.Window);
    glfwTerminate();
    Game.CurrentSession.reset();
    Game.DebugLevels.clear();
    Game.Sound.reset();
    Game.Link.reset();
    // Publishes no link after the link is freed.
    PublishCoopLink(nullptr);
}
} // namespace

int RunGame(const FPlayingOptions& Options, FOpenedArchive& Opened)
{
    // Without GLFW there is no window, so the game stops with status 1.
    if (!glfwInit())
    {
        std::fputs("glfwInit failed\n", stderr);
        return 1;
    }
    InstallGamepadMappings();
    // Game holds references to Options and the archive, which must outlive it.
    FGameSession Game{Options, Opened.Archive};
    Game.Window = CreateGameWindow();
    if (!Game.Window)
    {
        std::fputs("glfwCreateWindow failed\n", stderr);
        // GLFW is terminated on this early exit, as ShutDown would do.
        glfwTerminate();
        return 1;
    }
    Game.Backend = MakeGlfwInputBackend(Game.Window);
    if (!Options.bWindowed)
    {
        SetFullscreen(Game.Backend, true);
    }
    Game.Renderer.emplace();
    Game.Renderer->Init(Game.Window);
    ShowBlackWindow(Game);
    LoadArt(Game);
    const int Status = PlayCampaign(Game, Opened.Path);
    ShutDown(Game);
    return Status;
}
