/*
 * Runs the campaign as a loop of passes over FCampaign, which carries the state from one level to
 * the next. Choose picks the next level: from the host for a co-op client, from the main menu, or
 * straight on. Prepare sets up sound and link, Play hands a request to Services.RunLevel, and
 * CleanUp resets per-level state. Dispatch then turns the level's end into the next pass. Role is
 * true for a host, false for a client and empty without a link. The code also sets the globals
 * PumpState.bCoopLinkOpen and bCoopClient.
 */
#include "Flow/Campaign/CampaignLoop.h"

#include "Flow/Window/EventPump.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystem.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <cstdio>

namespace
{
// Mixer channels 2 and 4: the level's ambience and its craft loops.
constexpr uint32_t LevelChannelsMask = 0xA;

// Play runs a level. Again returns to Choose without playing anything. End makes Run return
// Status.
enum class EPass : uint8_t
{
    Play,
    Again,
    End,
};

struct FCampaign
{
    const FCampaignStart& Start;
    const FCampaignServices& Services;
    std::string LevelPath;
    bool bUseMenus = false;
    // Holds a next level that a client learned from its own level end, so that ChooseAsClient does
    // not have to wait for the host.
    std::optional<std::string> PendingLevel;
    std::optional<FSession> CurrentSession;
    std::optional<FSession> SessionToPlay;
    std::optional<FCarriedPlayer> Carried;
    std::optional<std::vector<FDemoRecord>> Demo;
    std::optional<std::pair<float, float>> StartPosition;
    bool bFreshStart = false;
    // The level of the last pass was to start from a saved session.
    bool bFromSession = false;
    // Stays 0 unless a level run fails with no way back to the menu.
    int Status = 0;

    // With no Role service, the campaign behaves as if there were no link.
    std::optional<bool> Role() const { return Services.Link.Role ? Services.Link.Role() : std::nullopt; }

    void DropLink()
    {
        if (Services.Link.Destroy)
        {
            Services.Link.Destroy();
        }
        PumpState.bCoopLinkOpen = false;
    }

    // The link is gone: back to the menu, or the end without one.
    EPass LoseLink()
    {
        DropLink();
        bUseMenus = Start.bMenuArtLoaded;
        const bool bClosing = Services.ShouldClose && Services.ShouldClose();
        // Without menu art, or while the window is closing, the campaign ends. Otherwise bUseMenus
        // is true, so the next Choose shows the menu.
        return !bUseMenus || bClosing ? EPass::End : EPass::Again;
    }

    EPass ChooseAsClient()
    {
        std::optional<std::string> Level = std::move(PendingLevel);
        // A moved-from optional still holds a value, so the reset is what makes a pending level be
        // used only once.
        PendingLevel.reset();
        if (!Level && Services.Link.WaitForHostLevel)
        {
            Level = Services.Link.WaitForHostLevel();
        }
        if (!Level)
        {
            return LoseLink();
        }
        LevelPath = std::move(*Level);
        bUseMenus = false;
        return EPass::Play;
    }

    EPass ChooseFromMenu()
    {
        FSession MenuSession;
        const EMainMenuChoice Choice = Services.RunMainMenu(CurrentSession, MenuSession);
        if (Services.ReleaseTextures)
        {
            Services.ReleaseTextures();
        }
        switch (Choice)
        {
        case EMainMenuChoice::Exit:
            return EPass::End;
        case EMainMenuChoice::CoopLinked:
        {
            PumpState.bCoopLinkOpen = true;
            bUseMenus = false;
            Carried.reset();
            const bool bHasSession = !MenuSession.Folder.empty();
            SessionToPlay = bHasSession ? std::optional(MenuSession) : std::nullopt;
            LevelPath = bHasSession ? MenuSession.LevelPath : Start.StartLevel;
            // Anything but a host loops back, so a client's next Choose goes to ChooseAsClient and
            // waits for the host's level.
            if (Role() != true)
            {
                return EPass::Again;
            }
            bFreshStart = !bHasSession;
            return EPass::Play;
        }
        case EMainMenuChoice::PlayDemo:
            return ChooseDemo();
        case EMainMenuChoice::NewGame:
            LevelPath = Start.StartLevel;
            bFreshStart = true;
            Carried.reset();
            SessionToPlay.reset();
            bUseMenus = false;
            return EPass::Play;
        // Any remaining menu choice plays the session the menu filled in.
        default:
            LevelPath = MenuSession.LevelPath;
            SessionToPlay = MenuSession;
            bFreshStart = false;
            Carried.reset();
            bUseMenus = false;
            return EPass::Play;
        }
    }

    EPass ChooseDemo()
    {
        auto Records = Services.LoadDemoRecording();
        if (!Records)
        {
            std::fprintf(stderr, "Cannot load recorded demo: %s\n", Records.error().c_str());
            // bUseMenus is still true here, so the failed demo leads back to the menu.
            return EPass::Again;
        }
        Demo = std::move(*Records);
        LevelPath = std::string(DemoLevelPath);
        Carried.reset();
        SessionToPlay.reset();
        bUseMenus = false;
        bFreshStart = false;
        return EPass::Play;
    }

    EPass Choose()
    {
        if (Role() == false)
        {
            return ChooseAsClient();
        }
        if (bUseMenus)
        {
            return ChooseFromMenu();
        }
        // Without menus, the level set by the last Dispatch is played, and it is not a fresh
        // start.
        bFreshStart = false;
        return EPass::Play;
    }

    void Prepare()
    {
        if (ActiveSoundSystem)
        {
            ActiveSoundSystem->SetAmbience(LevelPath);
            ActiveSoundSystem->CentreAllPans();
        }
        // A demo plays as if there were no link, so both the host and client steps are skipped.
        const std::optional<bool> LinkRole = Demo ? std::nullopt : Role();
        if (LinkRole == true && Services.Link.StartLevelAsHost)
        {
            Services.Link.StartLevelAsHost(LevelPath, SessionToPlay ? &*SessionToPlay : nullptr);
        }
        if (LinkRole == false)
        {
            // A client plays the host's session in place of its own. When the host supplies one,
            // it replaces any carried player.
            SessionToPlay.reset();
            if (Services.Link.TakeHostSession)
            {
                SessionToPlay = Services.Link.TakeHostSession(LevelPath);
            }
            if (SessionToPlay)
            {
                Carried.reset();
            }
        }
        bCoopClient = LinkRole == false;
    }

    FLevelRunResult Play()
    {
        // A demo never runs with the link, even while one is open.
        const bool bWithLink = !Demo && Role().has_value();
        bFromSession = SessionToPlay.has_value();
        const FLevelRunRequest Request{LevelPath,
                                       StartPosition,
                                       Carried,
                                       CurrentSession,
                                       SessionToPlay ? &*SessionToPlay : nullptr,
                                       Demo ? &*Demo : nullptr,
                                       bFreshStart || Carried.has_value(),
                                       bWithLink};
        return Services.RunLevel(Request);
    }

    void CleanUp()
    {
        bCoopClient = false;
        SessionToPlay.reset();
        if (Services.ReleaseTextures)
        {
            Services.ReleaseTextures();
        }
        if (ActiveSoundSystem)
        {
            ActiveSoundSystem->SetAmbience("");
            ActiveSoundSystem->Mixer.Stop(LevelChannelsMask);
            if (ActiveSoundSystem->Track > 1)
            {
                ActiveSoundSystem->SetMusicTrack(1);
            }
        }
        StartPosition.reset();
    }

    void BackToStart()
    {
        bUseMenus = Start.bMenuArtLoaded;
        LevelPath = Start.StartLevel;
        Carried.reset();
    }

    EPass Dispatch(const FLevelRunResult& Result)
    {
        const bool bDemoPlayed = Demo.has_value();
        // The demo is cleared after it plays or after any failed run, so the next pass does not
        // replay it.
        if (bDemoPlayed || !Result)
        {
            Demo.reset();
        }
        if (!Result)
        {
            std::fprintf(stderr, "%s\n", Result.error().c_str());
            // A session whose save failed cannot be played again: the
            // player goes back to the menu rather than out of the game.
            if (bFromSession && Start.bMenuArtLoaded && !Role().has_value())
            {
                BackToStart();
                return EPass::Again;
            }
            Status = 1;
            return EPass::End;
        }
        const ELevelEndKind Kind = Result->Kind;
        // A demo that ends any way other than Quit returns to the start state.
        if (bDemoPlayed && Kind != ELevelEndKind::Quit)
        {
            BackToStart();
            return EPass::Again;
        }
        if (Kind == ELevelEndKind::Quit)
        {
            return EPass::End;
        }
        const std::optional<bool> LinkRole = Role();
        if (LinkRole == false)
        {
            return DispatchAsClient(*Result);
        }
        if (LinkRole == true && Kind == ELevelEndKind::EndGame)
        {
            // A host closes the link when the game ends, then continues to BackToStart in the
            // default case below.
            DropLink();
        }
        switch (Kind)
        {
        case ELevelEndKind::NextLevel:
            // bUseMenus is still false here, so the next Choose plays this level straight away.
            // SessionToPlay was already cleared by CleanUp.
            LevelPath = Result->Level;
            return EPass::Again;
        case ELevelEndKind::RetryLevel:
            return Retry();
        default:
            BackToStart();
            return EPass::Again;
        }
    }

    // Without a session to go back to, the retry returns to the menu.
    EPass Retry()
    {
        Carried.reset();
        if (!CurrentSession)
        {
            BackToStart();
            return EPass::Again;
        }
        LevelPath = CurrentSession->LevelPath;
        // The retry replays the current session from its start.
        SessionToPlay = CurrentSession;
        return EPass::Again;
    }

    EPass DispatchAsClient(const FLevelEnd& End)
    {
        const bool bEnded = Services.Link.HasEnded && Services.Link.HasEnded();
        if (bEnded || End.Kind == ELevelEndKind::EndGame)
        {
            return LoseLink();
        }
        if (End.Kind == ELevelEndKind::NextLevel)
        {
            // The level is stored in PendingLevel so that the next ChooseAsClient uses it without
            // asking the host.
            PendingLevel = End.Level;
        }
        return EPass::Again;
    }

    int Run()
    {
        while (true)
        {
            const EPass Chosen = Choose();
            if (Chosen == EPass::End)
            {
                return Status;
            }
            if (Chosen == EPass::Again)
            {
                continue;
            }
            Prepare();
            const FLevelRunResult Result = Play();
            CleanUp();
            // Dispatch returns only Again or End, and Again simply starts the next pass.
            if (Dispatch(Result) == EPass::End)
            {
                return Status;
            }
        }
    }
};
} // namespace

int RunCampaign(const FCampaignStart& Start, const FCampaignServices& Services)
{
    FCampaign Campaign{Start, Services};
    // The first pass starts from the caller's level, menu choice, start position and session.
    Campaign.LevelPath = Start.StartLevel;
    Campaign.bUseMenus = Start.bUseMenus;
    Campaign.StartPosition = Start.StartPosition;
    Campaign.CurrentSession = Start.CurrentSession;
    return Campaign.Run();
}
