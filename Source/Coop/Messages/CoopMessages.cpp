/*
 * Builds every co-op message except the snapshot, and reads each one back, on top of the NetWire
 * primitives and the shared list helpers. Each writer starts with the type byte from StartMessage
 * and appends fields in a fixed order that its reader repeats exactly, so a change on one side
 * must be matched on the other. Readers keep going after a short field and rely on the reader's
 * error flag; UnlessDamaged then turns a flagged read into no value. Values a peer could push out
 * of range, such as the font set, colours, blink period, add mode, voice id and delay, are clamped
 * as they are read.
 */
#include "Coop/Messages/CoopMessages.h"

#include "Coop/Messages/CoopWireLists.h"

#include <algorithm>

namespace
{
// Bits of the craft flag byte; the reader tests each bit on its own, so unknown bits are ignored.
constexpr uint8_t CraftFlagFire = 1;
constexpr uint8_t CraftFlagThrust = 2;
constexpr uint8_t CraftFlagTouch = 4;

// Bits of a player message's flag byte, packed and tested the same way as the craft flags.
constexpr uint8_t MessageFlagCameraRelative = 1;
constexpr uint8_t MessageFlagTypewriter = 2;
constexpr uint8_t MessageFlagFade = 4;
// Clamping to 2 leaves the result unchanged: only a byte of 0 means the first font set.
constexpr uint8_t HighestFontSet = 2;
constexpr uint8_t HighestAddMode = MessageAddUnlessOccupied;

FCoopBytes StartMessage(ECoopMessage Type)
{
    return FCoopBytes{static_cast<uint8_t>(Type)};
}

// The flag is checked once after the whole body has been read, so an error in any field throws
// away the whole value.
template <typename T>
std::optional<T> UnlessDamaged(const FNetReader& Reader, T Value)
{
    if (Reader.bError)
    {
        return std::nullopt;
    }
    return Value;
}

void WritePlayer(FCoopBytes& Out, const FCoopPlayer& Player)
{
    WriteNetU8(Out, Player.Number);
    WriteNetString(Out, Player.Name, CoopNameLimit);
}

FCoopPlayer ReadPlayer(FNetReader& Reader)
{
    FCoopPlayer Player;
    Player.Number = Reader.ReadU8();
    Player.Name = Reader.ReadString(CoopNameLimit);
    return Player;
}

void WriteSpawn(FCoopBytes& Out, const FCoopSpawn& Spawn)
{
    WriteNetU32(Out, Spawn.PlacedIndex);
    WriteNetString(Out, Spawn.ClassName, CoopNameLimit);
    WriteNetF32(Out, Spawn.X);
    WriteNetF32(Out, Spawn.Y);
}

FCoopSpawn ReadSpawn(FNetReader& Reader)
{
    FCoopSpawn Spawn;
    Spawn.PlacedIndex = Reader.ReadU32();
    Spawn.ClassName = Reader.ReadString(CoopNameLimit);
    Spawn.X = Reader.ReadF32();
    Spawn.Y = Reader.ReadF32();
    return Spawn;
}

void WritePlayerMessage(FCoopBytes& Out, const FCoopPlayerMessage& Entry)
{
    const FMessage& Message = Entry.Message;
    WriteNetString(Out, Message.Text, CoopNameLimit);
    WriteNetF32(Out, Message.X);
    WriteNetF32(Out, Message.Y);
    WriteNetF32(Out, Message.VelX);
    WriteNetF32(Out, Message.VelY);
    WriteNetU32(Out, Message.LifeMs);
    WriteNetU8(Out, static_cast<uint8_t>((Message.bCameraRelative ? MessageFlagCameraRelative : 0) |
                                         (Message.bTypewriter ? MessageFlagTypewriter : 0) |
                                         (Message.bFade ? MessageFlagFade : 0)));
    // 0 stands for the first font set and 1 for the other; on reading, any non-zero byte means the
    // other.
    WriteNetU8(Out, Message.bFirstFontSet ? 0 : 1);
    WriteNetU32(Out, Message.Font);
    WriteNetU32(Out, Message.Colour.Alpha);
    WriteNetU32(Out, Message.Colour.Multiply);
    WriteNetU32(Out, Message.Colour.Add);
    // The wire's period has no sign. The game sets none below 0; one would
    // wrap to a period of weeks on the other side, so it goes as 0, no blink.
    WriteNetU32(Out, static_cast<uint32_t>(std::max(Message.BlinkPeriodMs, 0)));
    WriteNetU8(Out, Entry.Mode);
}

FCoopPlayerMessage ReadPlayerMessage(FNetReader& Reader)
{
    FCoopPlayerMessage Entry;
    FMessage& Message = Entry.Message;
    Message.Text = Reader.ReadString(CoopNameLimit);
    Message.X = Reader.ReadF32();
    Message.Y = Reader.ReadF32();
    Message.VelX = Reader.ReadF32();
    Message.VelY = Reader.ReadF32();
    Message.LifeMs = Reader.ReadU32();
    const uint8_t Flags = Reader.ReadU8();
    Message.bCameraRelative = (Flags & MessageFlagCameraRelative) != 0;
    Message.bTypewriter = (Flags & MessageFlagTypewriter) != 0;
    Message.bFade = (Flags & MessageFlagFade) != 0;
    Message.bFirstFontSet = std::min(Reader.ReadU8(), HighestFontSet) == 0;
    Message.Font = Reader.ReadU32();
    Message.Colour.Alpha = Reader.ReadU32();
    // Only the low 24 bits of the multiply and add values are kept, and the top byte a peer sends
    // is dropped.
    Message.Colour.Multiply = Reader.ReadU32() & 0xFFFFFF;
    Message.Colour.Add = Reader.ReadU32() & 0xFFFFFF;
    // A period past the signed range would blink backwards; the longest
    // period a peer may ask for is the largest the message list keeps.
    Message.BlinkPeriodMs = static_cast<int32_t>(std::min<uint32_t>(Reader.ReadU32(), INT32_MAX));
    // An add mode past the highest known value is read as the highest one.
    Entry.Mode = std::min(Reader.ReadU8(), HighestAddMode);
    return Entry;
}

void WriteVoiceEvent(FCoopBytes& Out, const FVoiceEvent& Event)
{
    WriteNetU8(Out, Event.Id);
    WriteNetU32(Out, static_cast<uint32_t>(Event.Delay));
    WriteNetU32(Out, Event.Duration);
    WriteNetU32(Out, Event.Grace);
}

FVoiceEvent ReadVoiceEvent(FNetReader& Reader)
{
    FVoiceEvent Event;
    // A voice id past the highest known is clamped to it instead of failing the message.
    Event.Id = std::min(Reader.ReadU8(), CoopHighestVoiceId);
    // The queue holds a signed delay: a value past its range from a peer
    // would turn negative and jump the voice ahead of the queue, so it stops
    // at the longest delay the queue can hold.
    Event.Delay = static_cast<int32_t>(std::min<uint32_t>(Reader.ReadU32(), INT32_MAX));
    Event.Duration = Reader.ReadU32();
    Event.Grace = Reader.ReadU32();
    return Event;
}
} // namespace

void WriteCraftState(FCoopBytes& Out, const FCoopCraftState& State)
{
    WriteNetU8(Out, State.PlayerNumber);
    WriteNetF32(Out, State.X);
    WriteNetF32(Out, State.Y);
    WriteNetF32(Out, State.VelocityX);
    WriteNetF32(Out, State.VelocityY);
    WriteNetF32(Out, State.Thrust);
    WriteNetF32(Out, State.InertiaMagnitude);
    // Going through int8 keeps the sign in one byte: -1 is written as 255, and the reader's int8
    // cast turns it back into -1.
    WriteNetU8(Out, static_cast<uint8_t>(static_cast<int8_t>(State.Direction)));
    // The headings are cut to one byte each, so only 0 to 255 survives.
    WriteNetU8(Out, static_cast<uint8_t>(State.Heading));
    WriteNetU8(Out, static_cast<uint8_t>(State.TargetHeading));
    WriteNetI32(Out, State.ThrustTimer);
    WriteNetU8(Out,
               static_cast<uint8_t>((State.bFireHeld ? CraftFlagFire : 0) | (State.bThrustOn ? CraftFlagThrust : 0) |
                                    (State.bTouch ? CraftFlagTouch : 0)));
    WriteNetU8(Out, State.WeaponSlot);
    WriteNetI32(Out, State.LifeSerial);
}

FCoopCraftState ReadCraftState(FNetReader& Reader)
{
    FCoopCraftState State;
    // Once the reader has failed, this returns the given default rather than the read result, so
    // headings and weapon slot keep their defaults of 1. The error flag stays set, so a caller
    // that checks it still rejects the message.
    const auto KeepOnShortRead = [&Reader](auto Read, auto Default)
    {
        const auto Value = Read();
        return Reader.bError ? Default : Value;
    };
    State.PlayerNumber = Reader.ReadU8();
    State.X = Reader.ReadF32();
    State.Y = Reader.ReadF32();
    State.VelocityX = Reader.ReadF32();
    State.VelocityY = Reader.ReadF32();
    State.Thrust = Reader.ReadF32();
    State.InertiaMagnitude = Reader.ReadF32();
    // The cast back to int8 restores the sign that WriteCraftState encoded.
    State.Direction = static_cast<int8_t>(Reader.ReadU8());
    State.Heading = KeepOnShortRead([&] { return static_cast<int32_t>(Reader.ReadU8()); }, State.Heading);
    State.TargetHeading = KeepOnShortRead([&] { return static_cast<int32_t>(Reader.ReadU8()); }, State.TargetHeading);
    State.ThrustTimer = Reader.ReadI32();
    const uint8_t Flags = Reader.ReadU8();
    State.bFireHeld = (Flags & CraftFlagFire) != 0;
    State.bThrustOn = (Flags & CraftFlagThrust) != 0;
    State.bTouch = (Flags & CraftFlagTouch) != 0;
    State.WeaponSlot = KeepOnShortRead([&] { return Reader.ReadU8(); }, State.WeaponSlot);
    State.LifeSerial = Reader.ReadI32();
    return State;
}

FCoopBytes WriteHello(std::string_view PlayerName, uint32_t Version)
{
    FCoopBytes Out = StartMessage(ECoopMessage::Hello);
    WriteNetU32(Out, Version);
    WriteNetString(Out, PlayerName, CoopNameLimit);
    return Out;
}

FCoopBytes WriteWelcome(uint8_t PlayerNumber)
{
    FCoopBytes Out = StartMessage(ECoopMessage::Welcome);
    WriteNetU8(Out, PlayerNumber);
    return Out;
}

FCoopBytes WritePlayerList(std::span<const FCoopPlayer> Players)
{
    FCoopBytes Out = StartMessage(ECoopMessage::PlayerList);
    WriteCoopList(Out, Players, WritePlayer);
    return Out;
}

FCoopBytes WriteLevelStart(uint32_t Serial, std::string_view LevelName, const std::optional<FCoopLevelData>& Data)
{
    FCoopBytes Out = StartMessage(ECoopMessage::LevelStart);
    WriteNetU32(Out, Serial);
    WriteNetString(Out, LevelName, CoopNameLimit);
    // A presence flag, then the two texts only when they exist, mirroring ReadLevelStart.
    WriteNetBool(Out, Data.has_value());
    if (Data)
    {
        WriteNetString(Out, Data->HeaderText, CoopLevelDataLimit);
        WriteNetString(Out, Data->LevelText, CoopLevelDataLimit);
    }
    return Out;
}

FCoopBytes WriteCraftStateMessage(uint32_t Serial, const FCoopCraftState& State)
{
    FCoopBytes Out = StartMessage(ECoopMessage::CraftState);
    WriteNetU32(Out, Serial);
    WriteCraftState(Out, State);
    return Out;
}

FCoopBytes WriteSpawns(std::span<const FCoopSpawn> Spawns)
{
    FCoopBytes Out = StartMessage(ECoopMessage::Spawns);
    WriteCoopList(Out, Spawns, WriteSpawn);
    return Out;
}

FCoopBytes WritePlayerMessages(std::span<const FCoopPlayerMessage> Messages)
{
    FCoopBytes Out = StartMessage(ECoopMessage::PlayerMessages);
    // Text entries are those without an animation; the same predicate gives the count and picks
    // the entries, so the count always matches the entries written after it.
    const auto IsText = [](const FCoopPlayerMessage& Entry) { return !Entry.Message.Animation.has_value(); };
    WriteNetU32(Out, static_cast<uint32_t>(std::count_if(Messages.begin(), Messages.end(), IsText)));
    for (const FCoopPlayerMessage& Entry : Messages)
    {
        if (IsText(Entry))
        {
            WritePlayerMessage(Out, Entry);
        }
    }
    return Out;
}

FCoopBytes WriteTogglePause()
{
    // TogglePause has no body: the message is just its type byte.
    return StartMessage(ECoopMessage::TogglePause);
}

FCoopBytes WriteVoiceEvents(std::span<const FVoiceEvent> Events)
{
    FCoopBytes Out = StartMessage(ECoopMessage::VoiceEvents);
    WriteCoopList(Out, Events, WriteVoiceEvent);
    return Out;
}

FCoopBytes WriteRefuse(ECoopRefuseReason Reason)
{
    FCoopBytes Out = StartMessage(ECoopMessage::Refuse);
    WriteNetU8(Out, static_cast<uint8_t>(Reason));
    return Out;
}

std::optional<FCoopHello> ReadHello(FNetReader& Reader)
{
    FCoopHello Hello;
    Hello.Version = Reader.ReadU32();
    Hello.PlayerName = Reader.ReadString(CoopNameLimit);
    return UnlessDamaged(Reader, std::move(Hello));
}

uint8_t ReadWelcome(FNetReader& Reader)
{
    return Reader.ReadU8();
}

std::optional<std::vector<FCoopPlayer>> ReadPlayerList(FNetReader& Reader)
{
    return ReadCoopList<FCoopPlayer>(Reader, ReadPlayer);
}

std::optional<FCoopLevelStart> ReadLevelStart(FNetReader& Reader)
{
    FCoopLevelStart Start;
    Start.Serial = Reader.ReadU32();
    Start.LevelName = Reader.ReadString(CoopNameLimit);
    // The texts are read only when the flag byte is true, mirroring the writer.
    if (Reader.ReadBool())
    {
        FCoopLevelData Data;
        Data.HeaderText = Reader.ReadString(CoopLevelDataLimit);
        Data.LevelText = Reader.ReadString(CoopLevelDataLimit);
        Start.Data = std::move(Data);
    }
    return UnlessDamaged(Reader, std::move(Start));
}

std::optional<FCoopCraftStateMessage> ReadCraftStateMessage(FNetReader& Reader)
{
    FCoopCraftStateMessage Message;
    Message.Serial = Reader.ReadU32();
    Message.State = ReadCraftState(Reader);
    // Missing craft fields keep their defaults but set the error flag, so the whole message is
    // still rejected here.
    return UnlessDamaged(Reader, Message);
}

std::optional<std::vector<FCoopSpawn>> ReadSpawns(FNetReader& Reader)
{
    return ReadCoopList<FCoopSpawn>(Reader, ReadSpawn);
}

std::optional<std::vector<FCoopPlayerMessage>> ReadPlayerMessages(FNetReader& Reader)
{
    return ReadCoopList<FCoopPlayerMessage>(Reader, ReadPlayerMessage);
}

std::optional<std::vector<FVoiceEvent>> ReadVoiceEvents(FNetReader& Reader)
{
    return ReadCoopList<FVoiceEvent>(Reader, ReadVoiceEvent);
}

uint8_t ReadRefuse(FNetReader& Reader)
{
    return Reader.ReadU8();
}

// Only the first byte is looked at; a byte that matches no enumerator still comes back as a value,
// so callers need to handle unknown types.
std::optional<ECoopMessage> CoopMessageType(std::span<const uint8_t> Bytes)
{
    if (Bytes.empty())
    {
        return std::nullopt;
    }
    return static_cast<ECoopMessage>(Bytes[0]);
}
