/*
 * Announces and queues surprises when a box is taken or a saved one resumes. StartSurprise
 * resolves the random type by a weighted draw, then plays the malus or bonus voice. It shows a
 * banner and an icon note whose life covers the duration, and puts a new entry at the front of the
 * player's active list with a 500 ms start delay. The effect itself starts later, in
 * UpdateSurprises. Types are used directly as indexes into the name and duration table, so the
 * table must stay in the order of ESurpriseType.
 */
#include "Game/Pickups/Surprise.h"

#include "Game/Level/Level.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Resources/Text/LocalisedText.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <algorithm>
#include <array>

namespace
{
struct FSurpriseInfo
{
    std::string_view Name;
    std::string_view Banner;
    int32_t Duration = 0;
    // 0 none.
    uint8_t Voice = 0;
    // 1-based into the surprise animations; 0 none.
    uint32_t Icon = 0;
};

constexpr uint8_t MalusVoice = 3;
constexpr uint8_t BonusVoice = 2;

// Indexed by type.
constexpr std::array<FSurpriseInfo, 21> SurpriseTable = {{
    {"", "", 0, 0, 0},
    {"random", "", 0, 0, 0},
    {"malus-reverse-commands", "Reversed Commands !", 10000, MalusVoice, 1},
    {"malus-trap", "Trap !!!", 1, MalusVoice, 2},
    {"malus-weapon-jam", "Weapon Jam !", 10000, MalusVoice, 3},
    {"malus-darken", "No Light !!!", 20000, MalusVoice, 4},
    {"malus-extasy", "XTC !!!", 10000, MalusVoice, 5},
    {"malus-low-speed", "Thrust loss !!!", 20000, MalusVoice, 6},
    {"malus-pinball", "Pinball Effect !", 20000, MalusVoice, 7},
    {"malus-banana", "No Inertia Control !", 15000, MalusVoice, 8},
    {"malus-blocked-motor", "Blocked Motor !!!", 5000, MalusVoice, 9},
    {"bonus-destroy-around", "Destroy Around !!!", 1, BonusVoice, 11},
    {"bonus-touch-and-destroy", "Touch & Destroy !", 8000, BonusVoice, 12},
    {"bonus-auto-shield-up", "Auto Shield Up", 15000, BonusVoice, 13},
    {"bonus-invisible", "Invisible Drone !", 16000, BonusVoice, 14},
    {"bonus-circular-fire", "Circular Fire !", 10000, BonusVoice, 15},
    {"bonus-time-warp", "Time Warp !", 12000, BonusVoice, 16},
    {"bonus-reload-weapons", "All Weapons Available !!!", 15000, BonusVoice, 17},
    {"bonus-invulnerability", "Invulnerability !", 10000, BonusVoice, 18},
    {"bonus-triple-fire", "Triple Fire !!!", 20000, BonusVoice, 19},
    {"bonus-nop", "", 1, 0, 0},
}};

// Upper bounds of the random draw out of 136; pinball has no share.
constexpr std::array<int32_t, 21> RandomBounds = {0,  0,  10, 20, 25, 35,  40,  50,  50,  60, 61,
                                                  66, 71, 81, 91, 96, 101, 106, 116, 126, 136};

// Null for a type past the end of the table.
const FSurpriseInfo* FindInfo(uint32_t Type)
{
    return Type < SurpriseTable.size() ? &SurpriseTable[Type] : nullptr;
}

void SpeakSurpriseVoice(uint32_t Type)
{
    // Only malus and bonus types speak; none, random and nop stay silent.
    if (Type >= SurpriseReverseCommands && Type <= SurpriseBlockedMotor)
    {
        PlayWorldVoice(MalusVoice, 0, 1000, 0, gVoiceCapture);
    }
    else if (Type >= SurpriseDestroyAround && Type <= SurpriseTripleFire)
    {
        PlayWorldVoice(BonusVoice, 0, 2000, 0, gVoiceCapture);
    }
}

void ShowBanner(FMessageList& Messages, const FSurpriseInfo* Info, uint32_t LifeMs)
{
    // A type without a banner still goes to the list, which refuses it.
    std::string Text = Info != nullptr && !Info->Banner.empty() ? std::string(Translate(Info->Banner)) : std::string();
    // The banner is red, centred with an X adjustment of -132, at height 108, and lasts as long as
    // the icon.
    Messages.Add(MakeNoteMessage(std::move(Text), CentredX(Messages, -132), 108.0f, LifeMs, false, 0xFF2010),
                 MessageAddReplace);
}

uint32_t ShowIcon(const FWorld& World, FMessageList& Messages, const FSurpriseInfo* Info, uint32_t LifeMs)
{
    const uint32_t Icon = Info != nullptr ? Info->Icon : 0;
    // Icon is 1-based, so it is valid from 1 up to the number of surprise animations; an
    // out-of-range icon shows nothing.
    if (Icon == 0 || Icon > World.SurpriseAnimations.size())
    {
        return 0;
    }
    FMessage Message = MakeNoteMessage(std::string(), static_cast<float>(static_cast<int64_t>(Messages.Width) - 80),
                                       426.0f, LifeMs, false, 0xFFFFFF);
    Message.bFirstFontSet = true;
    Message.Font = 0;
    Message.Animation = World.SurpriseAnimations[Icon - 1];
    Message.BlinkPeriodMs = 10;
    Message.BlinkTimerMs = 10;
    Message.bFade = true;
    // The id is kept in the active entry so the icon can be removed when the entry ends. It is 0
    // when no icon is shown.
    return Messages.Add(std::move(Message), MessageAddAlways);
}

// Starting a surprise drops the queued and running entries of the type in
// force, but leaves that effect itself on.
void DropEntriesOfCurrentType(FSurpriseState& Surprise, FMessageList& Messages)
{
    // Each dropped entry also takes its icon note off the list.
    std::erase_if(Surprise.Active,
                  [&](const FActiveSurprise& Entry)
                  {
                      if (Entry.Type != Surprise.CurrentType)
                      {
                          return false;
                      }
                      Messages.RemoveById(Entry.MessageId);
                      return true;
                  });
}
} // namespace

uint32_t FindSurpriseType(std::string_view Name)
{
    if (Name.empty())
    {
        return SurpriseNone;
    }
    // The search starts at random, so table entry 0 and its empty name are never matched.
    for (uint32_t Type = SurpriseRandom; Type < SurpriseTable.size(); ++Type)
    {
        if (SurpriseTable[Type].Name == Name)
        {
            return Type;
        }
    }
    return SurpriseNone;
}

uint32_t RandomSurpriseType(int32_t Draw)
{
    // This returns the first type whose bound exceeds the draw. Draw 0 gives reverse commands, 55
    // gives banana, and 126..135 give nop. Pinball shares its bound with the type before it, so it
    // is never drawn.
    for (uint32_t Type = 0; Type < RandomBounds.size(); ++Type)
    {
        if (Draw < RandomBounds[Type])
        {
            return Type;
        }
    }
    // Reached only for a draw of 136 or more.
    return SurpriseNone;
}

int32_t SurpriseDuration(uint32_t Type)
{
    // None and random have no duration; random has to be resolved first.
    if (Type < SurpriseReverseCommands || Type > SurpriseNop)
    {
        return 0;
    }
    return SurpriseTable[Type].Duration;
}

void StartSurprise(FWorld& World, FPlayerState& State, uint32_t Type, FMessageList& Messages)
{
    FSurpriseState& Surprise = State.Surprise;
    ++Surprise.PickupCount;
    // This runs before the new entry is added, so the new entry is never dropped, even when its
    // type is the one in force.
    DropEntriesOfCurrentType(Surprise, Messages);
    if (Type == SurpriseRandom)
    {
        Type = RandomSurpriseType(World.Random.Draw(136));
    }
    SpeakSurpriseVoice(Type);
    const int32_t Duration = SurpriseDuration(Type);
    // The note life is the duration plus 500 ms, at least 5000 ms, and instant types count as
    // 3000. A trap gives 5000 and triple fire gives 20500.
    const uint32_t LifeMs = static_cast<uint32_t>(std::max((Duration < 2 ? 3000 : Duration) + 500, 5000));
    const FSurpriseInfo* Info = FindInfo(Type);
    ShowBanner(Messages, Info, LifeMs);
    const uint32_t MessageId = ShowIcon(World, Messages, Info, LifeMs);
    FActiveSurprise Entry;
    Entry.Type = Type;
    Entry.StartDelay = 500;
    Entry.Duration = Duration;
    Entry.MessageId = MessageId;
    // The new entry goes to the front, which TakeSurprise and ResumeSurprise rely on.
    Surprise.Active.insert(Surprise.Active.begin(), std::move(Entry));
}

void ResumeSurprise(FWorld& World, FPlayerState& State, uint32_t Type, const FPlacedObject& Item,
                    FMessageList& Messages)
{
    // The entry StartSurprise put at the front is tagged with the item so it can be kept with the
    // session.
    StartSurprise(World, State, Type, Messages);
    FActiveSurprise& Entry = State.Surprise.Active.front();
    Entry.ItemClassName = Item.ClassName;
    Entry.ItemPosition = {Item.X, Item.Y};
}
