#pragma once

// The plain floating notes of pickups, lifts, gates, codes, surprises and
// saving plots: font 6 of the panel's second font list, steady, no drift.

#include "Game/Messages/Messages.h"

#include <cstdint>
#include <string>

inline FMessage MakeNoteMessage(std::string Text, float X, float Y, uint32_t LifeMs, bool bCameraRelative,
                                uint32_t Colour)
{
    FMessage Message;
    Message.Text = std::move(Text);
    Message.X = X;
    Message.Y = Y;
    Message.LifeMs = LifeMs;
    Message.bCameraRelative = bCameraRelative;
    Message.bFirstFontSet = false;
    Message.Font = 6;
    Message.Colour = FTextColour{255, Colour, 0};
    return Message;
}

// Centred on the screen width, with X the offset of its left edge.
inline float CentredX(const FMessageList& Messages, int32_t Offset)
{
    return static_cast<float>(static_cast<int32_t>(Messages.Width >> 1) + Offset);
}
