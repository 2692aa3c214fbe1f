/*
 * Shows the music switch and the music volume row, toggles music in the shared settings and
 * restarts playback to match, and opens the volume slider only while music is on.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Sound/System/SoundSystem.h"

namespace
{
constexpr uint64_t SwitchRow = 0;
constexpr uint64_t VolumeRow = 1;
// Mixer channel index of the music; ChannelBit turns it into the argument that Stop takes.
constexpr uint32_t MusicChannel = 1;

// Music switched off and on again starts over with the first track.
void RestartMusic(const FSettings& Settings)
{
    // Without a running sound system only the settings change.
    if (!ActiveSoundSystem)
    {
        return;
    }
    FSoundSystem& System = *ActiveSoundSystem;
    System.ApplyAudioSettings(Settings.Audio, Settings.VoiceType);
    System.Mixer.Stop(Sound::ChannelBit(MusicChannel));
    System.Track = 0;
    // When music was just switched off, playback stays stopped.
    if (Settings.Audio.bMusic)
    {
        System.StartMusic();
    }
}
} // namespace

void SetMusicMenuItems(FMenu& Menu, const FSettings& Settings)
{
    const bool bOn = Settings.Audio.bMusic;
    Menu.Items[SwitchRow] = {bOn ? "Music : ON" : "Music : OFF",
                             bOn ? "Select to desactivate Music." : "Select to activate Music."};
    Menu.Items[VolumeRow] = {"Tune Music Volume", bOn ? "" : "Music is desactivated."};
}

void RunMusicMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("/Audio", "/Music");
    // Five rows, the last three blank, with Back after them.
    Menu.Items.resize(5);
    Menu.AddBack("");
    SetMusicMenuItems(Menu, Settings);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        if (*Chosen == SwitchRow)
        {
            Settings.Audio.bMusic = !Settings.Audio.bMusic;
            RestartMusic(Settings);
            // Labels are rewritten after every toggle, so the switch text and the volume row's
            // help follow the new state.
            SetMusicMenuItems(Menu, Settings);
        }
        else if (*Chosen == VolumeRow && Settings.Audio.bMusic)
        {
            RunVolumeMenu(Context, Settings, "/Audio/Music", &Sound::FAudioSettings::MusicVolume);
        }
    }
}
