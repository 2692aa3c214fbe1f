/*
 * Turns an FPanelStatus into the panel's draw commands, one part after another according to Level
 * and the display flags. Each part appends to one shared command list through DrawSlot,
 * DrawStretched or AppendPanelText, so the order of calls in Draw is the order of the commands.
 * Pieces on the right or at the bottom are placed at the last column, Width - 1, or the last row,
 * 479, of a 480-row view. The only outside state touched is the FRandom draw for the ammunition
 * lamp; the panel itself is only read.
 */
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelReadouts.h"
#include "FrontEnd/Hud/PanelSlots.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Resources/Text/TextFormat.h"

namespace
{

constexpr float Bottom = 479;
// Draw flags of the lower panel: 5 drawn see-through, 1 opaque.
constexpr uint32_t TranslucentFlags = 5;
constexpr uint32_t OpaqueFlags = 1;
constexpr float TranslucentAlpha = 128.0f / 255.0f;

constexpr uint32_t MoneyFont = 1;
constexpr uint32_t AmmoFont = 1;
constexpr uint32_t SpeedFont = 2;
constexpr uint32_t SmallFont = 3;

const FTextColour White{255, 0xFFFFFF, 0};

float Right(int32_t Width)
{
    return float(Width - 1);
}
} // namespace

void FPanel::AppendPanelText(std::vector<FDrawCommand>& Commands, uint32_t Font, int32_t X, int32_t Y,
                             std::string_view Text) const
{
    // Panel-sheet fonts in white, unwrapped, with the end x discarded.
    DrawText(Commands, EPanelSheet::Panel, Font, X, Y, Text, White);
}

std::vector<FDrawCommand> FPanel::Draw(const FPanelStatus& Status, std::span<const FRadarBlip> Blips, int32_t Width,
                                       FRandom& Random) const
{
    std::vector<FDrawCommand> Commands;
    // One command per radar blip, plus room for the fixed pieces and readouts.
    Commands.reserve(64 + Blips.size());
    // Borders need level 1 and the TV border flag. The single status line stands in for the rest
    // only at level 1, while surprise timers show at every level, even 0.
    if (Level >= 1 && DisplayFlags[DisplayTvBorders])
    {
        DrawBorders(Commands, Width);
    }
    if (Level >= 3)
    {
        DrawUpperLeft(Commands, Status);
    }
    if (Level >= 2)
    {
        DrawGauges(Commands, Status, Width);
    }
    if (Level >= 3)
    {
        DrawUpperRight(Commands, Status, Width, Random);
    }
    if (Level >= 4)
    {
        DrawRadar(Commands, Status, Blips);
    }
    if (Level == 5)
    {
        DrawLowerPanel(Commands, Status, Width);
    }
    if (Level == 1)
    {
        DrawTextLine(Commands, Status);
    }
    if (Status.SurpriseActive)
    {
        DrawSurpriseTimes(Commands, Status, Width);
    }
    return Commands;
}

void FPanel::DrawBorders(std::vector<FDrawCommand>& Commands, int32_t Width) const
{
    const uint32_t TopWidth = FirstFrameSize(Slots[PanelSlot::TopBorder]).first;
    const uint32_t SideHeight = FirstFrameSize(Slots[PanelSlot::LeftBorder]).second;
    // The top and bottom borders stretch to the view width and the sides to 480 rows, so a
    // 320-pixel top border at Width 640 gives Across 2. A missing bitmap reports size 0, which
    // keeps scale 1 rather than dividing by zero.
    const float Across = TopWidth == 0 ? 1.0f : float(Width) / float(TopWidth);
    const float Down = SideHeight == 0 ? 1.0f : 480.0f / float(SideHeight);
    DrawStretched(Commands, Slots[PanelSlot::TopBorder], 0, 0, Across, 1);
    DrawStretched(Commands, Slots[PanelSlot::LeftBorder], 0, 0, 1, Down);
    DrawStretched(Commands, Slots[PanelSlot::RightBorder], Right(Width), 0, 1, Down);
    DrawStretched(Commands, Slots[PanelSlot::BottomBorder], 0, Bottom, Across, 1);
}

void FPanel::DrawUpperLeft(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status) const
{
    // Frame 1 is appended before the slot's current frame (argument 0), and the static upper-left
    // art comes after both.
    DrawSlot(Commands, Slots[PanelSlot::UpperLeftAnimated], 0, 0, 1);
    DrawSlot(Commands, Slots[PanelSlot::UpperLeftAnimated], 0, 0, 0);
    DrawSlot(Commands, Slots[PanelSlot::UpperLeft], 0, 0, 1);
    AppendPanelText(Commands, MoneyFont, 36, 30, FormatMoneyReadout(Status.Money));
}

void FPanel::DrawGauges(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const
{
    // A Width of 640 puts the gauges at x 320.
    const float Centre = float(Width >> 1);
    DrawSlot(Commands, Slots[PanelSlot::GaugeFrame], Centre, 0, 1);
    // The frame's current animation frame is added only while the shield is low.
    if (IsShieldLow(Status))
    {
        DrawSlot(Commands, Slots[PanelSlot::GaugeFrame], Centre, 0, 0);
    }
    // Each bar is cut to GaugeFill pixels, from 1 at zero up to its full width at the maximum.
    DrawSlot(Commands, Slots[PanelSlot::ShieldBar], Centre, 0, 0,
             GaugeFill(Slots[PanelSlot::ShieldBar], Status.Shield, Status.ShieldMax));
    DrawSlot(Commands, Slots[PanelSlot::EnergyBar], Centre, 0, 0,
             GaugeFill(Slots[PanelSlot::EnergyBar], Status.Energy, Status.EnergyMax));
}

void FPanel::DrawUpperRight(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width,
                            FRandom& Random) const
{
    DrawSlot(Commands, Slots[PanelSlot::UpperRight], Right(Width), 0, 1);
    DrawSlot(Commands, Slots[Status.LowSpeed ? PanelSlot::LowSpeedLamp : PanelSlot::SpeedLamp], Right(Width), 0, 0);
    // The random lamp draw is taken only when there is ammunition.
    if (Status.Ammo == 0 || Random.Draw(AmmoFlickerOdds) == 1)
    {
        DrawSlot(Commands, Slots[PanelSlot::AmmoLamp], Right(Width), 0, 0);
    }
    // Weapon slots 1 to 9 pick IconSlots 0 to 8; any other slot shows no icon.
    if (Status.WeaponSlot >= 1 && Status.WeaponSlot <= WeaponIconCount)
    {
        DrawSlot(Commands, IconSlots[Status.WeaponSlot - 1], float(Width - 61), 70, 0);
    }
    AppendPanelText(Commands, AmmoFont, Width - 108, 9, FormatAmmoReadout(Status.Ammo));
}

void FPanel::DrawRadar(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status,
                       std::span<const FRadarBlip> Blips) const
{
    for (size_t Slot = PanelSlot::FirstRadar; Slot <= PanelSlot::LastRadar; ++Slot)
    {
        DrawSlot(Commands, Slots[Slot], 0, Bottom, 0);
    }
    for (const FRadarBlip& Blip : Blips)
    {
        FDrawCommand Dot;
        Dot.Source = uint8_t(EPanelSheet::Colours);
        // Blip kind 0 takes colour bitmap 1, kind 1 takes bitmap 2, and so on.
        Dot.Frame.Bitmap = uint32_t(Blip.Kind) + 1;
        Dot.X = float(Blip.X);
        Dot.Y = float(Blip.Y);
        Commands.push_back(Dot);
    }
    AppendPanelText(Commands, SpeedFont, 105, 475, FormatSpeedReadout(Status.Speed));
}

void FPanel::DrawLowerPanel(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const
{
    // The count taken before DrawSlot tells whether the lower panel appended anything. An empty
    // slot adds nothing, and then no command is patched, so an earlier command never takes the
    // panel's flags.
    const size_t First = Commands.size();
    DrawSlot(Commands, Slots[PanelSlot::LowerPanel], Right(Width), Bottom, 1);
    if (Commands.size() > First)
    {
        const bool bTranslucent = DisplayFlags[DisplayTranslucentPanel];
        Commands.back().Frame.DrawFlags = bTranslucent ? TranslucentFlags : OpaqueFlags;
        Commands.back().Alpha = bTranslucent ? TranslucentAlpha : 1.0f;
    }
    // The coordinate, kill, enemy and clock readouts are left out while a surprise runs.
    if (!Status.SurpriseActive)
    {
        AppendPanelText(Commands, SmallFont, Width - 108, 409, FormatCoordinateReadout(Status.X));
        AppendPanelText(Commands, SmallFont, Width - 73, 409, FormatCoordinateReadout(Status.Y));
        AppendPanelText(Commands, SmallFont, Width - 108, 419, FormatText("KILLED %d", {Status.Killed}));
        AppendPanelText(Commands, SmallFont, Width - 108, 429, FormatText("ENEMY %d", {Status.EnemiesLeft}));
        AppendPanelText(Commands, SmallFont, Width - 108, 439, FormatClockReadout(Status.TimeMs));
    }
    // The lock lamp's frame 1 is always drawn, and its current frame is added after it only while
    // locked.
    DrawSlot(Commands, Slots[PanelSlot::LockLamp], Right(Width), Bottom, 1);
    if (Status.Locked)
    {
        DrawSlot(Commands, Slots[PanelSlot::LockLamp], Right(Width), Bottom, 0);
    }
    DrawSlot(Commands, Slots[PanelSlot::LowerRight], Right(Width), Bottom, 1);
}

void FPanel::DrawTextLine(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status) const
{
    AppendPanelText(Commands, SmallFont, 70, 20, FormatStatusLine(Status));
}

void FPanel::DrawSurpriseTimes(std::vector<FDrawCommand>& Commands, const FPanelStatus& Status, int32_t Width) const
{
    // Every timer is written at the same spot, Width - 100 by 450.
    for (int32_t TimeMs : Status.SurpriseTimesMs)
    {
        AppendPanelText(Commands, SmallFont, Width - 100, 450, FormatSurpriseTime(TimeMs));
    }
}
