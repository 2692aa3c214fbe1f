#pragma once

// The player's settings: controls and their bindings, sound, display,
// language, difficulty and the player's name, as the settings text gives
// them over the built-in defaults. One record lives for the whole run and
// the option pages edit it in place.

#include "Game/Build/Difficulty.h"
#include "Sound/MixerTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The controls in use, with the values of the settings file. The game
// flow's input layer numbers its devices and binding rows the same way, so
// its tables and these convert row for row.
enum class EControlDevice : uint8_t
{
    Keyboard = 1,
    Joystick = 2,
    Mouse = 3,
};

// Row of an action in each binding block.
enum EBindingRow : uint8_t
{
    ActionNone = 0,
    ActionFire = 1,
    ActionForward = 2,
    ActionBackward = 3,
    ActionLeft = 4,
    ActionRight = 5,
    ActionStrafeLeft = 6,
    ActionStrafeRight = 7,
    ActionNextWeapon = 8,
    ActionToggleHiLoSpeed = 9,
    ActionMap = 10,
    ActionInventory = 11,
    ActionHelp = 12,
    ActionPause = 13,
    ActionCyclePanels = 14,
    ActionMenu = 15,
    ActionWeapon1 = 16,
    ActionWeapon9 = 24,
    ActionPanelHelp = 25,
};

inline constexpr size_t BindingRowCount = 26;
inline constexpr size_t BindingDeviceCount = 3;
// Set in Code: the settings text cannot change the binding. Never part of a
// code: readers mask it off.
inline constexpr uint32_t FixedBindingBit = 0x80000000u;

// An action follows Code alone when SecondCode is 0, else Code only while
// SecondCode is held.
struct FKeyBinding
{
    int32_t Code = 0;
    int32_t SecondCode = 0;

    bool IsFixed() const { return (static_cast<uint32_t>(Code) & FixedBindingBit) != 0; }
    friend bool operator==(const FKeyBinding&, const FKeyBinding&) = default;
};

// Blocks of 26 rows in the order keyboard, mouse, joystick.
using FKeyBindingTable = std::array<FKeyBinding, BindingRowCount * BindingDeviceCount>;

struct FAudioSettings
{
    bool bMusic = true;
    bool bSoundFx = true;
    bool bVoices = true;
    // 0..65535.
    int32_t MusicVolume = 65535;
    int32_t SoundFxVolume = 32767;
    int32_t VoicesVolume = 65535;
};

enum EDisplayFlag : uint8_t
{
    DisplayShadow = 0,
    DisplayReactorFx = 1,
    DisplayHudGreenInfo = 2,
    DisplayTranslucentPanel = 3,
    DisplayTvBorders = 4,
    DisplayLowDetails = 5,
    DisplayGammaFx = 6,
};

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
    EControlDevice InputDevice = EControlDevice::Keyboard;
    bool bAbsoluteCommand = false;
    FKeyBindingTable Bindings;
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
    // Keyboard row 0; the mouse block follows, then the joystick block.
    const FKeyBinding* KeyBindings() const { return Bindings.data(); }
    // The 26 rows of one device.
    std::span<const FKeyBinding, BindingRowCount> DeviceBindings(EControlDevice Device) const;
    std::span<FKeyBinding, BindingRowCount> DeviceBindings(EControlDevice Device);
    // The name becomes current; its folder sits beside the current one.
    void SetPlayerName(std::string Name);
};

// Block index of a device: keyboard 0, mouse 1, joystick 2.
size_t BindingBlockIndex(EControlDevice Device);

// The built-in bindings of all three devices.
const FKeyBindingTable& DefaultBindings();

// The settings key of an action row; empty for row 0.
std::string_view ActionKey(size_t Row);

// Not empty, and none of \ / : * ? " < > | and the full stop, nor a control
// character.
bool IsValidPlayerName(std::string_view Name);

// The user's name cut to 14 characters when it makes a valid name, else
// "Player".
std::string DefaultPlayerName();
