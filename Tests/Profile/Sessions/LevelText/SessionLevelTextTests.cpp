/*
 * Checks the session text that WriteSessionLevel makes, byte for byte, against a small hand-built
 * level, along with FindChildBlock and AttachCarriedItems. FTextLevel holds five classes. Place
 * copies a class into each placed object, so one test can change that copy alone, and Write passes
 * the runtime objects, lifts and player to the writer at difficulty 2. Expected texts start with
 * Banner and Head, then give one CREATE-OBJECT block per kept object, holding only the values that
 * differ from its class. Two tests read the text back, through ParseBlockFile or LoadLevel, to
 * show what a saved line gives again.
 */
#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Resources/BlockText/BlockText.h"
#include "Support/BlockTextBuilder.h"
#include "Support/LevelBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Fixture::MakeBlock;
using testing::HasSubstr;

namespace
{
// Opening lines that every written text starts with, before any level line.
constexpr std::string_view Banner = "################\n1.3 # File format version\n################\n#\n";

// Puts Name first so that AddClass can key the class by it, then the given properties in order;
// the children are moved in.
FBlock ClassBlock(std::string_view Name, std::vector<FBlockProperty> Properties, std::vector<FBlock> Children = {})
{
    FBlock Block;
    Block.Properties.push_back({"Name", std::string(Name)});
    Block.Properties.insert(Block.Properties.end(), Properties.begin(), Properties.end());
    Block.Children = std::move(Children);
    return Block;
}

// A level record without terrain: enough for the writer, which only reads
// the names, the classes and the placed objects.
struct FTextLevel
{
    // No terrain is loaded: the writer only needs names, classes and placed objects.
    FLevel Level;

    FTextLevel()
    {
        Level.Name = "Caves";
        Level.Id = "1.2";
        Level.TerrainGraphicsFile = "t1c1.3dg";
        // The class defaults here (thrust 1, energy 30, turn timeout 40) are the values
        // ClassValuedTank copies; the Patrol block is Children[2], which one test changes.
        AddClass(ClassBlock("tank", {{"Behaviour", "patrol seeker"}, {"Turn-timeout", "40"}},
                            {MakeBlock("Thrust", "", {{"Initial", "1"}}), MakeBlock("Energy", "", {{"Initial", "30"}}),
                             MakeBlock("TYPE", "Patrol", {{"Path-ID", "1"}, {"Point-ID", "2"}, {"Closed", "1"}}),
                             MakeBlock("TYPE", "Item", {{"Timeout", "0"}})}));
        // Its Lift block is written out in full, with missing fields as 0, when no running lift
        // record is given.
        AddClass(ClassBlock("door", {},
                            {MakeBlock("TYPE", "Lift",
                                       {{"Present", "1"},
                                        {"Active", "1"},
                                        {"Delay", "500"},
                                        {"Usage-Count", "2"},
                                        {"Id", "3"},
                                        {"3do-file", "t1c2"}})}));
        // Children[1] is the ammunition block (Bullet, count 12, max 50), which the ammunition
        // test replaces on a placed copy.
        AddClass(ClassBlock("talox", {{"Behaviour", "Player"}},
                            {MakeBlock("Energy", "", {{"Initial", "100"}}),
                             MakeBlock("ADD", "Ammo", {{"Name", "Bullet"}, {"Count", "12"}, {"Max", "50"}}),
                             MakeBlock("ADD", "Weapon", {{"Name", "gun"}})}));
        // The class has Only-base 1, yet carried keys are written with Only-base 0.
        AddClass(ClassBlock(
            "key", {{"Only-base", "1"}},
            {MakeBlock("TYPE", "Item", {{"Only-for-player", "1"}}), MakeBlock("TYPE", "Key", {{"Id", "4"}})}));
        AddClass(ClassBlock("bonus", {}, {MakeBlock("TYPE", "Item", {{"Surprise", "bonus-nop"}})}));
    }

    void AddClass(FBlock Block)
    {
        const std::string Name(Block.Get("Name"));
        Level.Classes.emplace(Name, std::move(Block));
    }

    // Index is the object's position in PlacedObjects, the number that runtime objects and the
    // player refer to. An unknown class name leaves Class empty. The returned reference lives only
    // until the next Place, since push_back may move the vector's elements.
    FPlacedObject& Place(std::string_view ClassName, float X, float Y, int32_t Dir = 24)
    {
        FPlacedObject Placed;
        Placed.ClassName = ClassName;
        if (const FBlock* Class = Level.FindClass(ClassName))
        {
            Placed.Class = *Class;
        }
        Placed.X = X;
        Placed.Y = Y;
        Placed.Dir = Dir;
        Placed.Index = static_cast<int64_t>(Level.PlacedObjects.size());
        Level.PlacedObjects.push_back(std::move(Placed));
        return Level.PlacedObjects.back();
    }

    // Empty spans and a default player mean there are no runtime records, so values come from the
    // placed objects and their classes.
    std::string Write(std::span<const FObject> Objects = {}, std::span<const FLiftGate> Lifts = {},
                      const FSessionPlayer& Player = {}) const
    {
        return WriteSessionLevel(Level, Objects, Lifts, Player, 2);
    }
};

// Expected head lines for Count saved objects at difficulty 2; the level name and id lines show
// the FTextLevel defaults.
std::string Head(size_t Count)
{
    return std::string(Banner) + "LEVEL-NAME [Caves]\nLEVEL-ID [ 1.2 ]\nOBJECT-COUNT [ " + std::to_string(Count) +
           " ]\n3DG-FILENAME [t1c1.3dg]\nDIFFICULTY-LEVEL\t= 2\n";
}

// Runtime values equal to the tank class's, so the writer finds nothing changed; Heading and
// TargetHeading of 1 still give an Inter-frame line of 1, 1.
FObject ClassValuedTank(uint64_t PlacedIndex)
{
    FObject Object;
    Object.PlacedIndex = PlacedIndex;
    Object.Energy = 30.0f;
    Object.Mobile.emplace();
    Object.Motion.Thrust = 1.0f;
    Object.Motion.Heading = 1;
    Object.Motion.TargetHeading = 1;
    Object.Props.TurnTimeout = 40;
    return Object;
}
} // namespace

// With nothing placed, OBJECT-COUNT is 0 and nothing follows the difficulty line.
TEST(SessionLevelText, AnEmptyLevelWritesTheHeadOnly)
{
    FTextLevel Text;
    EXPECT_EQ(Text.Write(), Head(0));
}

TEST(SessionLevelText, LevelIdLine)
{
    struct FCase
    {
        std::string_view Id;
        std::string_view Line;
    };
    // Of these ids only 2.11 and the spaced 1.2 give a line, the latter written without its inner
    // spaces; the others leave the line out. The name is cleared in each case, and an empty name
    // gives no LEVEL-NAME line.
    for (const FCase& Case : {FCase{"2.11", "LEVEL-ID [ 2.11 ]\n"}, FCase{"3", ""}, FCase{"0.1", ""}, FCase{"1.0", ""},
                              FCase{"1.x", ""}, FCase{"", ""}, FCase{" 1 . 2 ", "LEVEL-ID [ 1.2 ]\n"}})
    {
        FTextLevel Text;
        Text.Level.Id = Case.Id;
        Text.Level.Name.clear();
        const std::string Expected = std::string(Banner) + std::string(Case.Line) +
                                     "OBJECT-COUNT [ 0 ]\n3DG-FILENAME [t1c1.3dg]\nDIFFICULTY-LEVEL\t= 2\n";
        EXPECT_EQ(Text.Write(), Expected) << Case.Id;
    }
}

TEST(SessionLevelText, AnObjectLikeItsClassWritesOnlyItsPlaceAndSubBlocks)
{
    FTextLevel Text;
    // Direction 0 gives no Dir line, and values equal to the class give no Thrust, Energy or
    // Turn-timeout line. The Patrol block is written with Reverse and Loop as 0 though the class
    // lacks them, while the Item block is not written.
    Text.Place("tank", 130.5f, 70.0f, 0);
    const std::vector<FObject> Objects = {ClassValuedTank(0)};
    EXPECT_EQ(Text.Write(Objects), Head(1) + "\nCREATE-OBJECT [\n\tClass-name\t= tank\n\tPosition\t= 130.500, 70.000\n"
                                             "\tInter-frame\t= 1, 1\n"
                                             "\tTYPE Patrol [\n\t\tPath-ID\t= 1\n\t\tPoint-ID\t= 2\n\t\tReverse\t= 0\n"
                                             "\t\tClosed\t= 1\n\t\tLoop\t= 0\n\t]\n]\n");
}

TEST(SessionLevelText, ChangedValuesOfAMovingObject)
{
    FTextLevel Text;
    FPlacedObject& Placed = Text.Place("tank", 10.0f, 20.0f, 5);
    // This second Name differs from the class's tank, so a Name line is written.
    Placed.Class.Properties.push_back({"Name", "boss"});
    FObject Tank = ClassValuedTank(0);
    Tank.Motion.Inertia = {0.25f, -1.0f};
    Tank.Motion.Thrust = 3.0f;
    Tank.Motion.Heading = 11;
    Tank.Motion.TargetHeading = 13;
    Tank.Energy = 12.5f;
    Tank.Shield = 4.0f;
    Tank.ShieldUpStep = 0.5f;
    Tank.bInvisible = 1;
    Tank.Props.TurnTimeout = 60;
    Tank.Mobile->BankingLevel = 2;
    const std::vector<FObject> Objects = {Tank};
    // Each changed value gets a line, in this fixed order after Position; placed direction 5 is
    // written as S_2.
    EXPECT_EQ(Text.Write(Objects),
              Head(1) + "\nCREATE-OBJECT [\n\tClass-name\t= tank\n\tPosition\t= 10.000, 20.000\n\tName\t= boss\n"
                        "\tDir\t= S_2\n\tInertia\t= 0.250, -1.000\n\tThrust\t= 3.000\n\tEnergy\t= 12.500\n"
                        "\tShield\t= 4.000\n\tShield-up-step\t= 0.500\n\tTurn-timeout\t= 60\n\tInvisible\t= 1\n"
                        "\tBanking-level\t= 2\n\tInter-frame\t= 11, 13\n"
                        "\tTYPE Patrol [\n\t\tPath-ID\t= 1\n\t\tPoint-ID\t= 2\n\t\tReverse\t= 0\n"
                        "\t\tClosed\t= 1\n\t\tLoop\t= 0\n\t]\n]\n");
}

TEST(SessionLevelText, AnOnlyBaseObjectIsFixedAndNotMoving)
{
    FTextLevel Text;
    FPlacedObject& Placed = Text.Place("tank", 0.0f, 0.0f, 24);
    Placed.bOnlyBase = true;
    // With Only-base set and the Patrol path id 0, the expected block has no Thrust, Turn-timeout,
    // Inter-frame or Patrol lines, though thrust and turn timeout differ from the class. It ends
    // with Behaviour Fixed followed by a space.
    Placed.Class.Children[2].Properties = {{"Path-ID", "0"}};
    FObject Tank = ClassValuedTank(0);
    Tank.Motion.Thrust = 5.0f;
    Tank.Props.TurnTimeout = 99;
    // NaN equals no number, not even the class's 30, so an Energy line is written, as nan.
    Tank.Energy = std::nanf("");
    const std::vector<FObject> Objects = {Tank};
    EXPECT_EQ(Text.Write(Objects), Head(1) + "\nCREATE-OBJECT [\n\tClass-name\t= tank\n\tPosition\t= 0.000, 0.000\n"
                                             "\tEnergy\t= nan\n\tOnly-base\t= 1\n\tBehaviour\t= Fixed \n]\n");
}

TEST(SessionLevelText, LiftsWithAndWithoutARunningRecord)
{
    FTextLevel Text;
    Text.Place("door", 64.0f, 32.0f);
    // No FLiftGate names this object, so the lift fields come from the class block.
    const std::string FromBlock = Text.Write();
    EXPECT_EQ(FromBlock, Head(1) + "\nCREATE-OBJECT [\n\tClass-name\t= door\n\tPosition\t= 64.000, 32.000\n"
                                   "\tTYPE Lift [\n\t\tPresent\t= 1\n\t\tActive\t= 1\n\t\tGoing-Up\t= 0\n"
                                   "\t\tDelay\t= 500\n\t\tStay-Up\t= 0\n\t\tStay-Down\t= 0\n\t\tUsage-Count\t= 2\n"
                                   "\t\tFull-load\t= 0\n\t\tDestroy-key\t= 0\n\t\tKey-always-needed\t= 0\n"
                                   "\t\tId\t= 3\n\t\tNeeds-code\t= 0\n\t\t3do-file\t= t1c2\n\t]\n]\n");

    FLiftGate Lift;
    Lift.PlacedIndex = 0;
    Lift.bLift = true;
    // With a running record the flags decide the fields: Active gives Active 1, Opening gives
    // Going-Up 1 and StayClosed gives Stay-Down 1, while Present is 0 as its flag is not set.
    // Usage-Count shows the record's 0, not the class's 2.
    Lift.Flags = FLiftGate::Active | FLiftGate::Opening | FLiftGate::StayClosed;
    Lift.UsageCount = 0;
    const std::vector<FLiftGate> Lifts = {Lift};
    const std::string Running = Text.Write({}, Lifts);
    EXPECT_THAT(Running, HasSubstr("\t\tPresent\t= 0\n\t\tActive\t= 1\n\t\tGoing-Up\t= 1\n\t\tDelay\t= 500\n"
                                   "\t\tStay-Up\t= 0\n\t\tStay-Down\t= 1\n\t\tUsage-Count\t= 0\n"));
}

TEST(SessionLevelText, ObjectsAreOrderedByTileAndSkippedWhenGone)
{
    FTextLevel Text;
    Text.Place("door", 130.0f, 40.0f);                                             // row 1, column 2
    Text.Place("door", 10.0f, 60.0f);                                              // row 1, column 0
    Text.Place("door", 500.0f, 5.0f);                                              // row 0
    Text.Place("door", 10.0f, 63.0f);                                              // row 1, column 0, later
    Text.Place("door", 0.0f, 0.0f).bRemoved = true;                                // gone
    Text.Place("door", 0.0f, 0.0f).Class.Properties.push_back({"No-saving", "1"}); // not saved
    // Seven doors are placed but OBJECT-COUNT is 5: the removed door and the one with No-saving 1
    // are left out, while No-saving 0 keeps its door.
    Text.Place("door", 1.0f, 0.0f).Class.Properties.push_back({"No-saving", "0"}); // row 0, column 0
    const std::string Written = Text.Write();
    EXPECT_THAT(Written, HasSubstr("OBJECT-COUNT [ 5 ]"));
    std::vector<std::string> Positions;
    for (size_t At = Written.find("Position"); At != std::string::npos; At = Written.find("Position", At + 1))
    {
        // Skips the 11 characters of Position, tab, equals sign and space, keeping the rest of the
        // line.
        Positions.push_back(Written.substr(At + 11, Written.find('\n', At) - At - 11));
    }
    // Row comes first, then column, and two doors in one tile keep their placing order: 10, 60
    // before 10, 63.
    EXPECT_THAT(Positions, testing::ElementsAre("1.000, 0.000", "500.000, 5.000", "10.000, 60.000", "10.000, 63.000",
                                                "130.000, 40.000"));
}

TEST(SessionLevelText, ThePlayerCarriesItsItemsAndAmmunition)
{
    FTextLevel Text;
    Text.Place("talox", 0.0f, 0.0f);
    Text.Place("door", 64.0f, 100.0f);
    FPlayerState State;
    State.Energy = 80.0f;
    // The bullet entry matches the class's count and max, and the expected text gives only the
    // rocket ammunition.
    State.Ammo = {{"bullet", 12.0f, 50.0f}, {"rocket", 3.0f, 9.0f}};
    FInventoryEntry First;
    First.ClassName = "key";
    First.Position = {32.0f, 16.0f};
    FInventoryEntry Second = First;
    Second.Position = {48.0f, 16.0f};
    Second.bHasTimeout = true;
    Second.Timeout = 1500;
    State.Inventory = {First, Second};
    FActiveSurprise Running;
    Running.ItemClassName = "bonus";
    Running.ItemPosition = {8.0f, 8.0f};
    Running.bStarted = true;
    FActiveSurprise Queued = Running;
    Queued.bStarted = false;
    // A surprise whose item class the level lacks gets no block.
    FActiveSurprise Unknown = Queued;
    Unknown.ItemClassName = "vanished";
    State.Surprise.Active = {Running, Queued, Unknown};
    FMotionState Motion;
    Motion.Thrust = 2.0f;
    Motion.Heading = 7;
    Motion.TargetHeading = 9;

    FSessionPlayer Player;
    Player.PlacedIndex = 0;
    Player.X = 300.0f;
    Player.Y = 200.0f;
    Player.Direction = 3;
    Player.State = &State;
    Player.Motion = &Motion;
    Player.TurnTimeout = 30;
    const std::string Written = Text.Write({}, {}, Player);

    const auto CarriedBlock = [](std::string_view Class, std::string_view Position, std::string_view Extra)
    {
        return "\nCREATE-OBJECT [\n\tClass-name\t= " + std::string(Class) + "\n\tPosition\t= " + std::string(Position) +
               "\n" + std::string(Extra) + "]\n";
    };
    // OBJECT-COUNT is 2, the door and the player; the carried blocks after them are not counted.
    // Keys come last inventory entry first, the timed one with its Item Timeout of 1500. The
    // player block closes the text at Player's position, not at its placed 0, 0.
    const std::string Expected =
        Head(2) + "\nCREATE-OBJECT [\n\tClass-name\t= door\n\tPosition\t= 64.000, 100.000\n" +
        "\tTYPE Lift [\n\t\tPresent\t= 1\n\t\tActive\t= 1\n\t\tGoing-Up\t= 0\n"
        "\t\tDelay\t= 500\n\t\tStay-Up\t= 0\n\t\tStay-Down\t= 0\n\t\tUsage-Count\t= 2\n"
        "\t\tFull-load\t= 0\n\t\tDestroy-key\t= 0\n\t\tKey-always-needed\t= 0\n"
        "\t\tId\t= 3\n\t\tNeeds-code\t= 0\n\t\t3do-file\t= t1c2\n\t]\n]\n" +
        CarriedBlock("bonus", "8.000, 8.000", "") + CarriedBlock("bonus", "8.000, 8.000", "") +
        CarriedBlock("key", "48.000, 16.000",
                     "\tOnly-base\t= 0\n\tTYPE Item [\n\t\tTimeout\t= 1500\n\t]\n\tTYPE Key [\n\t\tId\t= 4\n\t]\n") +
        CarriedBlock("key", "32.000, 16.000", "\tOnly-base\t= 0\n\tTYPE Key [\n\t\tId\t= 4\n\t]\n") +
        "\nCREATE-OBJECT [\n\tClass-name\t= talox\n\tPosition\t= 300.000, 200.000\n\tDir\t= S\n"
        "\tThrust\t= 2.000\n\tEnergy\t= 80.000\n\tTurn-timeout\t= 30\n\tInter-frame\t= 7, 9\n"
        "\tADD Ammo [\n\t\tName\t= rocket\n\t\tCount\t= 3\n\t\tMax\t= 9\n\t]\n"
        "\tHAVE bonus\n\tHAVE key\n\tHAVE key\n]\n";
    EXPECT_EQ(Written, Expected);
}

// A placed object's own ammunition is left out only when its class has the
// very same block; the name is compared exactly there.
TEST(SessionLevelText, APlacedObjectsAmmunitionUnlikeItsClassIsWritten)
{
    struct FCase
    {
        std::string_view Name;
        std::string_view Count;
        std::string_view Max;
        bool bWritten;
    };
    // Only an exact match of name, count and max leaves the block out, so case differences and a
    // max of 49 write it. The table also pins that a count of 12.7 matches 12 while 11.9 does not.
    for (const FCase& Case :
         {FCase{"Bullet", "12", "50", false}, FCase{"bullet", "12", "50", true}, FCase{"BULLET", "12", "50", true},
          FCase{"Bullet", "12", "49", true}, FCase{"Bullet", "11.9", "50", true}, FCase{"Bullet", "12.7", "50", false}})
    {
        FTextLevel Text;
        FPlacedObject& Placed = Text.Place("talox", 0.0f, 0.0f);
        // Changes the placed copy only; the class in Level.Classes keeps Bullet, 12 and 50.
        Placed.Class.Children[1].Properties = {
            {"Name", std::string(Case.Name)}, {"Count", std::string(Case.Count)}, {"Max", std::string(Case.Max)}};
        const std::string Written = Text.Write();
        EXPECT_EQ(Written.find("ADD Ammo") != std::string::npos, Case.bWritten)
            << Case.Name << " " << Case.Count << " " << Case.Max << "\n"
            << Written;
    }
}

// The player's block shrinks to its head lines like any other object's when
// the level does not know its class: no sub-blocks, no ammunition, no HAVE.
TEST(SessionLevelText, APlayerOfAnUnknownClassWritesItsHeadLinesOnly)
{
    FTextLevel Text;
    FPlacedObject& Placed = Text.Place("talox", 0.0f, 0.0f);
    // The placed object keeps the talox class copy from Place, but its class name is now one the
    // level does not know. The expected block also has no Energy line, though the player's energy
    // is 80.
    Placed.ClassName = "ghost";
    FPlayerState State;
    State.Energy = 80.0f;
    State.Ammo = {{"rocket", 3.0f, 9.0f}};
    FInventoryEntry Key;
    Key.ClassName = "key";
    Key.Position = {32.0f, 16.0f};
    State.Inventory = {Key};
    FSessionPlayer Player;
    Player.PlacedIndex = 0;
    Player.X = 100.0f;
    Player.Y = 50.0f;
    Player.Direction = 3;
    Player.State = &State;
    const std::string Written = Text.Write({}, {}, Player);
    EXPECT_THAT(Written, testing::EndsWith("\nCREATE-OBJECT [\n\tClass-name\t= ghost\n\tPosition\t= 100.000, "
                                           "50.000\n\tDir\t= S\n]\n"));
    EXPECT_THAT(Written, testing::Not(HasSubstr("ADD Ammo")));
    EXPECT_THAT(Written, testing::Not(HasSubstr("HAVE")));
}

TEST(SessionLevelText, ChildBlocksAreFoundInAnyCase)
{
    FBlock Block;
    Block.Children = {MakeBlock("ADD", "Weapon"), MakeBlock("type", "ITEM", {{"Timeout", "5"}}),
                      MakeBlock("TYPE", "Item", {{"Timeout", "6"}})};
    // Both words match without regard to case, and the first match wins: the ITEM block with
    // Timeout 5, not the later one with 6.
    const FBlock* Found = FindChildBlock(Block, "type", "item");
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Get("Timeout"), "5");
    EXPECT_EQ(FindChildBlock(Block, "type", "key"), nullptr);
}

TEST(SessionLevelText, CarriedItemsAttachToTheNearestEarlierObjectOfTheirName)
{
    FTextLevel Text;
    auto Named = [&Text](std::string_view Name, float X, float Y) -> FPlacedObject&
    {
        FPlacedObject& Placed = Text.Place("key", X, Y);
        Placed.Class.Properties.push_back({"Name", std::string(Name)});
        return Placed;
    };
    Named("red", 0.0f, 0.0f);                                // 0
    Named("red", 70.0f, 40.0f);                              // 1: row 1, column 1
    Named("red", 10.0f, 40.0f);                              // 2: row 1, column 0
    Named("blue", 0.0f, 0.0f).bRemoved = true;               // 3: already gone
    FPlacedObject& Holder = Text.Place("talox", 0.0f, 0.0f); // 4
    // There are four red lines but only three red objects before the holder, and the result gets
    // objects 1, 2 and 0 in that order. The removed blue, the unknown green and late, placed after
    // its holder, attach nothing.
    Holder.HaveItems = {"red 2500", "red", "red", "red", "blue", "green", "late"};
    Named("late", 0.0f, 0.0f); // 5: after its holder

    // One list per placed object, by index; only the holder's list is checked.
    const std::vector<std::vector<uint64_t>> Carried = AttachCarriedItems(Text.Level);
    ASSERT_EQ(Carried.size(), 6u);
    EXPECT_THAT(Carried[4], testing::ElementsAre(1, 2, 0));
    // Attached objects are marked removed from the level, while late stays.
    EXPECT_TRUE(Text.Level.PlacedObjects[0].bRemoved && Text.Level.PlacedObjects[1].bRemoved &&
                Text.Level.PlacedObjects[2].bRemoved);
    EXPECT_FALSE(Text.Level.PlacedObjects[5].bRemoved);
    // The number after red becomes object 1's Item Timeout; object 2's stays unset, so Get gives
    // an empty string.
    EXPECT_EQ(FindChildBlock(Text.Level.PlacedObjects[1].Class, "type", "item")->Get("Timeout"), "2500");
    EXPECT_EQ(FindChildBlock(Text.Level.PlacedObjects[2].Class, "type", "item")->Get("Timeout"), "");
}

// A lone "HAVE" names no item. Read back, it must not take the nameless
// object before its holder out of the level for good.
TEST(SessionLevelText, ALoneHaveLineCarriesNothing)
{
    Fixture::FLevelBuilder Builder;
    Builder.AddClass({"craft", "talox", {}, {}, ""});
    const FResourceArchive Archive = Builder.Open();
    // The turret class is not in the archive and its Name line has no value; the lone HAVE reads
    // as one empty item name.
    const std::string Saved = std::string(Banner) +
                              "OBJECT-COUNT [ 2 ]\n"
                              "\nCREATE-OBJECT [\n\tClass-name\t= turret\n\tPosition\t= 64.000, 32.000\n\tName\t=\n]\n"
                              "\nCREATE-OBJECT [\n\tClass-name\t= craft\n\tPosition\t= 96.000, 48.000\n\tHAVE\n]\n";
    auto Level = LoadLevel(Archive, Builder.LevelPath(), Saved);
    ASSERT_TRUE(Level) << Level.error();
    ASSERT_EQ(Level->PlacedObjects.size(), 2u);
    ASSERT_EQ(Level->PlacedObjects[0].Class.Get("Name"), "");
    ASSERT_THAT(Level->PlacedObjects[1].HaveItems, testing::ElementsAre(""));

    // The empty name must match nothing, so the nameless turret stays and the holder gets no
    // items.
    const std::vector<std::vector<uint64_t>> Carried = AttachCarriedItems(*Level);
    EXPECT_FALSE(Level->PlacedObjects[0].bRemoved);
    EXPECT_TRUE(Carried[1].empty());
}

// An item of a class without a "Name" is written where the player carries
// it, but no HAVE line could give it back: its line would be a lone "HAVE".
TEST(SessionLevelText, AnItemWithoutANameGetsNoHaveLine)
{
    FTextLevel Text;
    // Emplaced by hand, since AddClass would key the class by its missing Name.
    FBlock Nameless = MakeBlock("OBJECT-CLASS", "", {}, {MakeBlock("TYPE", "Item", {{"Timeout", "0"}})});
    Text.Level.Classes.emplace("relic", std::move(Nameless));
    Text.Place("talox", 200.0f, 10.0f);
    FPlayerState State;
    FInventoryEntry Relic;
    Relic.ClassName = "relic";
    Relic.Position = {40.0f, 16.0f};
    FInventoryEntry Key;
    Key.ClassName = "key";
    State.Inventory = {Relic, Key};
    FSessionPlayer Player;
    Player.PlacedIndex = 0;
    Player.State = &State;

    const std::string Written = Text.Write({}, {}, Player);
    // The relic still gets its block at its inventory position.
    EXPECT_THAT(Written, HasSubstr("\tClass-name\t= relic\n\tPosition\t= 40.000, 16.000\n]\n"));
    EXPECT_THAT(Written, testing::EndsWith("\tHAVE key\n]\n"));
    // No HAVE line with an empty name is written, as it would read back as a lone HAVE.
    EXPECT_EQ(Written.find("\tHAVE \n"), std::string::npos);
}

// A '[' in a value read from a library's "Key [Value]" line must not turn
// the saved line into a block's opening: the saved level would not load.
TEST(SessionLevelText, ValuesWithBracketsReadBack)
{
    FTextLevel Text;
    // A class name, a placed Name, a lift's Scenery value and the player's ammunition name all
    // hold brackets.
    Text.AddClass(ClassBlock("odd [key", {}, {MakeBlock("TYPE", "Key", {{"Id", "5"}})}));
    Text.AddClass(
        ClassBlock("gate", {}, {MakeBlock("TYPE", "Lift", {{"Scenery", "Caves] L [ 1.2 ]x [ 3"}, {"Id", "1"}})}));
    Text.Place("key", 10.0f, 10.0f).Class.Properties.push_back({"Name", "mmo ["});
    Text.Place("gate", 90.0f, 10.0f);
    Text.Place("talox", 200.0f, 10.0f);
    FPlayerState State;
    FInventoryEntry Odd;
    Odd.ClassName = "odd [key";
    FInventoryEntry Key;
    Key.ClassName = "key";
    State.Inventory = {Odd, Key};
    State.Ammo = {{"ammo [", 2.0f, 9.0f}};
    FSessionPlayer Player;
    Player.PlacedIndex = 2;
    Player.State = &State;

    const std::string Written = Text.Write({}, {}, Player);
    // The written text must parse as block text again.
    const auto Root = ParseBlockFile(Written);
    ASSERT_TRUE(Root) << Root.error() << "\n" << Written;
    std::vector<std::string> Values;
    for (const FBlock& Object : Root->Children)
    {
        Values.emplace_back(Object.Get("Class-name"));
        for (const FBlock& Child : Object.Children)
        {
            // Children with a Scenery value report it, and the others report their Name, which is
            // empty for Key blocks.
            Values.emplace_back(Child.Get(Child.Get("Scenery").empty() ? "Name" : "Scenery"));
        }
        for (const FBlockProperty& Property : Object.Properties)
        {
            // HAVE lines come back as properties whose key is the whole line, such as HAVE key
            // with an empty value.
            if (Property.Key == "Name" || Property.Key.starts_with("HAVE"))
            {
                Values.push_back(Property.Key + "=" + Property.Value);
            }
        }
    }
    // The item whose class name has a '[' gets no HAVE line: it stays in the
    // level where its block puts it.
    EXPECT_THAT(Values, testing::ElementsAre("key", "", "Name=mmo [", "key", "", "odd [key", "", "talox", "ammo [",
                                             "HAVE key=", "gate", "Caves] L [ 1.2 ]x [ 3"));
}
