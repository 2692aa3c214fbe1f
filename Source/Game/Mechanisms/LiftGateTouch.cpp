/*
 * Shows the note a player gets on touching a lift or gate that is not open. TouchLiftGate finds
 * the record by the touched object's placed index, works out whether the first player's inventory
 * lacks the needed key or code, and lets ChooseTouchNote pick the text, a horizontal offset and an
 * optional voice. The note replaces any message at the same place.
 */
#include "Game/Mechanisms/LiftGate.h"

#include "Core/Truncation.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/Item.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <optional>

namespace
{
struct FTouchNote
{
    std::string Text;
    int32_t OffsetX = 0;
    // The voice that goes with it, when any.
    std::optional<uint8_t> Voice;
};

constexpr uint8_t NeedCodeVoice = 13;
constexpr uint8_t NeedKeyVoice = 14;

// Invisibility is checked first for both kinds. A lift always gets a note, a gate that needs no
// key gets none, and only the gate key and code notes carry a voice.
std::optional<FTouchNote> ChooseTouchNote(const FLiftGate& Record, const FMotionState& Motion, bool bNeedsKey)
{
    const bool bNeedsCode = (Record.Flags & FLiftGate::NeedsCode) != 0;
    if (Motion.bInvisible)
    {
        return FTouchNote{std::string(Translate(Record.bLift ? "Cannot take lift while invisible !"
                                                             : "Cannot open gates while invisible !")),
                          -250, std::nullopt};
    }
    if (Record.bLift)
    {
        if (!bNeedsKey)
        {
            return FTouchNote{std::string(Translate("Wait, lift will come.")), -150, std::nullopt};
        }
        if (bNeedsCode)
        {
            return FTouchNote{std::string(Translate("Lift needs full code !")), -200, std::nullopt};
        }
        return FTouchNote{FormatText("Lift needs key #%d !", {Record.Id}), -200, std::nullopt};
    }
    if (!bNeedsKey)
    {
        return std::nullopt;
    }
    if (bNeedsCode)
    {
        return FTouchNote{FormatText("Gate needs full code #%d !", {Record.Id}), -200, NeedCodeVoice};
    }
    return FTouchNote{FormatText("Gate needs key #%d !", {Record.Id}), -200, NeedKeyVoice};
}
} // namespace

void TouchLiftGate(std::span<const FLiftGate> LiftsAndGates, const FObject& Touched, const FMotionState& Motion,
                   const FPlayerState& FirstState, FMessageList& Messages)
{
    const FLiftGate* Record = nullptr;
    for (const FLiftGate& Candidate : LiftsAndGates)
    {
        if (Candidate.PlacedIndex == Touched.PlacedIndex)
        {
            Record = &Candidate;
            break;
        }
    }
    // Touching an object with no matching record, or an inactive one, says nothing.
    if (Record == nullptr || Touched.bInactive)
    {
        return;
    }
    // Id 0 needs nothing; otherwise only the first player's inventory is checked.
    const bool bNeedsKey = Record->Id != 0 && !HasKeyOrCode(FirstState.Inventory, Record->Id);
    std::optional<FTouchNote> Note = ChooseTouchNote(*Record, Motion, bNeedsKey);
    if (!Note)
    {
        return;
    }
    // The position is truncated before the offset is added: a gate at x 410.8 with offset -200
    // gets its note at x 210, 32 pixels above the object.
    const int64_t X = TruncateToInt64(Touched.Motion.Position.X) + Note->OffsetX;
    const int64_t Y = TruncateToInt64(Touched.Motion.Position.Y) - 32;
    Messages.Add(
        MakeNoteMessage(std::move(Note->Text), static_cast<float>(X), static_cast<float>(Y), 2000, true, 0xFFFFFF),
        MessageAddReplace);
    // The voice plays only for notes that carry one.
    if (Note->Voice)
    {
        PlayWorldVoice(*Note->Voice, 0, 1000, 5000, gVoiceCapture);
    }
}
