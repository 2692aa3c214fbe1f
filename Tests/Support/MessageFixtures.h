#pragma once

// Looking up the floating messages that world code added.

#include "Game/Messages/Messages.h"

#include <string_view>

namespace Fixture
{
// The first message in use with exactly that text, or null.
inline const FMessage* FindMessage(const FMessageList& Messages, std::string_view Text)
{
    for (const FMessageList::FSlot& Slot : Messages.Slots)
    {
        if (Slot.bUsed && Slot.Message.Text == Text)
        {
            return &Slot.Message;
        }
    }
    return nullptr;
}
} // namespace Fixture
