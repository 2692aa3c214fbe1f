#pragma once

// The option pages run as a player runs them: a scripted menu host clicks
// rows, a script of held keys feeds the key capture, the pages draw on a
// recording renderer with the demo game's menu art, and the settings file
// and the player folders live in a temporary game folder.

#include "../../ScriptedMenuHost.h"
#include "Core/Random.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "Profile/Settings/SettingsFile.h"
#include "Services/GameFolder.h"
#include "Services/ProcessGlobals.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/System/SoundSystem.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

namespace OptionsTest
{
// Page geometries, for clicking rows.
inline FMenu StandardPage()
{
    return FMenu("", "");
}

inline FMenu CompactPage()
{
    return MakeCompactMenu("", "");
}

inline FMenu ControlPage()
{
    FMenu Menu("", "/Control");
    Menu.Top -= 8;
    Menu.LineHeight = 40;
    return Menu;
}

inline FCaptureSnapshot HoldingKeys(std::vector<int32_t> Codes)
{
    return {.HeldKeys = std::move(Codes)};
}

// Keys held, all gone down since the last pump.
inline FCaptureSnapshot PressingKeys(std::vector<int32_t> Codes)
{
    return {.HeldKeys = Codes, .NewKeys = Codes};
}

inline FCaptureSnapshot HoldingMouse(size_t Button, std::vector<int32_t> Codes = {})
{
    FCaptureSnapshot Snapshot{.HeldKeys = std::move(Codes)};
    Snapshot.MouseButtons[Button] = true;
    return Snapshot;
}

// Restores the process-wide values the pages change.
struct FGlobalsGuard
{
    std::filesystem::path SavedFolder = GameFolder;
    uint8_t SavedLanguage = TextLanguage;
    FSoundSystem* SavedSystem = ActiveSoundSystem;
    Sound::FMixer* SavedMixer = Sound::gMixer;
    bool SavedPointer = bMenuPointerShown;

    ~FGlobalsGuard()
    {
        GameFolder = SavedFolder;
        TextLanguage = SavedLanguage;
        ActiveSoundSystem = SavedSystem;
        Sound::gMixer = SavedMixer;
        bMenuPointerShown = SavedPointer;
    }
};

class OptionsPages : public ::testing::Test
{
protected:
    FGlobalsGuard Guard;
    Fixture::FTempFolder Folder;
    MenuTest::FMenuFixture Fixture;
    MenuTest::FScriptedMenuHost Script;
    FMenuHost Host;
    FRandom Random;
    FSettings Settings;
    // What the key capture sees from a frame on, by frame index.
    std::map<size_t, FCaptureSnapshot> Held;

    OptionsPages()
    {
        GameFolder = Folder.Path();
        ActiveSoundSystem = nullptr;
        TextLanguage = 1;
        Settings.SettingsPath = Folder.Path() / "qzconf.txt";
        Settings.SessionName = "Pilot";
        Settings.PlayerFolder = Folder.Path() / "session" / "Pilot";
    }

    // Clicks a row of a page with this geometry.
    void Pick(const FMenu& Geometry, uint64_t Row)
    {
        const FMenuCursor Centre = RowCentre(Geometry, Row);
        Script.Click(Centre.X, Centre.Y).Wait(1);
    }

    void Escape() { Script.Tap(&FMenuKeys::bEscape).Wait(1); }

    // From the next scripted frame on, the capture sees these inputs.
    void HoldForCapture(FCaptureSnapshot Snapshot, size_t Frames = 2)
    {
        Held[Script.Frames.size()] = std::move(Snapshot);
        Script.Wait(Frames);
        Held[Script.Frames.size()] = {};
    }

    FCaptureSnapshot CaptureAt(size_t Frame) const
    {
        const auto It = Held.upper_bound(Frame);
        return It == Held.begin() ? FCaptureSnapshot{} : std::prev(It)->second;
    }

    FOptionsContext Context()
    {
        Host = Script.Host();
        FOptionsInput Input;
        Input.ReadCapture = [this] { return CaptureAt(Script.FramesPumped()); };
        Input.BindingName = [](const FInputBinding& Binding)
        { return fmt::format("{}+{}", BindingCode(Binding.Primary), Binding.Secondary); };
        for (const auto& [Action, Name] :
             std::initializer_list<std::pair<EAction, const char*>>{{EAction::Fire, "Fire"},
                                                                    {EAction::NextWeapon, "Next Weapon"},
                                                                    {EAction::Inventory, "Inventory"},
                                                                    {EAction::Map, "Map"},
                                                                    {EAction::Menu, "Menu"},
                                                                    {EAction::Pause, "Pause"},
                                                                    {EAction::ToggleHiloSpeed, "High/Low Speed"},
                                                                    {EAction::Forward, "Forward"},
                                                                    {EAction::Backward, "Backward"},
                                                                    {EAction::Left, "Left"},
                                                                    {EAction::Right, "Right"},
                                                                    {EAction::StrafeLeft, "Strafe Left"},
                                                                    {EAction::StrafeRight, "Strafe Right"},
                                                                    {EAction::CyclePanels, "Panel Config."}})
        {
            Input.KeyRows.push_back({Action, Name});
        }
        return FOptionsContext{{Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Random}, std::move(Input)};
    }

    FBindingSet& Keyboard() { return BindingSetOf(Settings.Bindings, EInputDevice::Keyboard); }
};

// Own key codes used in the tests.
inline constexpr int32_t KeyOne = 49;
inline constexpr int32_t KeyA = 65;
inline constexpr int32_t KeyLeftShift = 30;
inline constexpr int32_t KeyLeftCtrl = 34;
} // namespace OptionsTest
