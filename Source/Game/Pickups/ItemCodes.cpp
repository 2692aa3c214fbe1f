/*
 * Counts down the timers of complete codes in a player's inventory and, when one runs out, either
 * drops the code or returns it to the level. RegenerateCodes walks the inventory backward, posts
 * interval warnings and notes to the message list, and collects expired ids into an FCodeRemoval.
 * RemoveRegeneratedCodes then erases every entry carrying those ids and unmarks the placed objects
 * of regenerated ones so they can be taken again.
 */
#include "Game/State/Item.h"

#include "Game/Level/Level.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/PlayerState.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>
#include <string>

namespace
{
// Notes are added with MessageAddReplace at the entry's warn position.
void ShowCodeNote(FMessageList& Messages, const FInventoryEntry& Entry, std::string Text)
{
    Messages.Add(MakeNoteMessage(std::move(Text), static_cast<float>(Entry.WarnMessagePosition[0]),
                                 static_cast<float>(Entry.WarnMessagePosition[1]), 2000, false, 0xFFFFFF),
                 MessageAddReplace);
}

// The format is the level's own text: only its first "%d" is filled.
std::string FillSeconds(std::string Format, int32_t Seconds)
{
    const size_t Placeholder = Format.find("%d");
    if (Placeholder != std::string::npos)
    {
        Format.replace(Placeholder, 2, std::to_string(Seconds));
    }
    return Format;
}

void WarnOfTimeout(FMessageList& Messages, const FInventoryEntry& Entry)
{
    if (Entry.WarnTimeout == 0 || Entry.WarnMessageFormat.empty())
    {
        return;
    }
    // A warning is posted when the whole seconds left are a nonzero multiple of the warn interval:
    // Timeout 30000 with WarnTimeout 10000 gives 30 % 10 == 0, so the note shows 30.
    const int32_t Seconds = Entry.Timeout / 1000;
    const int32_t Interval = Entry.WarnTimeout / 1000;
    if (Seconds != 0 && Interval != 0 && Seconds % Interval == 0)
    {
        ShowCodeNote(Messages, Entry, FillSeconds(Entry.WarnMessageFormat, Seconds));
    }
}

bool IsOn(const std::vector<int32_t>& Ids, int32_t Id)
{
    return std::find(Ids.begin(), Ids.end(), Id) != Ids.end();
}
} // namespace

void RegenerateCodes(FPlayerState& Player, FLevel& Level, FMessageList& Messages, int32_t ElapsedMs)
{
    std::vector<FInventoryEntry>& Inventory = Player.Inventory;
    FCodeRemoval Removal{{}, Level, {}};
    for (size_t Index = Inventory.size(); Index-- > 0;)
    {
        FInventoryEntry& Entry = Inventory[Index];
        // Only part 1 of a code runs the timer, and only while the whole set is held and time
        // remains; the other parts go with it by id.
        if (!Entry.bIsCode || Entry.CodePartId != 1 || Entry.Timeout < 1 || !HasKeyOrCode(Inventory, Entry.Id))
        {
            continue;
        }
        Entry.Timeout -= ElapsedMs;
        WarnOfTimeout(Messages, Entry);
        if (Entry.Timeout >= 1)
        {
            continue;
        }
        Entry.Timeout = 0;
        // An expired code is dropped when ReactivateAfter is below 1, and otherwise regenerates if
        // it has a timeout. Any other expired entry stays with Timeout 0, which the check above
        // skips from then on.
        if (Entry.ReactivateAfter < 1)
        {
            Removal.DropIds.push_back(Entry.Id);
        }
        else if (Entry.bHasTimeout)
        {
            Removal.RegenerateIds.push_back(Entry.Id);
            ShowCodeNote(Messages, Entry, FormatText("Code #%d regenerated !", {Entry.Id}));
        }
    }
    // Erasing after the walk keeps the inventory whole for the HasKeyOrCode checks of the
    // remaining entries.
    Inventory.erase(RemoveRegeneratedCodes(Inventory.begin(), Inventory.end(), Removal), Inventory.end());
}

std::vector<FInventoryEntry>::iterator RemoveRegeneratedCodes(std::vector<FInventoryEntry>::iterator First,
                                                              std::vector<FInventoryEntry>::iterator Last,
                                                              const FCodeRemoval& Removal)
{
    return std::remove_if(First, Last,
                          [&Removal](const FInventoryEntry& Entry)
                          {
                              // Every entry with a regenerated id is removed, and its placed
                              // object is unmarked when its index is in range. Entries with a
                              // dropped id are only removed.
                              if (IsOn(Removal.RegenerateIds, Entry.Id))
                              {
                                  // The part lies in the level again and can be taken anew.
                                  if (Entry.PlacedIndex < Removal.Level.PlacedObjects.size())
                                  {
                                      Removal.Level.PlacedObjects[Entry.PlacedIndex].bRemoved = false;
                                  }
                                  return true;
                              }
                              return IsOn(Removal.DropIds, Entry.Id);
                          });
}
