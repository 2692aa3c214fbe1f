/*
 * Writes and reads the Snapshot message, together with the bit sets it uses to carry flags over
 * the placed objects. The writer reserves an estimated size, then appends a fixed header, four
 * count-prefixed lists and two bit sets in an order that ReadSnapshot mirrors exactly. Each list
 * is read through ReadListInto, and the && chain stops at the first damaged list so nothing after
 * it is read. Player and object flags pack several booleans into one byte each, and a player's
 * ammo is a nested list whose damage marks the whole reader as failed.
 */
#include "Coop/Messages/CoopMessages.h"
#include "Coop/Messages/CoopWireLists.h"

namespace
{
constexpr uint8_t PlayerFlagDowned = 1;
constexpr uint8_t PlayerFlagDead = 2;
constexpr uint8_t ObjectFlagInvisible = 1;
constexpr uint8_t ObjectFlagBlocked = 2;
// Fixed parts of a snapshot, for reserving its buffer in one go.
constexpr size_t SnapshotHeaderSize = 1 + 4 + 4 + 1 + 4 + 4;
// 38 + 4 + 16 + 1 + 4 + 4 + 1 + 4 = 72 fixed bytes per player; the contents of the name and the
// ammo list vary and are not counted.
constexpr size_t SnapshotPlayerFixedSize = CoopCraftStateWireSize + 4 + 16 + 1 + 4 + 4 + 1 + 4;

void WriteItem(FCoopBytes& Out, const FCoopSnapshotItem& Item)
{
    WriteNetU32(Out, Item.Id);
    WriteNetBool(Out, Item.bIsCode);
    WriteNetU32(Out, Item.CodePartId);
    WriteNetU32(Out, Item.CodePartCount);
    WriteNetString(Out, Item.CodeString, CoopNameLimit);
}

FCoopSnapshotItem ReadItem(FNetReader& Reader)
{
    FCoopSnapshotItem Item;
    Item.Id = Reader.ReadU32();
    Item.bIsCode = Reader.ReadBool();
    Item.CodePartId = Reader.ReadU32();
    Item.CodePartCount = Reader.ReadU32();
    Item.CodeString = Reader.ReadString(CoopNameLimit);
    return Item;
}

void WritePlayer(FCoopBytes& Out, const FCoopSnapshotPlayer& Player)
{
    WriteCraftState(Out, Player.Craft);
    WriteNetString(Out, Player.Name, CoopNameLimit);
    WriteNetF32(Out, Player.Energy);
    WriteNetF32(Out, Player.EnergyMax);
    WriteNetF32(Out, Player.Shield);
    WriteNetF32(Out, Player.ShieldMax);
    WriteNetU8(Out,
               static_cast<uint8_t>((Player.bDowned ? PlayerFlagDowned : 0) | (Player.bDead ? PlayerFlagDead : 0)));
    WriteNetU32(Out, Player.PickupCount);
    WriteNetU32(Out, Player.SurprisePickupCount);
    WriteNetU8(Out, Player.SurpriseType);
    WriteCoopList(Out, Player.Ammo, WriteNetF32);
}

FCoopSnapshotPlayer ReadPlayer(FNetReader& Reader)
{
    FCoopSnapshotPlayer Player;
    Player.Craft = ReadCraftState(Reader);
    Player.Name = Reader.ReadString(CoopNameLimit);
    Player.Energy = Reader.ReadF32();
    Player.EnergyMax = Reader.ReadF32();
    Player.Shield = Reader.ReadF32();
    Player.ShieldMax = Reader.ReadF32();
    const uint8_t Flags = Reader.ReadU8();
    Player.bDowned = (Flags & PlayerFlagDowned) != 0;
    Player.bDead = (Flags & PlayerFlagDead) != 0;
    Player.PickupCount = Reader.ReadU32();
    Player.SurprisePickupCount = Reader.ReadU32();
    Player.SurpriseType = Reader.ReadU8();
    // Each ammo entry is a single float.
    auto Ammo = ReadCoopList<float>(Reader, [](FNetReader& Inner) { return Inner.ReadF32(); });
    if (!Ammo)
    {
        // A damaged inner list damages the whole message.
        Reader.bError = true;
    }
    else
    {
        Player.Ammo = std::move(*Ammo);
    }
    return Player;
}

void WriteObject(FCoopBytes& Out, const FCoopSnapshotObject& Object)
{
    WriteNetU32(Out, Object.PlacedIndex);
    WriteNetF32(Out, Object.X);
    WriteNetF32(Out, Object.Y);
    WriteNetU8(Out, static_cast<uint8_t>(Object.Direction));
    WriteNetU8(Out, Object.Heading);
    WriteNetU8(Out, Object.AimHeading);
    WriteNetU8(Out, static_cast<uint8_t>(Object.TurretDirection));
    WriteNetF32(Out, Object.Energy);
    WriteNetF32(Out, Object.Shield);
    WriteNetU8(Out, static_cast<uint8_t>((Object.bInvisible ? ObjectFlagInvisible : 0) |
                                         (Object.bBlocked ? ObjectFlagBlocked : 0)));
}

FCoopSnapshotObject ReadObject(FNetReader& Reader)
{
    FCoopSnapshotObject Object;
    Object.PlacedIndex = Reader.ReadU32();
    Object.X = Reader.ReadF32();
    Object.Y = Reader.ReadF32();
    Object.Direction = static_cast<int8_t>(Reader.ReadU8());
    Object.Heading = Reader.ReadU8();
    Object.AimHeading = Reader.ReadU8();
    Object.TurretDirection = static_cast<int8_t>(Reader.ReadU8());
    Object.Energy = Reader.ReadF32();
    Object.Shield = Reader.ReadF32();
    const uint8_t Flags = Reader.ReadU8();
    Object.bInvisible = (Flags & ObjectFlagInvisible) != 0;
    Object.bBlocked = (Flags & ObjectFlagBlocked) != 0;
    return Object;
}

void WriteLiftRiders(FCoopBytes& Out, const FCoopLiftRiders& Riders)
{
    WriteNetU32(Out, Riders.LiftPlacedIndex);
    WriteNetU8(Out, Riders.RiderMask);
}

FCoopLiftRiders ReadLiftRiders(FNetReader& Reader)
{
    FCoopLiftRiders Riders;
    Riders.LiftPlacedIndex = Reader.ReadU32();
    Riders.RiderMask = Reader.ReadU8();
    return Riders;
}

// The list arrives by value and is moved into place, so the target is left untouched when the list
// is missing; the bool result lets the reads chain with &&.
template <typename T>
bool ReadListInto(std::optional<std::vector<T>> List, std::vector<T>& Into)
{
    if (!List)
    {
        return false;
    }
    Into = std::move(*List);
    return true;
}
} // namespace

void WriteCoopBitSet(std::vector<uint8_t>& Out, const std::vector<bool>& Bits)
{
    // (n + 7) / 8 rounds up: 10 flags need 2 bytes, and an empty set writes a count of 0 and no
    // bytes.
    const size_t ByteCount = (Bits.size() + 7) / 8;
    WriteNetU32(Out, static_cast<uint32_t>(ByteCount));
    const size_t Start = Out.size();
    Out.resize(Start + ByteCount, 0);
    for (size_t Index = 0; Index < Bits.size(); ++Index)
    {
        if (Bits[Index])
        {
            // Flag i goes into byte i / 8 at bit i % 8, lowest bit first: flag 10 sets bit 2 of
            // the second byte.
            Out[Start + Index / 8] |= static_cast<uint8_t>(1u << (Index % 8));
        }
    }
}

std::optional<std::vector<bool>> ReadCoopBitSet(FNetReader& Reader)
{
    const uint32_t ByteCount = Reader.ReadU32();
    // The count is checked against the bytes left before anything is allocated, so a damaged count
    // cannot build a huge vector; setting the flag lets the caller see the damage too.
    if (Reader.bError || ByteCount > Reader.Remaining())
    {
        Reader.bError = true;
        return std::nullopt;
    }
    // The length comes back as a multiple of 8: the 10 flags above read back as 16, with the last
    // 6 false.
    std::vector<bool> Bits(static_cast<size_t>(ByteCount) * 8);
    for (size_t Index = 0; Index < Bits.size(); ++Index)
    {
        // Bits are read straight from the reader's data at its position, and the position is moved
        // past the bytes afterwards.
        Bits[Index] = (Reader.Data[Reader.Position + Index / 8] >> (Index % 8) & 1) != 0;
    }
    Reader.Position += ByteCount;
    return Bits;
}

FCoopBytes WriteSnapshot(const FCoopSnapshot& Snapshot)
{
    FCoopBytes Out;
    // The reserve is a capacity estimate: strings, items and lift riders are left out of it, and
    // going past it only costs a reallocation.
    Out.reserve(SnapshotHeaderSize + Snapshot.Players.size() * SnapshotPlayerFixedSize +
                Snapshot.Objects.size() * CoopSnapshotObjectWireSize + Snapshot.Removed.size() / 4 + 64);
    // The type byte is pushed directly, because StartMessage is local to CoopMessages.cpp.
    Out.push_back(static_cast<uint8_t>(ECoopMessage::Snapshot));
    WriteNetU32(Out, Snapshot.Serial);
    WriteNetU32(Out, Snapshot.WorldTimeMs);
    WriteNetBool(Out, Snapshot.bPaused);
    WriteNetF32(Out, Snapshot.Money);
    WriteNetF32(Out, Snapshot.TotalMoney);
    WriteCoopList(Out, Snapshot.Items, WriteItem);
    WriteCoopList(Out, Snapshot.Players, WritePlayer);
    WriteCoopList(Out, Snapshot.Objects, WriteObject);
    WriteCoopBitSet(Out, Snapshot.Removed);
    WriteCoopBitSet(Out, Snapshot.OnlyBase);
    WriteCoopList(Out, Snapshot.LiftRiders, WriteLiftRiders);
    return Out;
}

std::optional<FCoopSnapshot> ReadSnapshot(FNetReader& Reader)
{
    FCoopSnapshot Snapshot;
    Snapshot.Serial = Reader.ReadU32();
    Snapshot.WorldTimeMs = Reader.ReadU32();
    Snapshot.bPaused = Reader.ReadBool();
    Snapshot.Money = Reader.ReadF32();
    Snapshot.TotalMoney = Reader.ReadF32();
    // The order must match WriteSnapshot; the first damaged list skips every read after it.
    const bool bWhole = ReadListInto(ReadCoopList<FCoopSnapshotItem>(Reader, ReadItem), Snapshot.Items) &&
                        ReadListInto(ReadCoopList<FCoopSnapshotPlayer>(Reader, ReadPlayer), Snapshot.Players) &&
                        ReadListInto(ReadCoopList<FCoopSnapshotObject>(Reader, ReadObject), Snapshot.Objects) &&
                        ReadListInto(ReadCoopBitSet(Reader), Snapshot.Removed) &&
                        ReadListInto(ReadCoopBitSet(Reader), Snapshot.OnlyBase) &&
                        ReadListInto(ReadCoopList<FCoopLiftRiders>(Reader, ReadLiftRiders), Snapshot.LiftRiders);
    // Checking bError too rejects a snapshot whose header fields ran past the end, since those
    // reads report no status of their own.
    if (!bWhole || Reader.bError)
    {
        return std::nullopt;
    }
    return Snapshot;
}
