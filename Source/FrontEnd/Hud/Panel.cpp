/*
 * Drives the HUD panel's animated lamps, its gauges and its draw commands. Level, from 0 to 5,
 * decides how much of the panel animates. StepLevel walks Level back and forth, and Update
 * advances slot animations from the level and the player's status. The draw helpers turn a slot's
 * frame into commands on the slot's own sheet.
 */
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSlots.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t HighestLevel = 5;

const FGafFrame* FirstFrame(const FPanelSlot& Slot)
{
    return Slot.Animation.Frames.empty() ? nullptr : &Slot.Animation.Frames.front();
}

const FBitmap* BitmapAt(std::span<const FBitmap> Bitmaps, uint32_t Index)
{
    // Bitmap numbers are 1-based; 0 or a number past the end gives null.
    return Index >= 1 && Index <= Bitmaps.size() ? &Bitmaps[Index - 1] : nullptr;
}

void Advance(FPanelSlot& Slot, int32_t ElapsedMs)
{
    Slot.State.Advance(Slot.Animation, ElapsedMs);
}
} // namespace

bool IsShieldLow(const FPanelStatus& Status)
{
    // A zero maximum is never low. Otherwise 1% or less counts: 5 of 1000 is 0.005, which is low.
    return Status.ShieldMax != 0 && Status.Shield / Status.ShieldMax <= 0.01f;
}

void FPanel::StepLevel(bool bBackwards)
{
    // Worked cases: Level 4 with step 2 forward gives 6, reflected to 10 - 6 = 4. Level 1 with
    // step 2 backward gives -1, reflected to 1.
    const int32_t Next = bBackwards ? Level - LevelStep : Level + LevelStep;
    // A step past either end reflects back into 0..5.
    Level = Next < 0 ? -Next : Next > HighestLevel ? 2 * HighestLevel - Next : Next;
    // Only forward steps that land on an end flip the direction. With step 1, 4 goes to 5, and the
    // step becomes -1.
    if (!bBackwards && (Level == 0 || Level == HighestLevel))
    {
        LevelStep = -LevelStep;
    }
}

std::span<const FBitmap> FPanel::SpritesOfKind(uint8_t Kind) const
{
    // Any Kind outside the named sheets uses the panel bitmaps.
    switch (EPanelSheet(Kind))
    {
    case EPanelSheet::Overlay:
        return OverlayBitmaps;
    case EPanelSheet::Bonus:
        return BonusBitmaps;
    case EPanelSheet::Icons:
        return IconBitmaps;
    case EPanelSheet::Surprise:
        return SurpriseBitmaps;
    default:
        return PanelBitmaps;
    }
}

void FPanel::Update(const FPanelStatus& Status, int32_t ElapsedMs, FRandom& Random)
{
    // From level 3 the upper-left animation and lamps run. From level 2 the gauge frame runs on a
    // low shield. At level 5 the lock lamp runs.
    if (Level >= 3)
    {
        Advance(Slots[PanelSlot::UpperLeftAnimated], ElapsedMs);
    }
    if (Level >= 2 && IsShieldLow(Status))
    {
        Advance(Slots[PanelSlot::GaugeFrame], ElapsedMs);
    }
    if (Level >= 3)
    {
        Advance(Slots[Status.LowSpeed ? PanelSlot::LowSpeedLamp : PanelSlot::SpeedLamp], ElapsedMs);
        // With no ammo the lamp runs every update; otherwise it steps only when the draw comes up
        // 1.
        if (Status.Ammo == 0 || Random.Draw(AmmoFlickerOdds) == 1)
        {
            Advance(Slots[PanelSlot::AmmoLamp], ElapsedMs);
        }
        // WeaponSlot is 1-based into IconSlots; 0 or a value past the icon count is skipped.
        if (Status.WeaponSlot >= 1 && Status.WeaponSlot <= WeaponIconCount)
        {
            Advance(IconSlots[Status.WeaponSlot - 1], ElapsedMs);
        }
    }
    if (Level == HighestLevel && Status.Locked)
    {
        Advance(Slots[PanelSlot::LockLamp], ElapsedMs);
    }
}

std::pair<uint32_t, uint32_t> FPanel::FirstFrameSize(const FPanelSlot& Slot) const
{
    const FGafFrame* Frame = FirstFrame(Slot);
    const FBitmap* Bitmap = Frame ? BitmapAt(SpritesOfKind(uint8_t(Slot.Sheet)), Frame->Bitmap) : nullptr;
    return Bitmap ? std::pair{Bitmap->Width, Bitmap->Height} : std::pair{0u, 0u};
}

uint32_t FPanel::GaugeFill(const FPanelSlot& Slot, float Value, float Maximum) const
{
    const FGafFrame* Frame = FirstFrame(Slot);
    const FBitmap* Bitmap = Frame ? BitmapAt(PanelBitmaps, Frame->Bitmap) : nullptr;
    const double Width = Bitmap ? double(Bitmap->Width) : 0.0;
    // For width 100, value 50 and maximum 200, this gives 25, shown as 26. A full gauge gives 101,
    // clamped to 100. A zero maximum shows 1 pixel, and negative values clamp to 0.
    double Filled = Maximum == 0 ? 0.0 : std::trunc(Width * double(Value) / double(Maximum));
    // A figure that is not a number shows as nothing filled.
    if (std::isnan(Filled))
    {
        Filled = 0.0;
    }
    return uint32_t(std::clamp(Filled + 1.0, 0.0, Width));
}

void FPanel::DrawSlot(std::vector<FDrawCommand>& Commands, const FPanelSlot& Slot, float X, float Y, uint32_t Frame,
                      uint32_t ShownWidth) const
{
    // Frame 0 means the slot's current animation frame. A finished animation, or a current frame
    // of 0, draws nothing.
    if (Frame == 0)
    {
        if (Slot.State.bFinished || Slot.State.Frame == 0)
        {
            return;
        }
        Frame = Slot.State.Frame;
    }
    if (Frame > Slot.Animation.Frames.size())
    {
        return;
    }
    FDrawCommand Command;
    Command.Source = uint8_t(Slot.Sheet);
    Command.Frame = Slot.Animation.Frames[Frame - 1];
    Command.X = X;
    Command.Y = Y;
    Command.ShownWidth = ShownWidth;
    Commands.push_back(Command);
}

void FPanel::DrawStretched(std::vector<FDrawCommand>& Commands, const FPanelSlot& Slot, float X, float Y, float ScaleX,
                           float ScaleY) const
{
    // Only the commands that DrawSlot appended get the scale; there is one, or none when it draws
    // nothing.
    const size_t First = Commands.size();
    DrawSlot(Commands, Slot, X, Y, 0);
    for (size_t Index = First; Index < Commands.size(); ++Index)
    {
        Commands[Index].ScaleX = ScaleX;
        Commands[Index].ScaleY = ScaleY;
    }
}
