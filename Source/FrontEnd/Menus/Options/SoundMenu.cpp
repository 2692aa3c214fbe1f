/*
 * Runs the Sound FX and Voices page, with its volume sliders and the voice type choice. Each pick
 * goes through RunSoundRow, which toggles a switch or opens a sub-page only while the matching
 * switch is on. The page then rewrites its labels and hands the audio settings to the sound
 * system. Volumes are stored as 0..65535 and shown on the sliders as 0..100, converted by
 * StoreVolumeSetting and RunVolumeMenu.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Services/ProcessGlobals.h"

#include <algorithm>

namespace
{
// Values equal the item indices that SetSoundMenuItems writes, so a chosen index casts straight to
// a row.
enum class ESoundRow : uint64_t
{
    SoundFx = 0,
    SoundFxVolume = 1,
    Voices = 2,
    VoicesVolume = 3,
    VoiceType = 4,
};

void SetSoundMenuItems(FMenu& Menu, const FAudioSettings& Audio)
{
    const bool bFx = Audio.bSoundFx;
    const bool bVoices = Audio.bVoices;
    // The voice volume row and the voice type row share this notice while voices are off.
    const std::string VoicesOff = bVoices ? "" : "Voices are removed.";
    Menu.Items[0] = {bFx ? "Sound FX : ON" : "Sound FX : OFF",
                     bFx ? "Select to remove Sound FX." : "Select to activate Sound FX."};
    Menu.Items[1] = {"Tune Sound FX Volume", bFx ? "" : "Sound FX are removed."};
    Menu.Items[2] = {bVoices ? "Voices : ON" : "Voices : OFF",
                     bVoices ? "Select to remove Voices." : "Select to activate Voices."};
    Menu.Items[3] = {"Tune Voices Volume", VoicesOff};
    Menu.Items[4] = {"Voice type", VoicesOff};
}

void RunVoiceTypeMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    // Any voice type other than the Russian value is shown as English.
    const std::string_view Current =
        Translate(Settings.VoiceType == static_cast<int32_t>(ELanguage::Russian) ? "Russian" : "English");
    const std::string Help = FormatText("Current voice type is %s.", {Current});
    FMenu Menu("/Audio/Voices", "/Type");
    Menu.Items = {{"English", Help}, {"Russian", Help}, {}, {}, {}};
    Menu.AddBack("");
    const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
    // Only rows 0 and 1 store a value: row 0 stores 1 and row 1 stores 2. The blanks and Back keep
    // the old voice type.
    if (Chosen && *Chosen < 2)
    {
        Settings.VoiceType = static_cast<int32_t>(*Chosen) + 1;
        // Passed on at once, like every other audio change on these pages.
        ApplyAudioToSoundSystem(Settings);
    }
}

void RunSoundRow(const FOptionsContext& Context, FSettings& Settings, ESoundRow Row)
{
    FAudioSettings& Audio = Settings.Audio;
    switch (Row)
    {
    case ESoundRow::SoundFx:
        Audio.bSoundFx = !Audio.bSoundFx;
        break;
    case ESoundRow::SoundFxVolume:
        // The volume and type rows ignore picks while their switch is off, which matches the help
        // shown on them.
        if (Audio.bSoundFx)
        {
            RunVolumeMenu(Context, Settings, "/Audio/FX", &Sound::FAudioSettings::SoundFxVolume);
        }
        break;
    case ESoundRow::Voices:
        Audio.bVoices = !Audio.bVoices;
        break;
    case ESoundRow::VoicesVolume:
        if (Audio.bVoices)
        {
            RunVolumeMenu(Context, Settings, "/Audio/Voices", &Sound::FAudioSettings::VoicesVolume);
        }
        break;
    case ESoundRow::VoiceType:
        if (Audio.bVoices)
        {
            RunVoiceTypeMenu(Context, Settings);
        }
        break;
    }
}
} // namespace

void RunSoundMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    FMenu Menu("/Audio", "/FX,Voices");
    Menu.Items.resize(5);
    Menu.AddBack("");
    SetSoundMenuItems(Menu, Settings.Audio);
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            return;
        }
        RunSoundRow(Context, Settings, static_cast<ESoundRow>(*Chosen));
        // Labels and the sound system are refreshed after every pick, including after a sub-page
        // or an ignored row.
        SetSoundMenuItems(Menu, Settings.Audio);
        ApplyAudioToSoundSystem(Settings);
    }
}

void StoreVolumeSetting(FSettings& Settings, int32_t Sound::FAudioSettings::*Member, int32_t Value)
{
    // Maps the slider's 0..100 onto 0..65535: 50 gives 32767 and 100 gives 65535. Out-of-range
    // values are clamped first.
    Settings.Audio.*Member = std::clamp(Value, 0, 100) * 65535 / 100;
    // Called on every slider step, so the change is heard while the player slides.
    ApplyAudioToSoundSystem(Settings);
}

void RunVolumeMenu(const FOptionsContext& Context, FSettings& Settings, std::string Header2,
                   int32_t Sound::FAudioSettings::*Member)
{
    // Stored values outside 0..65535 are clamped so that the start stays within 0..100; 65535
    // gives 100 and 32768 gives 50.
    const int64_t Volume = std::clamp<int64_t>(Settings.Audio.*Member, 0, 65535);
    const auto Start = static_cast<uint32_t>(Volume * 100 / 65535);
    RunSlider(Context.Page, std::move(Header2), "/Volume", "Volume : ", Start,
              [&Settings, Member](int32_t Value) { StoreVolumeSetting(Settings, Member, Value); });
}
