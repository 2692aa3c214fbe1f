/*
 * Runs the audio options page. Its first two rows open the music and sound pages, and rows 2 to 4
 * toggle the output device's format. Each choice is applied, the device rows are rewritten from
 * the settings, and the page runs again. It leaves when RunMenu gives no choice or the back row is
 * chosen.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Resources/Text/TextFormat.h"
#include "Sound/System/SoundSystem.h"

namespace
{
enum class EAudioRow : uint64_t
{
    Music = 0,
    SoundAndVoices = 1,
    Quality = 2,
    Frequency = 3,
    Channels = 4,
};

void SetDeviceRows(FMenu& Menu, const Sound::FDeviceSettings& Device)
{
    // These writes assume rows 2 to 4 exist, which RunAudioMenu sets up before the first call.
    Menu.Items[2].Text = FormatText("Quality : %d bits", {Device.bEightBit ? 8 : 16});
    Menu.Items[3].Text = FormatText("Frequency : %d Hz", {Device.Frequency});
    Menu.Items[4].Text = Device.bMono ? "Channels : Mono" : "Channels : Stereo";
}

void ChangeDevice(Sound::FDeviceSettings& Device, EAudioRow Row)
{
    switch (Row)
    {
    case EAudioRow::Quality:
        Device.bEightBit = !Device.bEightBit;
        break;
    case EAudioRow::Frequency:
        // Any frequency other than 11025 becomes 11025, and 11025 becomes 22050.
        Device.Frequency = Device.Frequency == 11025 ? 22050 : 11025;
        break;
    case EAudioRow::Channels:
        Device.bMono = !Device.bMono;
        break;
    default:
        // Rows other than the three device rows change nothing and do not reopen the device.
        return;
    }
    if (ActiveSoundSystem)
    {
        // The player hears the new format at once; a device that does not
        // reopen is the sound system's own concern.
        ActiveSoundSystem->Mixer.OpenDevice(Device);
    }
}
} // namespace

void ApplyAudioToSoundSystem(const FSettings& Settings)
{
    // Without an active sound system, the settings are not applied anywhere.
    if (ActiveSoundSystem)
    {
        ActiveSoundSystem->ApplyAudioSettings(Settings.Audio, Settings.VoiceType);
    }
}

void RunAudioMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("", "/Audio");
    // Rows 2 to 4 show the device fields.
    Menu.Items = {{"Music", ""}, {"Sound FX, Voices", ""}, {}, {}, {}};
    // The back row lands at index 5, after the five fixed rows.
    Menu.AddBack("");
    SetDeviceRows(Menu, Settings.SoundDevice);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        // The back row (5) has already returned, so only rows 0 to 4 reach this cast.
        const auto Row = static_cast<EAudioRow>(*Chosen);
        if (Row == EAudioRow::Music)
        {
            RunMusicMenu(Context, Settings);
        }
        else if (Row == EAudioRow::SoundAndVoices)
        {
            RunSoundMenu(Context, Settings);
        }
        else
        {
            ChangeDevice(Settings.SoundDevice, Row);
        }
        // Labels are rewritten after every choice, including a return from the music or sound
        // page.
        SetDeviceRows(Menu, Settings.SoundDevice);
    }
}
