/*
 * Builds the seed inputs of the co-op fuzz targets from the project's message writers.
 * CoopMessageSeeds gives each message its own seed file, and one set of files serves every co-op
 * message target. CoopLinkSeeds joins several messages into a single input through Framed: a side
 * byte, then each message behind a two-byte length. Both makers reuse SeedSnapshot, so a change
 * there reaches both corpora.
 */
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Coop/Messages/CoopMessages.h"

namespace FuzzSeeds
{
namespace
{
FCoopSnapshot SeedSnapshot()
{
    FCoopSnapshot Snapshot;
    Snapshot.Serial = 1;
    // Every list in the snapshot gets at least one entry, so the writer goes through each of its
    // list loops and none is left empty.
    Snapshot.Items = {{4, true, 1, 3, "123"}};
    FCoopSnapshotPlayer Player;
    Player.Name = "Jack";
    Player.Ammo = {10.0f, 2.0f};
    Snapshot.Players = {Player};
    Snapshot.Objects = {FCoopSnapshotObject{3, 1.0f, 2.0f, 5, 9, 0, 0, 10.0f, 0.0f, true, false}};
    // Removed and OnlyBase each hold three flags with mixed values, so both true and false go
    // through the writer.
    Snapshot.Removed = {false, true, false};
    Snapshot.OnlyBase = {true, false, false};
    Snapshot.LiftRiders = {{2, 3}};
    return Snapshot;
}

FCoopPlayerMessage SeedMessage()
{
    FCoopPlayerMessage Entry;
    Entry.Message.Text = "Hello";
    Entry.Message.LifeMs = 1000;
    Entry.Message.Font = 1;
    Entry.Mode = 1;
    return Entry;
}

// A run of messages as the link fuzz target reads them.
std::vector<uint8_t> Framed(std::initializer_list<FCoopBytes> Messages, uint8_t Side)
{
    // The first byte of every link seed is the side value passed by the caller, written before any
    // message.
    std::vector<uint8_t> Bytes{Side};
    for (const FCoopBytes& Message : Messages)
    {
        // The length goes low byte first in two bytes: a 300-byte message gives 0x2C and then
        // 0x01. Only the low 16 bits of the size are kept.
        Bytes.push_back(static_cast<uint8_t>(Message.size()));
        Bytes.push_back(static_cast<uint8_t>(Message.size() >> 8));
        Bytes.insert(Bytes.end(), Message.begin(), Message.end());
    }
    return Bytes;
}
} // namespace

FSeedFiles CoopMessageSeeds()
{
    FCoopCraftState Craft;
    Craft.X = 5.0f;
    Craft.WeaponSlot = 2;
    // Each message kind gets one file, and the level kind gets two: one with level data and one
    // with std::nullopt.
    return {
        {"hello", WriteHello("Jack")},
        {"players", WritePlayerList(std::vector<FCoopPlayer>{{0, "Host"}, {1, "Jack"}})},
        {"level", WriteLevelStart(1, "l01", FCoopLevelData{"header", "level"})},
        {"level-bare", WriteLevelStart(2, "l02", std::nullopt)},
        {"craft", WriteCraftStateMessage(1, Craft)},
        {"snapshot", WriteSnapshot(SeedSnapshot())},
        {"spawns", WriteSpawns(std::vector<FCoopSpawn>{{7, "Drone", 1.0f, 2.0f}})},
        {"messages", WritePlayerMessages(std::vector{SeedMessage()})},
        {"voices", WriteVoiceEvents(std::vector<FVoiceEvent>{{3, 0, 500, 100}})},
    };
}

FSeedFiles CoopLinkSeeds()
{
    FCoopCraftState Craft;
    Craft.WeaponSlot = 3;
    FCoopSnapshot Snapshot = SeedSnapshot();
    // Each link seed uses a different side byte (1, 3, 0 and 2). Each one chains messages so that
    // the target reads them in that order within one input.
    return {
        {"host-hello-craft", Framed({WriteHello("Jack"), WriteCraftStateMessage(0, Craft), WriteTogglePause()}, 1)},
        {"host-old-version", Framed({WriteHello("Jack", 2), WriteHello("Jill")}, 3)},
        {"client-level",
         Framed({WritePlayerList(std::vector<FCoopPlayer>{{0, "Host"}}), WriteLevelStart(1, "l01", std::nullopt),
                 WriteSnapshot(Snapshot), WriteSpawns(std::vector<FCoopSpawn>{{7, "Drone", 1.0f, 2.0f}})},
                0)},
        {"client-refuse", Framed({WriteRefuse(ECoopRefuseReason::GameFull), WriteWelcome(9)}, 2)},
    };
}
} // namespace FuzzSeeds
