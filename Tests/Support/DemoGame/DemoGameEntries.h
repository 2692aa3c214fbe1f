#pragma once

// Every archive entry name and campaign fact the demo game folder writes, in
// one place: a new entry is one more line here and one more writer call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace DemoGame
{
// The campaign in play order: id, zone folder and level file name, so that
// zone + "\\" + file is the level path the game starts.
struct FCampaignLevel
{
    std::string_view Id;
    std::string_view Zone;
    std::string_view File;
};

inline constexpr std::array<FCampaignLevel, 24> CampaignLevels{{
    {"1.1", "underground", "t1u1"}, {"1.2", "cave", "t1c1"},        {"1.3", "cave", "t1c2"},
    {"1.4", "hitek", "t1h1"},       {"1.5", "hitek", "t1h2"},       {"2.1", "underground", "t2u1"},
    {"2.2", "underground", "t2u2"}, {"2.3", "cave", "t2c1"},        {"2.4", "cave", "t2c2"},
    {"2.5", "cave", "t2c3"},        {"2.6", "hitek", "t2h1"},       {"2.7", "hitek", "t2h2"},
    {"2.8", "cpu", "t2p1"},         {"3.1", "underground", "t3u1"}, {"3.2", "underground", "t3u2"},
    {"3.3", "underground", "t3u3"}, {"3.4", "cave", "t3c1"},        {"3.5", "cave", "t3c2"},
    {"3.6", "cave", "t3c3"},        {"3.7", "hitek", "t3h1"},       {"3.8", "hitek", "t3h2"},
    {"3.9", "hitek", "t3h3"},       {"3.10", "cpu", "t3p1"},        {"3.11", "cpu", "t3p2"},
}};

// The path the game starts a level by.
inline std::string LevelPath(std::string_view Zone, std::string_view File)
{
    return std::string(Zone) + "\\" + std::string(File);
}

inline std::string LevelPath(const FCampaignLevel& Level)
{
    return LevelPath(Level.Zone, Level.File);
}

inline constexpr std::array<std::string_view, 4> Zones{"underground", "cave", "hitek", "cpu"};

// Campaign levels (indices into CampaignLevels) that show one thing each.
// Level 1.1 opens with a briefing whose control lines name the bound keys.
inline constexpr size_t BriefingLevel = 0;
// Level 1.3 has a turret beside the player's start: an idle craft is shot
// down in about half a minute.
inline constexpr size_t TurretLevel = 2;
// Level 1.4 runs 160 tiles (10240 pixels) wide, past what four digits of
// the panel's coordinate readout hold; the start room stays where it is.
inline constexpr size_t WideLevel = 3;
inline constexpr uint32_t WideLevelColumns = 160;

// The three files of a game folder.
inline constexpr std::string_view DataArchiveFile = "qz-data.rsc";
inline constexpr std::string_view SlideArchiveFile = "qz-slide.rsc";
inline constexpr std::string_view IntroFile = "intro.avi";

// Start-up and settings.
inline constexpr std::string_view SettingsEntry = "QZCONF.TXT";
inline constexpr std::string_view DifficultyEntry = "common\\difficulty.3dc";
// A root text; the archive tools' round trip edits it.
inline constexpr std::string_view StartTextEntry = "start.txt";
inline constexpr std::string_view CommonClassLibrary = "common\\objects.3dc";

// Menus, fonts and the HUD panel.
inline constexpr std::string_view MenuGafEntry = "common\\data\\menu\\menu.gaf";
inline constexpr std::string_view MenuFontGafEntry = "common\\data\\menu\\v-menu.gaf";
inline constexpr std::string_view InventoryGafEntry = "common\\data\\menu\\v-inventory.gaf";
inline constexpr std::string_view PauseGafEntry = "common\\data\\menu\\pause.gaf";
inline constexpr std::string_view CursorGafEntry = "common\\data\\menu\\cursor.gaf";
inline constexpr std::string_view PanelGafEntry = "common\\data\\panel\\panel.gaf";
inline constexpr std::string_view PanelFontGafEntry = "common\\data\\panel\\v-panel.gaf";

// Extras: story, credits, the end, scores.
inline constexpr std::string_view StoryPictureEntry = "common\\data\\extra\\story.tga";
inline constexpr std::string_view TheEndPictureEntry = "common\\data\\extra\\theend.tga";
inline constexpr std::string_view BonusFontGafEntry = "common\\data\\extra\\v-bonus.gaf";
inline constexpr std::string_view ScoreGafEntry = "common\\data\\extra\\score.gaf";
inline constexpr std::string_view GameOverGafEntry = "common\\data\\extra\\game-over.gaf";
inline constexpr std::string_view FailedGafEntry = "common\\data\\extra\\failed.gaf";
inline constexpr std::string_view CreditsGafEntry = "common\\data\\extra\\credits.gaf";
// "{}" is the language code.
inline constexpr std::string_view StoryTextPattern = "common\\data\\extra\\story-{}.txt";
inline constexpr std::string_view CreditsTextPattern = "common\\data\\extra\\credits-{}.txt";
inline constexpr std::string_view TheEndTextPattern = "common\\data\\extra\\theend-{}.txt";
inline constexpr std::string_view TheEndSecondTextPattern = "common\\data\\extra\\theend-{}-2.txt";
// A level's briefing: the level path, then the language code.
inline constexpr std::string_view BriefingTextPattern = "{}-{}.txt";
inline constexpr std::array<std::string_view, 2> LanguageCodes{"en", "fr"};

// Objects and effects that every level shares.
inline constexpr std::string_view SurpriseGafEntry = "common\\data\\object\\item\\surprise.gaf";
inline constexpr std::string_view DarkZoneGafEntry = "common\\data\\object\\fx\\darkzone.gaf";
inline constexpr std::string_view TimeWarpGafEntry = "common\\data\\object\\fx\\time-warp.gaf";
inline constexpr std::string_view PlayerCraftGafEntry = "common\\data\\object\\talox\\qz.gaf";

// The recorded demo the menu plays, and its level.
inline constexpr std::string_view DemoRecordingEntry = "cave\\demo.3dr";
inline constexpr std::string_view DemoLevelZone = "cave";
inline constexpr std::string_view DemoLevelFile = "demo";
// A level to look around in: it has no player start.
inline constexpr std::string_view TourLevelZone = "cave";
inline constexpr std::string_view TourLevelFile = "tour";

// Sounds live under this folder.
inline constexpr std::string_view SoundFolder = "common\\data\\sound\\";
} // namespace DemoGame
