#pragma once

// The level map that a player can pay to see: a picture of the whole level's
// terrain fitted to the screen, opened only with enough cash and charged
// while it shows. The picture is made when the map opens and released when
// it closes, so opening it again and again never fills the renderer's
// texture table.

#include "Render/RenderTypes.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>

class FMessageList;
class FPanel;
class FRenderer;
struct FLevel;

inline constexpr float MapOpeningCash = 21000.0f;
inline constexpr int32_t MapCharge = 30;

struct FLevelMap
{
    bool bShown = false;
    std::optional<FSpriteSheet> Picture;
    // The panel's level while the map is closed.
    int32_t KeptPanelLevel = 5;
};

// What the map reads and changes besides its own state.
struct FLevelMapContext
{
    FLevelMap& Map;
    float& Money;
    const FLevel& Level;
    float ViewWidth = 640.0f;
    FRenderer& Renderer;
    FPanel* Panel = nullptr;
    FMessageList& Messages;
    std::string_view PlayerName;
};

// The notice, written and spoken, that the map costs more than the player has.
void ShowNeedMoreCash(FMessageList& Messages, float ViewWidth, std::string_view PlayerName);
void ToggleMap(FLevelMapContext& Context);
// One charge while the map shows.
void ChargeMap(FLevelMapContext& Context);
// The fitted picture of the level's terrain; pixels no block paints keep the
// key colour.
FBitmap BuildMapPicture(const FLevel& Level, float ViewWidth);
// Frees the picture's texture; the map shows no more.
void ReleaseMapPicture(FLevelMap& Map, FRenderer& Renderer);
// Between frames: the picture of a map that closed itself (out of cash) goes.
void ReleaseClosedMap(FLevelMap& Map, FRenderer& Renderer);
