#pragma once

// The player's settings: controls and their bindings, sound, display,
// language, difficulty and the player's name, as the settings text gives
// them over the built-in defaults. One record lives for the whole run and
// the option pages edit it in place.

#include "Game/Build/Difficulty.h"
#include "Services/Bindings.h"
#include "Services/DisplayFlags.h"
#include "Sound/Mixer/MixerTypes.h"
#include "Sound/System/AudioSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The sound switches and volumes are the sound system's own record, so the
// option pages hand them over without copying field by field.
using FAudioSettings = Sound::FAudioSettings;

// Language and voice values: 2 the second language (French voices), any
// other value English.
inline constexpr int32_t LanguageEnglish = 1;
inline constexpr int32_t LanguageSecond = 2;

struct FSettings
{
    std::filesystem::path SettingsPath;
    // The current player's session folder.
    std::filesystem::path PlayerFolder;
    std::string SessionName;
    EInputDevice InputDevice = EInputDevice::Keyboard;
    bool bAbsoluteCommand = false;
    // One set per device, each indexed by EAction.
    FBindingTable Bindings;
    std::array<bool, 7> DisplayFlags = {true, true, true, true, true, false, true};
    FAudioSettings Audio;
    int32_t VoiceType = LanguageEnglish;
    // The renderer's base colour offset per channel.
    std::array<int32_t, 3> Gamma = {0, 0, 0};
    // Easy, Normal, Hard, Insane.
    std::array<FDifficultyRow, 4> Difficulties;
    uint64_t FileDifficultyLevel = 1;
    // 0..3.
    uint64_t DifficultyLevel = 1;
    int32_t Language = LanguageEnglish;
    std::string VideoDriver;
    std::string VideoDriverDevice;
    // Width, height, bits.
    std::array<int32_t, 3> VideoMode = {640, 480, 16};
    std::optional<bool> UseExtendedMoviePlayer;
    // Lasts for the run only; never written.
    Sound::FDeviceSettings SoundDevice;

    FSettings();

    const FDifficultyRow& CurrentDifficulty() const;
    // Keyboard set first; the mouse set follows, then the joystick set.
    const FBindingTable& KeyBindings() const { return Bindings; }
    // The name becomes current; its folder sits beside the current one.
    void SetPlayerName(std::string Name);
};

// The settings key of an action row; empty for row 0.
std::string_view ActionKey(size_t Row);

// Not empty, and none of \ / : * ? " < > | and the full stop, nor a control
// character.
bool IsValidPlayerName(std::string_view Name);

// The user's name cut to 14 characters when it makes a valid name, else
// "Player".
std::string DefaultPlayerName();
