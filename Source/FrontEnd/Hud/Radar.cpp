/*
 * Gathers radar dots from the level's placed objects. Each object takes its live position from the
 * runtime object that carries its placed index. An object is dropped when it is removed, inactive,
 * of a hidden kind, too far from the player, or an item that is not a key. The rest become dots,
 * scaled one radar pixel to 32 level pixels and placed about the radar centre.
 */
#include "FrontEnd/Hud/Radar.h"

#include "Core/Truncation.h"
#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace
{
constexpr int64_t TileWidth = 64;
constexpr int64_t TileHeight = 32;
constexpr int64_t ColumnReach = 15;
constexpr int64_t RowReach = 30;
// 960 level pixels, squared.
constexpr double ReachSquared = 921600.0;
constexpr double RadarScale = -0.03125;
constexpr int64_t RadarCentreX = 72;
constexpr int64_t RadarBottom = 480;
constexpr int64_t RadarCentreFromBottom = 59;

// Kinds that never show on the radar (exact, case-sensitive).
constexpr std::array<std::string_view, 4> HiddenKinds = {"ammo", "fx", "gate", "thing"};

// Positions are floats that a broken level file can make anything; they
// convert as the game's own conversions do, without undefined behaviour.
int64_t Truncate(double Value)
{
    return TruncateToInt32(Value);
}

bool IsHiddenKind(std::string_view Kind)
{
    return std::find(HiddenKinds.begin(), HiddenKinds.end(), Kind) != HiddenKinds.end();
}

int32_t ToScreen(int64_t Value)
{
    // Clamping keeps an out-of-range offset at the int32 edge instead of letting it wrap.
    constexpr int64_t Lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t Highest = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(Value, Lowest, Highest));
}

ERadarBlipKind KindOf(const FPlacedObject& Placed, bool bPlayer, bool bKey)
{
    if (bPlayer)
    {
        return ERadarBlipKind::Player;
    }
    if (Placed.SubType == "lift")
    {
        return ERadarBlipKind::Lift;
    }
    return bKey ? ERadarBlipKind::Key : ERadarBlipKind::Other;
}
} // namespace

std::vector<FRadarBlip> CollectRadarBlips(const FLevel& Level, std::span<const FObject> Objects, float PlayerX,
                                          float PlayerY, uint64_t PlayerIndex)
{
    const std::vector<FPlacedObject>& Placed = Level.PlacedObjects;
    // A later object with the same placed index replaces an earlier one.
    std::vector<const FObject*> ByPlaced(Placed.size(), nullptr);
    for (const FObject& Object : Objects)
    {
        // Runtime objects whose placed index is past the end of the list are ignored.
        if (Object.PlacedIndex < ByPlaced.size())
        {
            ByPlaced[Object.PlacedIndex] = &Object;
        }
    }
    // Tile columns and rows use truncating division, so a player at X 1000 is in column 15.
    const int64_t PlayerColumn = Truncate(PlayerX) / TileWidth;
    const int64_t PlayerRow = Truncate(PlayerY) / TileHeight;
    std::vector<FRadarBlip> Blips;
    for (size_t Index = 0; Index < Placed.size(); ++Index)
    {
        const FPlacedObject& Object = Placed[Index];
        const FObject* Runtime = ByPlaced[Index];
        const bool bPlayer = Index == PlayerIndex;
        // The player's own placed object goes through these same filters, so a removed or hidden
        // player object gets no dot.
        if (Object.bRemoved || IsHiddenKind(Object.SubType) || (Runtime && Runtime->bInactive))
        {
            continue;
        }
        float X = Object.X;
        float Y = Object.Y;
        if (bPlayer)
        {
            X = PlayerX;
            Y = PlayerY;
        }
        else if (Runtime)
        {
            X = Runtime->Motion.Position.X;
            Y = Runtime->Motion.Position.Y;
        }
        const float Dx = X - PlayerX;
        const float Dy = Y - PlayerY;
        // Both the tile box and the round reach must hold. At X 2000, against a player at 1000,
        // the column gap is 31 - 15 = 16, which exceeds 15. The negated comparison also rejects
        // NaN distances, since any comparison with NaN is false.
        if (std::abs(Truncate(X) / TileWidth - PlayerColumn) > ColumnReach ||
            std::abs(Truncate(Y) / TileHeight - PlayerRow) > RowReach ||
            !(double(Dx) * Dx + double(Dy) * Dy < ReachSquared))
        {
            continue;
        }
        const bool bItem = Object.SubType == "item";
        // Items show only when their class has a Key type, and then they show as key dots.
        if (bItem && !Object.Class.FindType("Key"))
        {
            continue;
        }
        // The negative scale and the subtraction cancel in sign. An object 320 pixels right of the
        // player sits at x 72 + 10 = 82, and the player's own dot is at (72, 421).
        Blips.push_back({ToScreen(RadarCentreX - Truncate(double(Dx) * RadarScale)),
                         ToScreen(RadarBottom - Truncate(double(Dy) * RadarScale) - RadarCentreFromBottom),
                         KindOf(Object, bPlayer, bItem)});
    }
    return Blips;
}
