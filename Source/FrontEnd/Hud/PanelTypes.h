#pragma once

// The value types the HUD panel shares with the level loop: which sheet a
// panel draw command uses, a radar dot, and the player's figures the panel
// shows.

#include <cstdint>
#include <vector>

// A panel draw command's Source: the bitmap list (and so the level loop's
// sheet) that its frame indexes.
enum class EPanelSheet : uint8_t
{
    Panel = 0,
    Overlay = 1,
    // Not a panel list: the level loop's four one-pixel colours, frames 1..4
    // red, green, yellow, blue.
    Colours = 2,
    Bonus = 3,
    Icons = 4,
    Surprise = 5,
};

inline constexpr uint32_t PanelSheetCount = 6;

// The value + 1 is the dot's frame in the colour sheet.
enum class ERadarBlipKind : uint8_t
{
    Other = 0,
    Player = 1,
    Key = 2,
    Lift = 3,
};

struct FRadarBlip
{
    // Logical screen pixels.
    int32_t X = 0;
    int32_t Y = 0;
    ERadarBlipKind Kind = ERadarBlipKind::Other;

    bool operator==(const FRadarBlip&) const = default;
};

// The panel's only view of the game, filled each frame by the level loop.
struct FPanelStatus
{
    float Shield = 0;
    float ShieldMax = 0;
    float Energy = 0;
    float EnergyMax = 0;
    float Money = 0;
    // Ammunition of the current weapon slot.
    float Ammo = 0;
    float Speed = 0;
    // The player's screen position.
    float X = 0;
    float Y = 0;
    int32_t Killed = 0;
    int32_t EnemiesLeft = 0;
    // World time.
    uint32_t TimeMs = 0;
    // 1..9; anything else shows no weapon.
    uint64_t WeaponSlot = 0;
    // The low-speed toggle is on.
    bool LowSpeed = false;
    // An enemy has locked on to the player.
    bool Locked = false;
    bool SurpriseActive = false;
    // Remaining time of every started surprise.
    std::vector<int32_t> SurpriseTimesMs;
};

// Shield at or below one per cent of a non-zero maximum.
bool IsShieldLow(const FPanelStatus& Status);
