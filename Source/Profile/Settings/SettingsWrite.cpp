/*
 * Turns a settings record back into the text the loader reads, then writes it. The control, audio
 * and display sections come in a set order, followed by only those bindings that differ from the
 * defaults. The text goes through WriteFileKeepingBackup, so the old file stays as the backup.
 * Keys use the spellings the loader accepts. The mixed-case section lines load because the loader
 * lowers each key.
 */
#include "Profile/Settings/SettingsFile.h"

#include "Profile/Settings/SettingsText.h"
#include "Resources/Files/FileHelpers.h"

#include <fmt/format.h>

#include <cstdio>

namespace
{
bool EqualsDefault(const FInputBinding& Binding, const FInputBinding& Default)
{
    // Bindings compare by their codes, the same codes the binding lines write, so two bindings
    // that would write the same line count as equal.
    return BindingCode(Binding.Primary) == BindingCode(Default.Primary) &&
           BindingCode(Binding.Secondary) == BindingCode(Default.Secondary);
}

// Only rows that differ from the defaults, under the device's section line;
// nothing at all for a device left as it was.
void AppendBindings(std::string& Text, const FSettings& Settings)
{
    constexpr std::pair<EInputDevice, std::string_view> Sections[] = {
        {EInputDevice::Keyboard, "Keyboard-Settings\n"},
        {EInputDevice::Mouse, "Mouse-Settings\n"},
        {EInputDevice::Joystick, "Joypad-Settings\n"},
    };
    // Rows are compared with a fresh default table, not with what was loaded, so bindings set by
    // the archive's text are written out too.
    const FBindingTable Defaults = DefaultBindingTable();
    for (const auto& [Device, SectionLine] : Sections)
    {
        const FBindingSet& Set = BindingSetOf(Settings.Bindings, Device);
        const FBindingSet& DefaultSet = BindingSetOf(Defaults, Device);
        bool bSectionWritten = false;
        for (size_t Row = 0; Row < ActionCount; ++Row)
        {
            const FInputBinding& Binding = Set[Row];
            if (EqualsDefault(Binding, DefaultSet[Row]))
            {
                continue;
            }
            // The section line is written only before the first changed row, so a device with no
            // changes writes nothing.
            if (!bSectionWritten)
            {
                Text += SectionLine;
                bSectionWritten = true;
            }
            fmt::format_to(std::back_inserter(Text), "{}\t = {}, {}\n", ActionKey(Row), BindingCode(Binding.Primary),
                           BindingCode(Binding.Secondary));
        }
    }
}

std::string_view LanguageName(int32_t Language)
{
    return Language == LanguageSecond ? "French" : "English";
}
} // namespace

std::string FormatSettingsText(const FSettings& Settings)
{
    std::string Text = "#\n# Talox configuration options.\n#\n\n# * Control\n#\n";
    AppendSettingLine(Text, "absolute-command", Settings.bAbsoluteCommand);
    // Only the chosen device is written, with value 1. Since a zero value never switches devices
    // in the loader, the other two need no line.
    Text += Settings.InputDevice == EInputDevice::Mouse      ? "use-mouse = 1\n"
            : Settings.InputDevice == EInputDevice::Joystick ? "use-joystick = 1\n"
                                                             : "use-keyboard = 1\n";
    Text += "\n# * Audio\n#\n";
    const FAudioSettings& Audio = Settings.Audio;
    AppendSettingLine(Text, "music", Audio.bMusic);
    AppendSettingLine(Text, "sound-fx", Audio.bSoundFx);
    AppendSettingLine(Text, "voices", Audio.bVoices);
    AppendSettingLine(Text, "music-volume", Audio.MusicVolume);
    AppendSettingLine(Text, "sound-fx-volume", Audio.SoundFxVolume);
    AppendSettingLine(Text, "voices-volume", Audio.VoicesVolume);
    Text += "\n# * Video, Graphic display\n#\n";
    constexpr std::string_view DisplayKeys[] = {"shadow",     "reactor-fx",  "hud-green-info", "translucent-panel",
                                                "tv-borders", "low-details", "gamma-fx"};
    // Writes one line per flag, keyed by the flag's index into DisplayKeys.
    for (size_t Flag = 0; Flag < Settings.DisplayFlags.size(); ++Flag)
    {
        AppendSettingLine(Text, DisplayKeys[Flag], Settings.DisplayFlags[Flag]);
    }
    AppendSettingTriple(Text, "gamma", Settings.Gamma[0], Settings.Gamma[1], Settings.Gamma[2]);
    fmt::format_to(std::back_inserter(Text), "video-driver\t= {}\nvideo-driver-device\t= {}\n", Settings.VideoDriver,
                   Settings.VideoDriverDevice);
    AppendSettingTriple(Text, "video-driver-device-mode", Settings.VideoMode[0], Settings.VideoMode[1],
                        Settings.VideoMode[2]);
    // Written only when set, so a record that never saw the key does not gain it.
    if (Settings.UseExtendedMoviePlayer)
    {
        AppendSettingLine(Text, "use-extended-movie-player", *Settings.UseExtendedMoviePlayer);
    }
    // The level is written as a plain number, and the loader takes it back only when it lies in
    // 0..3.
    AppendSettingLine(Text, "difficulty-level", static_cast<int32_t>(Settings.DifficultyLevel));
    // Languages are written as names. Any value other than the second language is written as
    // English.
    fmt::format_to(std::back_inserter(Text), "session-name\t= {}\nlanguage\t= {}\nvoice-type\t= {}\n",
                   Settings.SessionName, LanguageName(Settings.Language), LanguageName(Settings.VoiceType));
    AppendBindings(Text, Settings);
    return Text;
}

bool WriteSettings(const FSettings& Settings, const FWriteFaults& Faults)
{
    const std::string Text = FormatSettingsText(Settings);
    // The text's bytes are handed over as a byte view of the string.
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Text.data());
    if (!WriteFileKeepingBackup(Settings.SettingsPath, std::span<const uint8_t>(Bytes, Text.size()), Faults))
    {
        // Standard error gets the path and the caller gets false; the old file stays in place.
        std::fprintf(stderr, "Cannot write %s\n", Settings.SettingsPath.string().c_str());
        return false;
    }
    return true;
}
