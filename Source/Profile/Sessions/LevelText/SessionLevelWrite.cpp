/*
 * Turns a running level into session level text: header lines, then one CREATE-OBJECT block for
 * each kept placed object, in tile order. WriteSessionLevel maps placed indices to running objects
 * and lifts or gates, keeps placed objects that are not removed and not marked No-saving, keys
 * them by tile row, column and index, sorts them and writes each block. The player's block comes
 * from WritePlayer. It first writes each carried item as a block of its own, then names those
 * items on HAVE lines inside the player's block, so AttachCarriedItems can lift them out of the
 * level again. Every block is closed here with "]".
 */
#include "Profile/Sessions/LevelText/SessionLevel.h"

#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Profile/Sessions/LevelText/SessionTileOrder.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Text/TextHelpers.h"
#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Placed index -> running record, null where there is none.
template <typename TRecord>
std::vector<const TRecord*> IndexByPlacedIndex(std::span<const TRecord> Records, size_t PlacedCount)
{
    // Records whose PlacedIndex is past the end are skipped. If two records share an index, the
    // later one wins.
    std::vector<const TRecord*> Index(PlacedCount, nullptr);
    for (const TRecord& Record : Records)
    {
        if (Record.PlacedIndex < PlacedCount)
        {
            Index[Record.PlacedIndex] = &Record;
        }
    }
    return Index;
}

// A missing or non-numeric No-saving counts as 0, so the object is saved. Any other value, such as
// 0.5, leaves it out of the file.
bool IsSaved(const FPlacedObject& Placed)
{
    return !Placed.bRemoved && ParseFloat(Placed.Class.Get("No-saving")).value_or(0.0f) == 0.0f;
}

bool IsPlayer(const FSessionPlayer& Player, uint64_t Index)
{
    // The null State check is what lets WritePlayer dereference State. A negative PlacedIndex
    // means the player matches no placed object.
    return Player.State != nullptr && Player.PlacedIndex >= 0 && static_cast<uint64_t>(Player.PlacedIndex) == Index;
}

// LEVEL-ID is written only when Id has a dot and both parts parse as non-zero integers. For
// example, "2.3" gives "LEVEL-ID [ 2.3 ]", while "0.3" or an Id without a dot gives no line.
void WriteHead(std::string& Text, const FLevel& Level, size_t ObjectCount, uint64_t DifficultyLevel)
{
    Text += "################\n1.3 # File format version\n################\n#\n";
    if (!Level.Name.empty())
    {
        fmt::format_to(std::back_inserter(Text), "LEVEL-NAME [{}]\n", Level.Name);
    }
    const size_t Dot = Level.Id.find('.');
    if (Dot != std::string::npos)
    {
        const auto Tower = ParseInt(Trim(std::string_view(Level.Id).substr(0, Dot)));
        const auto Number = ParseInt(Trim(std::string_view(Level.Id).substr(Dot + 1)));
        if (Tower && Number && *Tower != 0 && *Number != 0)
        {
            fmt::format_to(std::back_inserter(Text), "LEVEL-ID [ {}.{} ]\n", *Tower, *Number);
        }
    }
    fmt::format_to(std::back_inserter(Text), "OBJECT-COUNT [ {} ]\n3DG-FILENAME [{}]\nDIFFICULTY-LEVEL\t= {}\n",
                   ObjectCount, Level.TerrainGraphicsFile, DifficultyLevel);
}

std::optional<std::string> ClassNameOf(const FLevel& Level, std::string_view ClassName)
{
    // HAVE lines carry the class's Name property, which FindCarriedItem matches against. An
    // unknown class gives nothing, so no HAVE line is written for it.
    const FBlock* Class = Level.FindClass(ClassName);
    if (Class == nullptr)
    {
        return std::nullopt;
    }
    return std::string(Class->Get("Name"));
}

// A HAVE line is a bare line, which has no form for a name with a '[' (read
// back as a block's opening, breaking the whole file) or a '=' (read back as
// a property), nor for an empty name (a lone "HAVE", which names nothing).
// Such an item stays in the level where its block puts it, and the file
// still loads.
bool CanBeBareLine(std::string_view Name)
{
    return !Name.empty() && Name.find_first_of("[=") == std::string_view::npos;
}

bool IsAddAmmo(const FBlock& Child)
{
    return EqualsIgnoreCaseAscii(Child.Keyword, "add") && EqualsIgnoreCaseAscii(Child.Name, "ammo");
}

// The carried items before the player's block, then the block with the
// HAVE lines that give them back.
void WritePlayer(std::string& Text, const FLevel& Level, const FPlacedObject& Placed, const FSessionPlayer& Player)
{
    const FPlayerState& State = *Player.State;
    std::vector<std::string> Carried;
    // Every active surprise gets an item block. Only surprises that have not started are also
    // named on a HAVE line, so a started surprise's item is read back as a separate object in the
    // level.
    for (const FActiveSurprise& Surprise : State.Surprise.Active)
    {
        WriteCarriedObject(Text, Level, Surprise.ItemClassName, Surprise.ItemPosition[0], Surprise.ItemPosition[1],
                           std::nullopt);
        const auto Name = ClassNameOf(Level, Surprise.ItemClassName);
        if (Name && !Surprise.bStarted && CanBeBareLine(*Name))
        {
            Carried.push_back(*Name);
        }
    }
    // The inventory is walked back to front, so the blocks and HAVE lines come out in reverse
    // inventory order.
    for (auto Entry = State.Inventory.rbegin(); Entry != State.Inventory.rend(); ++Entry)
    {
        WriteCarriedObject(Text, Level, Entry->ClassName, Entry->Position[0], Entry->Position[1],
                           Entry->bHasTimeout ? std::optional(Entry->Timeout) : std::nullopt);
        if (const auto Name = ClassNameOf(Level, Entry->ClassName); Name && CanBeBareLine(*Name))
        {
            Carried.push_back(*Name);
        }
    }

    FSavedObjectValues Values;
    // These values come from the live player and not from the placed object. Invisibility is
    // written only when the player has motion.
    Values.Direction = Player.Direction;
    Values.Energy = State.Energy;
    Values.bHasEnergy = true;
    Values.Shield = State.Shield;
    Values.bHasShield = true;
    Values.Motion = Player.Motion;
    Values.bMoving = Player.Motion != nullptr;
    Values.bHasInvisible = Player.Motion != nullptr;
    Values.bInvisible = Player.Motion != nullptr && Player.Motion->bInvisible != 0;
    Values.TurnTimeout = Player.TurnTimeout;
    WriteCreateObject(Text, Level, Placed, Player.X, Player.Y, Values);

    const FBlock* Class = Level.FindClass(Placed.ClassName);
    if (Class == nullptr)
    {
        // Without its class the block is its head lines only, as for any
        // other object.
        Text += "]\n";
        return;
    }
    // Every child except ADD Ammo is copied from the placed class. Ammo is rebuilt below from the
    // live state, so the level's original stock is not written a second time.
    for (const FBlock& Child : Placed.Class.Children)
    {
        if (!IsAddAmmo(Child))
        {
            WriteTypeBlocks(Text, Child, Class, nullptr, std::nullopt);
        }
    }
    for (const FAmmoEntry& Ammo : State.Ammo)
    {
        FBlock Stock{
            "ADD",
            "Ammo",
            {{"Name", Ammo.Name}, {"Count", fmt::format("{}", Ammo.Count)}, {"Max", fmt::format("{}", Ammo.Max)}},
            {}};
        // Stock that the class already has, with the same name ignoring case and the same Count
        // and Max (for example Count 5 and Max 10 in both), is left out.
        if (!ClassHasSameAmmo(Class, Stock, EAmmoNameMatch::IgnoringCase))
        {
            WriteTypeBlocks(Text, Stock, Class, nullptr, std::nullopt);
        }
    }
    for (const std::string& Name : Carried)
    {
        fmt::format_to(std::back_inserter(Text), "\tHAVE {}\n", Name);
    }
    Text += "]\n";
}

void WriteObject(std::string& Text, const FLevel& Level, const FPlacedObject& Placed, const FObject* Object,
                 const FLiftGate* LiftGate)
{
    FSavedObjectValues Values;
    // A Dir of 24, like 0, writes no Dir line.
    Values.Direction = Placed.Dir == 24 ? 0 : Placed.Dir;
    // Without a running object, only position, direction and the placed-derived lines (Only-base
    // and Behaviour) are written. No energy, shield or motion values appear.
    if (Object != nullptr)
    {
        Values.Energy = Object->Energy;
        Values.bHasEnergy = true;
        Values.Shield = Object->Shield;
        Values.bHasShield = true;
        Values.ShieldUpStep = Object->ShieldUpStep;
        Values.bHasShieldUpStep = true;
        Values.bInvisible = Object->bInvisible != 0;
        Values.bHasInvisible = true;
        // A generator writes no Inertia, Thrust or Inter-frame, because it is given no motion.
        Values.Motion = Object->Generator ? nullptr : &Object->Motion;
        // An only-base object counts as not moving, so its Thrust, Turn-timeout, Banking-level and
        // Inter-frame lines are dropped.
        Values.bMoving = Object->Mobile.has_value() && !Placed.bOnlyBase;
        Values.TurnTimeout = Object->Props.TurnTimeout;
        Values.BankingLevel = Object->Mobile ? Object->Mobile->BankingLevel : 0;
    }
    WriteCreateObject(Text, Level, Placed, Placed.X, Placed.Y, Values);
    // With no class found, the block holds its head lines only.
    if (const FBlock* Class = Level.FindClass(Placed.ClassName))
    {
        for (const FBlock& Child : Placed.Class.Children)
        {
            WriteTypeBlocks(Text, Child, Class, LiftGate, std::nullopt);
        }
    }
    Text += "]\n";
}
} // namespace

std::string WriteSessionLevel(const FLevel& Level, std::span<const FObject> Objects,
                              std::span<const FLiftGate> LiftsAndGates, const FSessionPlayer& Player,
                              uint64_t DifficultyLevel)
{
    const size_t PlacedCount = Level.PlacedObjects.size();
    const auto ObjectIndex = IndexByPlacedIndex(Objects, PlacedCount);
    const auto LiftIndex = IndexByPlacedIndex(LiftsAndGates, PlacedCount);

    std::vector<FSessionTileKey> Saved;
    for (uint64_t Index = 0; Index < PlacedCount; ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        if (IsSaved(Placed))
        {
            // The player is keyed by its live position, so its block sorts by where it stands now
            // and not by where it was placed.
            Saved.push_back(IsPlayer(Player, Index) ? SessionTileKey(Player.X, Player.Y, Index)
                                                    : SessionTileKey(Placed.X, Placed.Y, Index));
        }
    }
    // Tuples sort by row, then column, then index. Because indices are unique, the order is total.
    // For example, Y 40 and X 100 give row 1, column 1.
    std::sort(Saved.begin(), Saved.end());

    std::string Text;
    // OBJECT-COUNT is the number of keys, and exactly one block is written for each key below.
    WriteHead(Text, Level, Saved.size(), DifficultyLevel);
    for (const auto& Key : Saved)
    {
        const uint64_t Index = std::get<2>(Key);
        if (IsPlayer(Player, Index))
        {
            WritePlayer(Text, Level, Level.PlacedObjects[Index], Player);
        }
        else
        {
            // A placed object with no running record passes null here, and WriteObject then writes
            // only what the placed object knows.
            WriteObject(Text, Level, Level.PlacedObjects[Index], ObjectIndex[Index], LiftIndex[Index]);
        }
    }
    return Text;
}
