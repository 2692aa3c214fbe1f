/*
 * Maps a check-event word to its ECheckEvent value. The word is lowered and compared against four
 * fixed words, so anything else, including an empty word, gives CheckEventNone.
 */
#include "Game/State/FxRecords.h"

#include "Resources/Text/TextHelpers.h"

#include <utility>

uint8_t ParseCheckEvent(std::string_view Word)
{
    static constexpr std::pair<std::string_view, ECheckEvent> Words[] = {
        {"bonus-invulnerability", CheckEventInvulnerability},
        {"bonus-touch-and-destroy", CheckEventTouchAndDestroy},
        {"malus-banana", CheckEventBanana},
        {"do-fx", CheckEventAlways},
    };
    // Lowering the word lets any letter case match the lower-case table.
    const std::string Lower = ToLowerAscii(Word);
    for (const auto& [Text, Event] : Words)
    {
        if (Lower == Text)
        {
            return Event;
        }
    }
    return CheckEventNone;
}
