/*
 * Tests for pickup items, run against a builder level with one placed object per item class. Each
 * test builds a fresh FItemLevel, moves the test player onto one item's spot, and calls
 * CollectPickups through TakeAt. The tests then check the returned count, the player state, the
 * removal flags on placed objects and the floating messages. BuildItems and ParseItem turn placed
 * objects into FItem records. HasKeyOrCode and RegenerateCodes read and expire the inventory that
 * the key and code pickups fill.
 */
#include "Game/State/Item.h"

#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystemGlobals.h"
#include "Support/World/WorldBuildFixtures.h"
#include "Support/World/WorldFixtures.h"

#include "Support/MessageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fixture::FTestPlayer;

using Fixture::FindMessage;

// Property block for one of three parts of code #7; only the part id changes between the three
// code classes.
std::vector<FBlockProperty> CodePart(int Part)
{
    return {{"Id", "7"},
            {"Is-code", "1"},
            {"Code-part-id", std::to_string(Part)},
            {"Code-part-count", "3"},
            {"Code-String", "AB"}};
}

// Timer properties shared by the code classes: 10000 ms to live, a warning at 5000 ms with a text
// position, and a reactivate flag the caller chooses.
std::vector<FBlockProperty> TimedCodeItem(std::string Reactivate)
{
    return {{"Has-timeout", "1"},
            {"Timeout", "10000"},
            {"Warn-timeout", "5000"},
            {"Warn-message-format", "Hurry, %d s left ! %d"},
            {"Warn-message-position", "100.7, 200"},
            {"Reactivate-after", Reactivate}};
}

// A builder level with one item of every kind, each on its own tile.
struct FItemLevel
{
    // The builder must outlive Level, which LoadBuiltLevel reads from it and from Archive.
    Fixture::FLevelBuilder Builder;
    FResourceArchive Archive;
    FLevel Level;
    std::vector<FItem> Items;
    FMessageList Messages;
    // The player is placed before every item, so it takes placed index 0.
    FTestPlayer Player{FVector2{96.0f, 48.0f}, 0};
    FMotionProperties Props;

    // Reactivate feeds "Reactivate-after" on all three code parts; RegenerateCodes tests pass "0"
    // to see the parts dropped instead of restored.
    explicit FItemLevel(std::string Reactivate = "1")
    {
        Builder.Grid(16, 8);
        Fixture::AddItemClass(Builder, "medkit", {{"Add-NRJ", "30"}});
        Fixture::AddItemClass(Builder, "bundle",
                              {{"Add-NRJ", "10"}, {"Add-Shield", "5"}, {"Ammo-Type", "Shells"}, {"Add-Ammo", "4"}});
        Fixture::AddItemClass(Builder, "money", {{"Add-Money", "250"}});
        Fixture::AddItemClass(Builder, "key3", {}, {{"Id", "3"}});
        for (int Part = 1; Part <= 3; ++Part)
        {
            Fixture::AddItemClass(Builder, "code" + std::to_string(Part), TimedCodeItem(Reactivate), CodePart(Part));
        }
        Fixture::AddItemClass(Builder, "box", {{"Surprise-type", "Bonus-Time-Warp"}});
        Builder.AddClass(Fixture::FClassSpec{
            "fake", "", {{"Sub-type", "item"}, {"GAF-name", "item.gaf"}}, {Fixture::MakeBlock("TYPE", "Item")}, ""});
        // Placed 100 units apart from X 200 along Y 100: medkit 200, bundle 300 and so on to fake
        // 1000. Each item sits on its own spot, so a take at one never touches another.
        const char* Names[] = {"medkit", "bundle", "money", "key3", "code1", "code2", "code3", "box", "fake"};
        float X = 200.0f;
        for (const char* Name : Names)
        {
            Builder.Place(Name, X, 100.0f);
            X += 100.0f;
        }
        Archive = Builder.Open();
        Level = Fixture::LoadBuiltLevel(Builder, Archive);
        // BuildItems skips "fake", so Items holds eight entries for nine placed items.
        Items = BuildItems(Level);
        Props.Radius = 20.0f;
        // Energy and shield start at half of 100, so a medkit or bundle has room to add.
        Player.State.EnergyMax = 100.0f;
        Player.State.Energy = 50.0f;
        Player.State.ShieldMax = 100.0f;
        Player.State.Shield = 50.0f;
        Player.State.Ammo = {FAmmoEntry{"shells", 0.0f, 10.0f}};
    }

    // Placed index of the n-th placed item (the player is placed first).
    static uint64_t Index(size_t Item) { return Item + 1; }

    // Moves the player onto the item and runs one pickup pass. World, PlayerId, Active and Shared
    // are forwarded unchanged, so each test can switch on the world-dependent, co-op and
    // shared-cash paths.
    uint64_t TakeAt(size_t Item, FWorld* World = nullptr, uint64_t PlayerId = 0, uint64_t Active = 1,
                    FPlayerState* Shared = nullptr)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index(Item)];
        Player.Motion.Position = FVector2{Placed.X, Placed.Y};
        Player.Motion.WorldPosition = ScreenToWorld(Player.Motion.Position);
        return CollectPickups(Player.Motion, Props, Player.State, Items, Level, Messages, World, PlayerId, Active,
                              Shared);
    }
};

TEST(BuildItems, ReadsEveryPickupOfTheLevel)
{
    FItemLevel Scene;
    // Nine placed items give eight FItems; the "fake" class yields none.
    ASSERT_EQ(Scene.Items.size(), 8u);
    const FItem& Bundle = Scene.Items[1];
    EXPECT_EQ(Bundle.PlacedIndex, 2u);
    EXPECT_EQ(Bundle.Radius, 12.0f);
    EXPECT_EQ(Bundle.AmmoType, "Shells");
    EXPECT_EQ(Bundle.AddAmmo, 4.0f);
    // "Bonus-Time-Warp" resolves to surprise type 16.
    EXPECT_EQ(Scene.Items[7].SurpriseType, 16u);
    ASSERT_TRUE(Scene.Items[5].Key.has_value());
    const FInventoryEntry& Part = *Scene.Items[5].Key;
    EXPECT_TRUE(Part.bIsCode);
    EXPECT_EQ(Part.CodePartId, 2);
    EXPECT_EQ(Part.CodeString, "AB");
    EXPECT_EQ(Part.Timeout, 10000);
    // The position text "100.7, 200" is expected to come back as the integers {100, 200}.
    EXPECT_EQ(Part.WarnMessagePosition, (std::array<int32_t, 2>{100, 200}));
    EXPECT_EQ(Part.ClassName, "code2");
    // Index 9 is the fake class and index 0 is the player; neither parses as an item.
    EXPECT_FALSE(ParseItem(Scene.Level, 9).has_value());
    EXPECT_FALSE(ParseItem(Scene.Level, 0).has_value());
}

TEST(CollectPickups, EnergyAndItsLimit)
{
    FItemLevel Scene;
    // At 95 energy the medkit is refused and stays placed. At 80 it is taken and the result is
    // capped: 80 + 30 = 110, clamped to 100.
    Scene.Player.State.Energy = 95.0f;
    EXPECT_EQ(Scene.TakeAt(0), 0u);
    EXPECT_FALSE(Scene.Level.PlacedObjects[1].bRemoved);
    Scene.Player.State.Energy = 80.0f;
    EXPECT_EQ(Scene.TakeAt(0), 1u);
    EXPECT_EQ(Scene.Player.State.Energy, 100.0f);
    EXPECT_TRUE(Scene.Level.PlacedObjects[1].bRemoved);
    const FMessage* Note = FindMessage(Scene.Messages, "Energy +30");
    ASSERT_NE(Note, nullptr);
    // The note is expected at X 168, which is 32 left of the medkit's X of 200, with upward drift
    // and typewriter text.
    EXPECT_EQ(Note->X, 168.0f);
    EXPECT_EQ(Note->Y, 100.0f);
    EXPECT_EQ(Note->VelY, -1.0f);
    EXPECT_TRUE(Note->bTypewriter);
    // The medkit is already removed, so a second pass takes nothing.
    EXPECT_EQ(Scene.TakeAt(0), 0u);
}

TEST(CollectPickups, ThreeMessagesStackUpwards)
{
    FItemLevel Scene;
    // Each extra note sits 20 units above the previous one: energy at 100, shield at 80, ammo at
    // 60.
    EXPECT_EQ(Scene.TakeAt(1), 1u);
    EXPECT_EQ(FindMessage(Scene.Messages, "Energy +10")->Y, 100.0f);
    EXPECT_EQ(FindMessage(Scene.Messages, "Shield +5")->Y, 80.0f);
    EXPECT_EQ(FindMessage(Scene.Messages, "Shells +4")->Y, 60.0f);
    // Without a world, ammo is added to the matching entry: 0 + 4 = 4.
    EXPECT_EQ(Scene.Player.State.Ammo[0].Count, 4.0f);
}

TEST(CollectPickups, ShieldAndAmmoOnly)
{
    FItemLevel Scene;
    // With energy full, the energy note is skipped and the shield note takes the first slot at Y
    // 100.
    Scene.Player.State.Energy = 100.0f;
    EXPECT_EQ(Scene.TakeAt(1), 1u);
    EXPECT_EQ(FindMessage(Scene.Messages, "Shield +5")->Y, 100.0f);
    EXPECT_EQ(FindMessage(Scene.Messages, "Shells +4")->Y, 80.0f);
}

TEST(CollectPickups, AmmoOnlyForASlotWeaponAndNotDuringReload)
{
    FItemLevel Scene;
    // Energy and shield are both full, so only the ammo can make the bundle worth taking.
    Scene.Player.State.Energy = 100.0f;
    Scene.Player.State.Shield = 100.0f;
    FWorld World;
    // With a world but no slot weapon using shells, the ammo is refused and the item stays.
    EXPECT_EQ(Scene.TakeAt(1, &World), 0u);
    FWeaponClass Gun;
    Gun.AmmoNames = {"shells"};
    World.WeaponClasses.push_back(Gun);
    World.SlotWeapons = {0};
    // While the reload surprise is current, the ammo is refused even though a slot weapon uses
    // shells.
    Scene.Player.State.Surprise.CurrentType = SurpriseReloadWeapons;
    EXPECT_EQ(Scene.TakeAt(1, &World), 0u);
    Scene.Player.State.Surprise.CurrentType = 0;
    // The first entry is full. The second entry differs only in case and gets the ammo, 8 + 4
    // capped at 10.
    Scene.Player.State.Ammo = {FAmmoEntry{"shells", 10.0f, 10.0f}, FAmmoEntry{"SHELLS", 8.0f, 10.0f}};
    EXPECT_EQ(Scene.TakeAt(1, &World), 1u);
    EXPECT_EQ(Scene.Player.State.Ammo[1].Count, 10.0f);
}

TEST(CollectPickups, MoneyGoesToTheSharedStateWithAVoice)
{
    FItemLevel Scene;
    std::vector<FVoiceEvent> Voices;
    gVoiceCapture = &Voices;
    // The world time and the co-op arguments pick voice 41; both globals are reset so later tests
    // start clean.
    gWorldTimeMs = 16 + 2;
    FPlayerState Shared;
    // Player 5 of 2 active players takes the money into Shared; the player's own cash stays 0.
    EXPECT_EQ(Scene.TakeAt(2, nullptr, 5, 2, &Shared), 1u);
    gVoiceCapture = nullptr;
    gWorldTimeMs = 0;
    EXPECT_EQ(Shared.Cash, 250.0f);
    EXPECT_EQ(Shared.MoneyEarned, 250.0f);
    EXPECT_EQ(Scene.Player.State.Cash, 0.0f);
    ASSERT_EQ(Voices.size(), 1u);
    EXPECT_EQ(Voices[0].Id, 41);
    EXPECT_TRUE(Scene.Level.PlacedObjects[3].bRemoved);
}

TEST(CollectPickups, KeysAndCodeParts)
{
    FItemLevel Scene;
    // Parts are taken in the order 2, 1, 3; only the third, which completes the set, gives the
    // "complete" note.
    EXPECT_EQ(Scene.TakeAt(3), 1u);
    EXPECT_NE(FindMessage(Scene.Messages, "Key #3 !"), nullptr);
    EXPECT_EQ(Scene.TakeAt(5), 1u);
    EXPECT_NE(FindMessage(Scene.Messages, "Code #7 : part 2 !"), nullptr);
    EXPECT_EQ(Scene.TakeAt(4), 1u);
    EXPECT_NE(FindMessage(Scene.Messages, "Code #7 : part 1 !"), nullptr);
    EXPECT_EQ(Scene.TakeAt(6), 1u);
    const FMessage* Complete = FindMessage(Scene.Messages, "Code #7 complete !");
    ASSERT_NE(Complete, nullptr);
    EXPECT_EQ(Complete->X, 220.0f);
    EXPECT_EQ(Complete->Colour.Multiply, 0x00FF00u);
    // One key plus three code parts.
    ASSERT_EQ(Scene.Player.State.Inventory.size(), 4u);
    EXPECT_TRUE(HasKeyOrCode(Scene.Player.State.Inventory, 7));
    EXPECT_TRUE(HasKeyOrCode(Scene.Player.State.Inventory, 3));
}

TEST(CollectPickups, SilentKeyWithIdZero)
{
    FItemLevel Scene;
    // A key whose Id is 0 is still stored but produces no message.
    Scene.Items[3].Key->Id = 0;
    EXPECT_EQ(Scene.TakeAt(3), 1u);
    EXPECT_EQ(Scene.Messages.Count(), 0u);
    EXPECT_EQ(Scene.Player.State.Inventory.size(), 1u);
}

TEST(CollectPickups, SurpriseBoxNeedsAWorldAndAnEmptyQueue)
{
    FItemLevel Scene;
    // Without a world the box is refused.
    EXPECT_EQ(Scene.TakeAt(7), 0u);
    FWorld World;
    // With a surprise already queued, the box is also refused; it is taken only once the queue is
    // empty.
    Scene.Player.State.Surprise.Active.emplace_back();
    EXPECT_EQ(Scene.TakeAt(7, &World), 0u);
    Scene.Player.State.Surprise.Active.clear();
    EXPECT_EQ(Scene.TakeAt(7, &World), 1u);
    ASSERT_EQ(Scene.Player.State.Surprise.Active.size(), 1u);
    EXPECT_EQ(Scene.Player.State.Surprise.Active[0].Type, 16u);
    // The queued surprise records the box's class name.
    EXPECT_EQ(Scene.Player.State.Surprise.Active[0].ItemClassName, "box");
    EXPECT_TRUE(Scene.Level.PlacedObjects[8].bRemoved);
}

TEST(CollectPickups, PerPlayerItemsInCoop)
{
    FItemLevel Scene;
    // With two active players, the first taker gets the medkit but it stays placed for the other.
    EXPECT_EQ(Scene.TakeAt(0, nullptr, 0, 2), 1u);
    EXPECT_FALSE(Scene.Level.PlacedObjects[1].bRemoved);
    Scene.Player.State.Energy = 10.0f;
    // The same player cannot take it twice; a second, different player takes it and it is removed.
    EXPECT_EQ(Scene.TakeAt(0, nullptr, 0, 2), 0u);
    EXPECT_EQ(Scene.TakeAt(0, nullptr, 9, 2), 1u);
    EXPECT_TRUE(Scene.Level.PlacedObjects[1].bRemoved);
    EXPECT_EQ(Scene.Items[0].Takers, (std::vector<uint64_t>{0, 9}));
}

// Builds an inventory entry; bCode false makes a plain key.
FInventoryEntry Part(int32_t Id, int32_t PartId, int32_t Count, bool bCode = true)
{
    FInventoryEntry Entry;
    Entry.Id = Id;
    Entry.bIsCode = bCode;
    Entry.CodePartId = PartId;
    Entry.CodePartCount = Count;
    return Entry;
}

TEST(HasKeyOrCode, KeysAndCompleteCodes)
{
    EXPECT_FALSE(HasKeyOrCode({}, 1));
    std::vector<FInventoryEntry> Inventory = {Part(4, 0, 0, false)};
    EXPECT_TRUE(HasKeyOrCode(Inventory, 4));
    // Parts 2 and 3 of 3 do not open number 2; adding part 1 does.
    Inventory = {Part(2, 2, 3), Part(2, 3, 3)};
    EXPECT_FALSE(HasKeyOrCode(Inventory, 2));
    Inventory.push_back(Part(2, 1, 3));
    EXPECT_TRUE(HasKeyOrCode(Inventory, 2));
    // An extra part whose count is 5 does not undo the complete set of three.
    Inventory.insert(Inventory.begin(), Part(2, 1, 5));
    EXPECT_TRUE(HasKeyOrCode(Inventory, 2));
    // The last entry with the number decides whether it is a key.
    Inventory = {Part(6, 0, 0, false), Part(6, 1, 2)};
    EXPECT_FALSE(HasKeyOrCode(Inventory, 6));
}

TEST(RegenerateCodes, WarnsThenReturnsThePartsToTheLevel)
{
    FItemLevel Scene;
    // Collects all three code parts, which starts the 10000 ms code timer.
    for (size_t Item : {4u, 5u, 6u})
    {
        Scene.TakeAt(Item);
    }
    // A key of the same number leaves with the code.
    Scene.Player.State.Inventory.insert(Scene.Player.State.Inventory.begin(), Part(7, 0, 0, false));
    FMessageList Messages;
    int32_t Remaining = 10000;
    // 10000 = 714 × 14 + 4, so the loop runs 715 steps and ends at Remaining -10. Each step gets a
    // fresh message list, so a found note was made in that step.
    while (Remaining > 0)
    {
        Messages = FMessageList{};
        RegenerateCodes(Scene.Player.State, Scene.Level, Messages, 14);
        Remaining -= 14;
        const bool bWarned = FindMessage(Messages, "Hurry, 5 s left ! %d") != nullptr;
        // The warning is expected on every step while the seconds left read 5, that is while 5000
        // to 5999 ms remain.
        EXPECT_EQ(bWarned, Remaining >= 5000 && Remaining <= 5999) << Remaining;
        if (Remaining < 1)
        {
            const FMessage* Note = FindMessage(Messages, "Code #7 regenerated !");
            ASSERT_NE(Note, nullptr);
            // The note uses the warn position, with 100.7 cut to 100.
            EXPECT_EQ(Note->X, 100.0f);
            EXPECT_EQ(Note->Y, 200.0f);
        }
    }
    // The code parts and the key with the same number are all gone.
    EXPECT_TRUE(Scene.Player.State.Inventory.empty());
    for (uint64_t Placed : {5u, 6u, 7u})
    {
        EXPECT_FALSE(Scene.Level.PlacedObjects[Placed].bRemoved);
    }
    EXPECT_EQ(Scene.TakeAt(4), 1u);
}

TEST(RegenerateCodes, WithoutReactivationThePartsAreDroppedSilently)
{
    FItemLevel Scene("0");
    for (size_t Item : {4u, 5u, 6u})
    {
        Scene.TakeAt(Item);
    }
    FMessageList Messages;
    // One 10000 ms step runs the whole timeout at once.
    RegenerateCodes(Scene.Player.State, Scene.Level, Messages, 10000);
    EXPECT_TRUE(Scene.Player.State.Inventory.empty());
    EXPECT_EQ(FindMessage(Messages, "Code #7 regenerated !"), nullptr);
    // Without reactivation the parts stay removed from the level.
    EXPECT_TRUE(Scene.Level.PlacedObjects[5].bRemoved);
}
} // namespace
