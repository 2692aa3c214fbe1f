/*
 * Keeps floating messages in a vector of slots that are reused in place. Add checks validity,
 * queues the message while deferred, applies the add mode, resets typing and animation, then fills
 * the remembered free slot or appends. Update walks the slots from the end, expires messages and
 * steps each live one through blinking, drift, animation or typing and the optional draw. Only one
 * free slot index is remembered; FreeSlotAt and Update refresh it.
 */
#include "Game/Messages/Messages.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t TypewriterCharMs = 50;

// An animation message needs frames; a text message needs text and a font other than 0.
bool IsValid(const FMessage& Message)
{
    if (Message.Animation)
    {
        return !Message.Animation->Frames.empty();
    }
    return !Message.Text.empty() && Message.Font != 0;
}

// Places are compared after truncation, so x 99.9 and x 99.2 match.
bool SamePlace(const FMessage& Message, int64_t X, int64_t Y)
{
    return TruncatedPosition(Message.X) == X && TruncatedPosition(Message.Y) == Y;
}

// BlinkTimerMs counts down to the next toggle; each toggle either flips bHidden or moves Alpha by
// one step.
void StepBlink(FMessage& Message, uint32_t ElapsedMs)
{
    if (Message.BlinkPeriodMs == 0)
    {
        return;
    }
    // The timer is spent only when it covers the whole elapsed time; otherwise the toggle happens
    // and the timer restarts at the full period, dropping the remainder.
    if (Message.BlinkTimerMs >= 0 && static_cast<uint32_t>(Message.BlinkTimerMs) >= ElapsedMs)
    {
        Message.BlinkTimerMs -= static_cast<int32_t>(ElapsedMs);
        return;
    }
    if (Message.bFade)
    {
        if (Message.AlphaStep == 0)
        {
            Message.AlphaStep = 4;
        }
        const int32_t OldStep = Message.AlphaStep;
        int32_t NewAlpha = Message.Alpha + OldStep;
        // Leaving 0 to 254 reverses the step: Alpha 252 with step 4 would give 256, so the step
        // becomes -4 and Alpha 248.
        if (NewAlpha < 0 || NewAlpha > 254)
        {
            Message.AlphaStep = -OldStep;
            NewAlpha = Message.Alpha - OldStep;
        }
        Message.Alpha = NewAlpha;
        Message.bAlphaUsed = true;
    }
    else
    {
        Message.bHidden = !Message.bHidden;
    }
    Message.BlinkTimerMs = Message.BlinkPeriodMs;
}

void Drift(FMessage& Message, uint32_t ElapsedMs)
{
    if (ElapsedMs == 0)
    {
        return;
    }
    // Velocity is per 14-ms frame, and dividing by 14 / Elapsed scales it: 28 ms moves the message
    // by twice VelX.
    const float Frames = 14.0f / static_cast<float>(ElapsedMs);
    Message.X += Message.VelX / Frames;
    Message.Y += Message.VelY / Frames;
}

// Shows at most one character per call, when the timer has fallen below 1, and adds 50 ms; once
// the text is fully shown the timer is only refilled.
void StepTypewriter(FMessage& Message)
{
    if (Message.bTypewriter && Message.ShownChars < Message.Text.size())
    {
        if (Message.CharTimerMs < 1)
        {
            ++Message.ShownChars;
            Message.CharTimerMs += TypewriterCharMs;
        }
    }
    else if (Message.CharTimerMs < 1)
    {
        Message.CharTimerMs += TypewriterCharMs;
    }
}
} // namespace

int64_t TruncatedPosition(float Value)
{
    // Outside this range (or NaN) the conversion has no defined result.
    if (!(Value > -9.2233720368547758e18f && Value < 9.2233720368547758e18f))
    {
        return 0;
    }
    return static_cast<int64_t>(Value);
}

uint32_t FMessageList::Add(FMessage Message, EMessageAddMode Mode)
{
    // Invalid messages are dropped before deferral, so Pending holds only valid ones.
    if (!IsValid(Message))
    {
        return 0;
    }
    if (bDeferred)
    {
        Pending.push_back({std::move(Message), Mode});
        return 0;
    }
    const int64_t X = TruncatedPosition(Message.X);
    const int64_t Y = TruncatedPosition(Message.Y);
    if (Mode == MessageAddUnlessOccupied && HasMessageAt(static_cast<int32_t>(X), static_cast<int32_t>(Y)))
    {
        return 0;
    }
    if (Mode == MessageAddReplace)
    {
        // The scan goes backward, so the free-slot hint ends on the lowest freed index.
        for (size_t Index = Slots.size(); Index-- > 0;)
        {
            if (Slots[Index].bUsed && SamePlace(Slots[Index].Message, X, Y))
            {
                FreeSlotAt(Index);
            }
        }
    }

    // Typing restarts from no characters with a full 50-ms wait.
    Message.ShownChars = 0;
    Message.CharTimerMs = TypewriterCharMs;
    if (Message.Animation)
    {
        Message.AnimState = FAnimationState(*Message.Animation);
    }
    Message.Id = NextId++;
    const uint32_t Id = Message.Id;
    // The hint is used up here; further free slots are found again by the next Update.
    if (FreeSlot)
    {
        Slots[*FreeSlot] = {std::move(Message), true};
        FreeSlot.reset();
    }
    else
    {
        Slots.push_back({std::move(Message), true});
    }
    return Id;
}

void FMessageList::FreeSlotAt(size_t Index)
{
    Slots[Index].Message = FMessage{};
    Slots[Index].bUsed = false;
    FreeSlot = Index;
}

void FMessageList::RemoveById(uint32_t Id)
{
    for (size_t Index = Slots.size(); Index-- > 0;)
    {
        if (Slots[Index].bUsed && Slots[Index].Message.Id == Id)
        {
            FreeSlotAt(Index);
            return;
        }
    }
}

bool FMessageList::HasMessageAt(int32_t X, int32_t Y) const
{
    return std::any_of(Slots.begin(), Slots.end(),
                       [X, Y](const FSlot& Slot) { return Slot.bUsed && SamePlace(Slot.Message, X, Y); });
}

// Matches only a truncated x of exactly 100 and the given row.
void FMessageList::SetRowLife(int32_t Y, uint32_t LifeMs)
{
    for (FSlot& Slot : Slots)
    {
        if (Slot.bUsed && SamePlace(Slot.Message, 100, Y))
        {
            Slot.Message.LifeMs = LifeMs;
        }
    }
}

size_t FMessageList::Count() const
{
    return static_cast<size_t>(std::count_if(Slots.begin(), Slots.end(), [](const FSlot& Slot) { return Slot.bUsed; }));
}

// Walking from the end leaves the free-slot hint on the lowest unused or expired slot.
void FMessageList::Update(uint32_t ElapsedMs, int32_t CameraX, int32_t CameraY, const FMessageDrawFunction* Draw)
{
    for (size_t Index = Slots.size(); Index-- > 0;)
    {
        FSlot& Slot = Slots[Index];
        if (!Slot.bUsed)
        {
            FreeSlot = Index;
            continue;
        }
        // A message expires when the step is at least its remaining life: LifeMs 300 with 300 ms
        // elapsed frees it.
        if (ElapsedMs >= Slot.Message.LifeMs)
        {
            FreeSlotAt(Index);
            continue;
        }
        if (Draw == nullptr)
        {
            Slot.Message.LifeMs -= ElapsedMs;
        }
        UpdateSlot(Slot.Message, ElapsedMs, CameraX, CameraY, Draw);
    }
}

void FMessageList::UpdateSlot(FMessage& Message, uint32_t ElapsedMs, int32_t CameraX, int32_t CameraY,
                              const FMessageDrawFunction* Draw)
{
    StepBlink(Message, ElapsedMs);
    // A hidden blink phase skips drift, animation, typing and drawing for this step.
    if (Message.bHidden)
    {
        return;
    }
    Drift(Message, ElapsedMs);

    // Camera-relative messages are shifted by the camera position; others are drawn at their own
    // truncated position.
    const int32_t DrawX = static_cast<int32_t>(TruncatedPosition(Message.X)) - (Message.bCameraRelative ? CameraX : 0);
    const int32_t DrawY = static_cast<int32_t>(TruncatedPosition(Message.Y)) - (Message.bCameraRelative ? CameraY : 0);
    if (Message.Animation)
    {
        Message.AnimState.Advance(*Message.Animation, static_cast<int32_t>(ElapsedMs));
        if (Draw)
        {
            (*Draw)(Message, DrawX, DrawY, {});
        }
        return;
    }

    // The character timer runs down by the elapsed time here, and StepTypewriter refills it
    // afterwards.
    Message.CharTimerMs -= static_cast<int32_t>(ElapsedMs);
    // Typewriter messages show only ShownChars, and nothing is drawn while no character is
    // visible.
    const uint64_t Visible = Message.bTypewriter ? Message.ShownChars : Message.Text.size();
    if (Draw && Visible != 0)
    {
        const size_t Count = static_cast<size_t>(std::min<uint64_t>(Message.Text.size(), Visible));
        (*Draw)(Message, DrawX, DrawY, std::string_view(Message.Text).substr(0, Count));
    }
    StepTypewriter(Message);
}
