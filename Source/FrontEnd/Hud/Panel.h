#pragma once

// The in-game head-up display: gauges, readouts, lamps, the weapon icon, the
// pictures around the radar, screen borders, and the fonts with which the
// level loop writes its briefing page, messages and text screens. Each frame
// the panel turns an FPanelStatus into draw commands; it draws nothing
// itself.

#include "Core/Random.h"
#include "FrontEnd/Hud/PanelTypes.h"
#include "Game/Messages/TextColour.h"
#include "Render/DrawCommand.h"
#include "Resources/Gaf/GafTypes.h"
#include "Services/DisplayFlags.h"
#include "Sound/Positional/AnimationState.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FMessageList;
class FResourceArchive;
struct FPanelHelpEntry;

// One animated picture of the panel.
struct FPanelSlot
{
    // The list the frames' bitmap indices point into.
    EPanelSheet Sheet = EPanelSheet::Panel;
    // No frames: an empty slot that draws nothing.
    FGafAnimation Animation;
    FAnimationState State;
};

inline constexpr size_t PanelSlotCount = 26;
inline constexpr size_t WeaponIconCount = 9;
inline constexpr uint32_t ShowAll = 0xFFFFFFFF;

struct FTextLayout
{
    std::optional<int32_t> WrapX;
};

class FPanel
{
public:
    FPanel() = default;
    FPanel(FPanel&&) = default;
    FPanel& operator=(FPanel&&) = default;
    FPanel(const FPanel&) = delete;
    FPanel& operator=(const FPanel&) = delete;

    std::vector<FBitmap> PanelBitmaps;
    std::vector<FBitmap> OverlayBitmaps;
    std::vector<FBitmap> BonusBitmaps;
    std::vector<uint32_t> PanelGlyphWidths;
    std::vector<uint32_t> BonusGlyphWidths;
    // At least 3 and 6 after a load.
    std::vector<FGafFont> PanelFonts;
    std::vector<FGafFont> BonusFonts;
    // The nine weapon-icon files' bitmaps, appended in icon order.
    std::vector<FBitmap> IconBitmaps;
    std::vector<FBitmap> SurpriseBitmaps;
    // Slot j holds animation j of panel.gaf or v-panel.gaf.
    std::array<FPanelSlot, PanelSlotCount> Slots;
    // Slot i holds the icon of weapon slot i + 1.
    std::array<FPanelSlot, WeaponIconCount> IconSlots;
    // 0 nothing (but surprise timers), 1 one text line, 2 gauges, 3 upper
    // panels, 4 radar and speed, 5 main lower panel.
    int32_t Level = 5;
    // The direction of a forward step.
    int32_t LevelStep = -1;
    FDisplayFlags DisplayFlags = {true, true, true, true, true, false, true};

    void SetDisplayFlags(const FDisplayFlags& Flags) { DisplayFlags = Flags; }
    int32_t GetLevel() const { return Level; }
    // Cycles through the levels, reflecting at 0 and 5.
    void StepLevel(bool bBackwards);
    // The bitmap list of an EPanelSheet value; PanelBitmaps for any value
    // without a list of its own.
    std::span<const FBitmap> SpritesOfKind(uint8_t Kind) const;

    // Advances the animations that are on show.
    void Update(const FPanelStatus& Status, int32_t ElapsedMs, FRandom& Random);
    std::vector<FDrawCommand> Draw(const FPanelStatus& Status, std::span<const FRadarBlip> Blips, int32_t Width,
                                   FRandom& Random) const;

    // Frame 0 is the slot's current frame.
    void DrawSlot(std::vector<FDrawCommand>& Commands, const FPanelSlot& Slot, float X, float Y, uint32_t Frame,
                  uint32_t ShownWidth = ShowAll) const;
    void DrawStretched(std::vector<FDrawCommand>& Commands, const FPanelSlot& Slot, float X, float Y, float ScaleX,
                       float ScaleY) const;
    // Of the bitmap of the slot's first frame; (0, 0) when there is none.
    std::pair<uint32_t, uint32_t> FirstFrameSize(const FPanelSlot& Slot) const;
    // The pixels of a gauge bar shown for value of maximum: 1 at 0, the bar's
    // whole width at the maximum.
    uint32_t GaugeFill(const FPanelSlot& Slot, float Value, float Maximum) const;

    // Glyph commands of a 1-based panel or bonus font; nothing when the font
    // is missing.
    void DrawText(std::vector<FDrawCommand>& Commands, EPanelSheet Sheet, uint32_t Font, int32_t X, int32_t Y,
                  std::string_view Text, const FTextColour& Colour, const FTextLayout& Layout = {},
                  int32_t* EndX = nullptr) const;
    // A line of a text screen.
    std::vector<FDrawCommand> DrawScreenText(std::string_view Text, int32_t X) const;
    // The first Shown characters of the briefing page.
    std::vector<FDrawCommand> BuildTextPage(std::string_view Text, uint64_t Shown, int32_t Width) const;
    // The briefing page's tiled background.
    std::vector<FDrawCommand> BuildTiledPattern(int32_t Width) const;

    // Keeps the lock and low-shield warnings on screen while they hold.
    void PostWarnings(const FPanelStatus& Status, FMessageList& Messages) const;
    // The labels of the panel's parts with leader lines to them.
    std::vector<FDrawCommand> BuildHelpOverlay(int32_t Width) const;
    // Appends an entry's label and stores the x after it in LabelEnd.
    void DrawHelpLabel(const FPanelHelpEntry& Entry, int32_t Width, std::vector<FDrawCommand>& Commands,
                       int32_t& LabelEnd) const;

private:
    void AppendPanelText(std::vector<FDrawCommand>& Commands, uint32_t Font, int32_t X, int32_t Y,
                         std::string_view Text) const;
    void DrawBorders(std::vector<FDrawCommand>& Commands, int32_t Width) const;
    void DrawUpperLeft(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status) const;
    void DrawGauges(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const;
    void DrawUpperRight(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width,
                        FRandom& Random) const;
    void DrawRadar(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status,
                   std::span<const FRadarBlip> Blips) const;
    void DrawLowerPanel(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const;
    void DrawTextLine(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status) const;
    void DrawSurpriseTimes(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const;
};

std::expected<FPanel, std::string> LoadPanel(const FResourceArchive& Archive);
