/*
 * Runs the options root page and the language page. The root page sends each chosen row to its
 * sub-page, all of which edit the same settings record. It writes the settings once its loop ends,
 * whether by Back or by a closed window. The language page switches both the stored language and
 * the live text language, and refuses the second language when the art lacks extended glyphs.
 */
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/SettingsFile.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"

namespace
{
// Values follow the item order of MakeOptionsRootPage, so a chosen index casts straight to a row.
enum class ERootRow : uint64_t
{
    Video = 0,
    Audio = 1,
    Control = 2,
    UserSettings = 3,
    Language = 4,
};

void RunRootRow(const FOptionsContext& Context, FSettings& Settings, bool bInGame, ERootRow Row)
{
    switch (Row)
    {
    case ERootRow::Video:
        RunVideoMenu(Context, Settings);
        break;
    case ERootRow::Audio:
        // Without a running sound system the Audio row does nothing, and its help says so.
        if (ActiveSoundSystem)
        {
            RunAudioMenu(Context, Settings);
        }
        break;
    case ERootRow::Control:
        RunKeySettingsMenu(Context, Settings);
        break;
    case ERootRow::UserSettings:
        // bInGame reaches the user settings page, where it locks the name row.
        RunUserSettingsMenu(Context, Settings, bInGame);
        break;
    case ERootRow::Language:
        RunLanguageMenu(Context, Settings);
        break;
    }
}
} // namespace

FMenu MakeOptionsRootPage()
{
    FMenu Menu("", "");
    Menu.Items = {
        {"Video", "Details, Device, Video Mode, Gamma."},
        {"Audio", ActiveSoundSystem ? "Music, Sound FX, Quality, Frequency, Mono/Stereo."
                                    : "Sound driver (DirectSound) is unavalaible."},
        {"Control", "Input device, Key settings."},
        {"User settings", "User name, Game difficulty level."},
        {"Language", "English."},
    };
    Menu.AddBack("");
    return Menu;
}

void RunOptionsMenu(const FOptionsContext& Context, FSettings& Settings, bool bInGame)
{
    const FDialogContext& Page = Context.Page;
    // Built once: the Audio row's help tells whether sound ran when the
    // options opened.
    const FMenu Menu = MakeOptionsRootPage();
    for (;;)
    {
        const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
        if (!Chosen || Chosen == Menu.BackItem)
        {
            // break rather than return, so the settings are written on every way out of the loop.
            break;
        }
        RunRootRow(Context, Settings, bInGame, static_cast<ERootRow>(*Chosen));
    }
    WriteSettings(Settings);
}

void RunLanguageMenu(const FOptionsContext& Context, FSettings& Settings)
{
    const FDialogContext& Page = Context.Page;
    // Only the Russian name is translated; any value other than Russian shows as English.
    const std::string_view Current =
        TextLanguage == static_cast<uint8_t>(ELanguage::Russian) ? Translate("Russian") : "English";
    const std::string Help = FormatText("Current language is %s.", {Current});
    FMenu Menu("", "/Language");
    Menu.Items = {{"English", Help}, {"Russian", Help}};
    Menu.AddBack("");
    const auto Chosen = RunMenu(Page.Host, Page.Renderer, Page.Art, Page.Sheets, Menu, Page.Random);
    if (!Chosen || Chosen == Menu.BackItem)
    {
        return;
    }
    // Row 0 maps to ELanguage value 1 and row 1 to value 2; Back was filtered out above.
    const auto Language = static_cast<ELanguage>(*Chosen + 1);
    // The second language needs the fonts' Cyrillic glyphs to be readable.
    if (Language == ELanguage::English || Page.Art.HasExtendedGlyphs())
    {
        // The settings record and the live text language change together, so the text switches at
        // once and the choice is saved with the settings.
        Settings.Language = static_cast<int32_t>(Language);
        TextLanguage = static_cast<uint8_t>(Language);
    }
}
