#pragma once

// The option pages. Each runs its page until Back (or until the window
// closes), edits the one settings record of the process in place and
// applies what has a live effect at once; only the root page writes the
// settings file, when it ends.

#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Options/OptionsContext.h"
#include "Profile/Settings/Settings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FRenderer;

// The root page: video, audio, control, user settings and language.
// bInGame locks the player name.
void RunOptionsMenu(const FOptionsContext& Context, FSettings& Settings, bool bInGame);
// The root page's rows; the Audio help tells whether sound runs now.
FMenu MakeOptionsRootPage();
void RunLanguageMenu(const FOptionsContext& Context, FSettings& Settings);

// Video, details and gamma.
void RunVideoMenu(const FOptionsContext& Context, FSettings& Settings);
void RunDetailsMenu(const FOptionsContext& Context, FSettings& Settings);
std::string GraphicDetailsLabel(const FSettings& Settings);
// The gamma slider's live step: moves the three colour offset levels
// together so that the first matches the slider.
void ApplyGammaSlider(FRenderer& Renderer, int32_t Value);
void RunGammaSlider(const FOptionsContext& Context, FSettings& Settings);

// Audio.
void RunAudioMenu(const FOptionsContext& Context, FSettings& Settings);
void RunMusicMenu(const FOptionsContext& Context, FSettings& Settings);
void SetMusicMenuItems(FMenu& Menu, const FSettings& Settings);
void RunSoundMenu(const FOptionsContext& Context, FSettings& Settings);
void RunVolumeMenu(const FOptionsContext& Context, FSettings& Settings, std::string Header2,
                   int32_t Sound::FAudioSettings::*Member);
// The volume slider's live step: the member from a 0..100 value, heard at once.
void StoreVolumeSetting(FSettings& Settings, int32_t Sound::FAudioSettings::*Member, int32_t Value);
// Hands the switches, volumes and voice type to the running sound system.
void ApplyAudioToSoundSystem(const FSettings& Settings);

// Control and key pages.
void RunKeySettingsMenu(const FOptionsContext& Context, FSettings& Settings);
void DirectionLabel(FMenu& Menu, const FSettings& Settings);

struct FKeySettingsPage
{
    // Key-page rows of the page's action items, in order.
    std::vector<size_t> Rows;
    // The first row of the following page; the row count when there is none.
    size_t NextRow = 0;
};

FKeySettingsPage BuildKeySettingsPage(FMenu& Menu, const FSettings& Settings, const FOptionsInput& Input,
                                      size_t StartRow);
void RunKeyPages(const FOptionsContext& Context, FSettings& Settings);

// User settings: player name and difficulty.
struct FDifficultyName
{
    std::string_view Name;
    std::string_view Help;
};

extern const std::array<FDifficultyName, 4> DifficultyNames;

void RunUserSettingsMenu(const FOptionsContext& Context, FSettings& Settings, bool bInGame);
void SetUserSettingsItems(FMenu& Menu, const FSettings& Settings, bool bInGame);
void RunNameMenu(const FOptionsContext& Context, FSettings& Settings);
void SetNameMenuItems(FMenu& Menu, const FSettings& Settings);
