// Random class blocks through the behaviour parser and the object builder,
// then a few dozen motion sub-steps of a craft and the objects on a small
// random terrain. Positions must stay finite: every input here is finite.

#include "Core/Directions.h"
#include "FuzzByteReader.h"
#include "Game/Level/Level.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Services/PlayerView.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Values are picked with Reader.Byte() % 24, so byte 30 gives index 6, "45". Besides plain numbers
// the table holds text that is not a number, an empty string, values near or past the float range
// and comma-separated pairs.
constexpr std::array<std::string_view, 24> Numbers = {
    "0",     "1",     "-1",   "0.5", "2", "10",         "45",          "300",  "-10",      "1e30",  "-1e30", "3.4e38",
    "1e-30", "0.972", "0.01", "abc", "",  "2147483647", "-2147483648", "1e19", "0.9, 0.9", "1, -1", "40",    "-3.5"};

// The first nine keys are the ones FuzzClass writes for a complete class. "Turn-timeout" stands
// both among them and at the end, so the extra properties pick it twice as often as the others.
constexpr std::array<std::string_view, 30> Keys = {"Friction-factor",
                                                   "Friction-threshold",
                                                   "Acceleration-step",
                                                   "Decceleration-step",
                                                   "Speed-max",
                                                   "Elasticity",
                                                   "Grip",
                                                   "Turn-timeout",
                                                   "Use-inertia",
                                                   "Over-water",
                                                   "Inertia",
                                                   "Thrust",
                                                   "Inter-frame",
                                                   "Energy",
                                                   "Shield",
                                                   "Indestructible",
                                                   "Reward",
                                                   "Ignore-same-class-objects",
                                                   "Player-direct-fire-only",
                                                   "Invisible",
                                                   "Can-turn-on-place",
                                                   "Two-pieces",
                                                   "Turret-turn-timeout",
                                                   "Banking-level",
                                                   "On-timeout",
                                                   "Off-timeout",
                                                   "Shield-up-step",
                                                   "Final-object",
                                                   "Keep-bb-when-invisible",
                                                   "Turn-timeout"};

constexpr std::array<std::string_view, 12> ChildKeys = {"Initial",      "Min",      "Max",          "Range",
                                                        "Delay",        "Path-ID",  "Scan-Delay",   "Vision-Angle",
                                                        "Sensor-Range", "Location", "Min-distance", "Damage-after"};

// Ten of these words (Patrol through Item) become TYPE blocks named by the word; the other six
// become blocks with the word as their keyword.
constexpr std::array<std::string_view, 16> Children = {
    "Thrust", "Weight",    "Energy",     "Shield",  "Random-on-timeout", "Random-off-timeout",
    "Patrol", "Random",    "Seeker",     "Tracker", "Guardian",          "Generator",
    "Ammo",   "Explosion", "Absorption", "Item"};

constexpr std::array<std::string_view, 14> Kinds = {"cop",    "jeep",  "tank", "walker", "spider", "heli", "burner",
                                                    "roller", "thing", "item", "turret", "ammo",   "gate", "door"};

// The empty word, like the double space FuzzBehaviour sometimes adds, makes behaviour text with
// runs of spaces.
constexpr std::array<std::string_view, 10> Words = {"player", "random",  "fixed",    "patrol", "straight",
                                                    "seeker", "tracker", "guardian", "Random", ""};

// Reads one byte for the word and one for the count, then two for each property.
FBlock FuzzChild(FFuzzByteReader& Reader)
{
    FBlock Child;
    const std::string_view Word = Reader.Pick(Children);
    const bool bType = Word == "Patrol" || Word == "Random" || Word == "Seeker" || Word == "Tracker" ||
                       Word == "Guardian" || Word == "Generator" || Word == "Ammo" || Word == "Explosion" ||
                       Word == "Absorption" || Word == "Item";
    Child.Keyword = bType ? "TYPE" : std::string(Word);
    Child.Name = bType ? std::string(Word) : std::string();
    // Zero to three properties, each a key and a value picked on their own, so a key can repeat.
    const int Count = Reader.Byte() % 4;
    for (int Index = 0; Index < Count; ++Index)
    {
        Child.Properties.push_back({std::string(Reader.Pick(ChildKeys)), std::string(Reader.Pick(Numbers))});
    }
    return Child;
}

// A class that usually has the motion keys, with random values and extras.
FBlock FuzzClass(FFuzzByteReader& Reader)
{
    FBlock Class;
    Class.Keyword = "OBJECT-CLASS";
    // Three of every four byte values give a complete class.
    const bool bComplete = Reader.Byte() % 4 != 0;
    const int Extra = Reader.Byte() % 8;
    const int ChildCount = Reader.Byte() % 5;
    // The reserved sizes match the pushes below: for a complete class with Extra 3 and ChildCount
    // 2 that is 12 properties and 4 children.
    Class.Properties.reserve((bComplete ? 9 : 0) + Extra);
    Class.Children.reserve((bComplete ? 2 : 0) + ChildCount);
    if (bComplete)
    {
        // Only the first nine keys, Friction-factor to Use-inertia, each with a random value.
        for (size_t Index = 0; Index < 9; ++Index)
        {
            Class.Properties.push_back({std::string(Keys[Index]), std::string(Reader.Pick(Numbers))});
        }
        // Thrust always has Initial 1 and Min -2; only its Max and the Weight's Initial come from
        // the input.
        Class.Children.push_back(
            {"Thrust", "", {{"Initial", "1"}, {"Min", "-2"}, {"Max", std::string(Reader.Pick(Numbers))}}, {}});
        Class.Children.push_back({"Weight", "", {{"Initial", std::string(Reader.Pick(Numbers))}}, {}});
    }
    for (int Index = 0; Index < Extra; ++Index)
    {
        Class.Properties.push_back({std::string(Reader.Pick(Keys)), std::string(Reader.Pick(Numbers))});
    }
    for (int Index = 0; Index < ChildCount; ++Index)
    {
        Class.Children.push_back(FuzzChild(Reader));
    }
    return Class;
}

std::string FuzzBehaviour(FFuzzByteReader& Reader)
{
    std::string Text;
    // Zero to three words; a byte divisible by 5 puts two spaces after a word instead of one.
    const int Count = Reader.Byte() % 4;
    for (int Index = 0; Index < Count; ++Index)
    {
        Text += std::string(Reader.Pick(Words)) + (Reader.Byte() % 5 == 0 ? "  " : " ");
    }
    return Text;
}

FLevel FuzzLevel(FFuzzByteReader& Reader)
{
    FLevel Level;
    // A few screens at most: the motion code treats a large level no
    // differently, but its grids cost more to build for every input.
    Level.Width = 64u * (1 + Reader.Byte() % 8);
    // Width runs from 64 to 512 in steps of 64 and Height from 32 to 256 in steps of 32. Width 192
    // and Height 96 give 4 columns, 4 rows and 16 cells. There are always at least 2 by 2 cells,
    // so the modulo below never divides by zero.
    Level.Height = 32u * (1 + Reader.Byte() % 8);
    Level.MapColumns = Level.Width / 64 + 1;
    Level.MapRows = Level.Height / 32 + 1;
    Level.Cells.resize(static_cast<size_t>(Level.MapColumns) * Level.MapRows);
    // Five kinds, indexed by the object numbers 0 to 4 written into the cell layers below.
    Level.ObjectKinds = {ETerrainKind::None, ETerrainKind::Ground, ETerrainKind::Obstacle, ETerrainKind::Water,
                         ETerrainKind::LeftWall};
    const int Tiles = Reader.Byte() % 24;
    for (int Index = 0; Index < Tiles; ++Index)
    {
        FTerrainCell& Cell = Level.Cells[Reader.Word() % Level.Cells.size()];
        const uint8_t Object = Reader.Byte() % 5;
        // Objects 2 (Obstacle) and 4 (LeftWall) go into the wall layer, the rest into the ground
        // layer. Object 0 writes None over an earlier tile.
        Cell.Layers[Object == 2 || Object == 4 ? TerrainLayerWall : TerrainLayerGround] = Object;
    }
    // One patrol path with id 0, 1 or 2 and two fixed points.
    Level.PatrolPaths.push_back({static_cast<int32_t>(Reader.Byte() % 3), {{10, 10}, {100, 40}}});

    // One to four objects, so PlacedObjects.front() is valid for the craft below.
    const int Count = 1 + Reader.Byte() % 4;
    Level.PlacedObjects.reserve(Count);
    for (int Index = 0; Index < Count; ++Index)
    {
        FPlacedObject Placed;
        // Class names are "a", "b" or "c", so several objects can share one name.
        Placed.ClassName = std::string(1, static_cast<char>('a' + Reader.Byte() % 3));
        // Word % (Width + 64) - 32 puts X between -32 and Width + 31. For Width 64 that is -32 to
        // 95, so objects can start just outside the level; Y is chosen the same way.
        Placed.X = static_cast<float>(Reader.Word() % (Level.Width + 64)) - 32.0f;
        Placed.Y = static_cast<float>(Reader.Word() % (Level.Height + 64)) - 32.0f;
        Placed.Dir = Reader.Byte() % 25;
        Placed.BoundingBoxSize = Reader.Byte() % 40;
        Placed.SubType = std::string(Reader.Pick(Kinds));
        Placed.Behaviour = FuzzBehaviour(Reader);
        Placed.Class = FuzzClass(Reader);
        Level.PlacedObjects.push_back(std::move(Placed));
    }
    return Level;
}

void RequireFinite(FVector2 Vector)
{
    // NaN or infinity aborts, which the fuzzer reports as a failing input.
    if (!std::isfinite(Vector.X) || !std::isfinite(Vector.Y))
    {
        std::abort();
    }
}

void RequireFinitePositions(const FMotionState& State)
{
    RequireFinite(State.Position);
    RequireFinite(State.PrevPosition);
    RequireFinite(State.WorldPosition);
}

// Splits one byte into Thrust = Bits % 3, Turn = (Bits / 3) % 3 and a strafe index (Bits / 9) % 4.
// Bits 23 gives Thrust 2, Turn 1 and Strafe 2.0.
FControlCommand FuzzCommand(FFuzzByteReader& Reader)
{
    static constexpr std::array<float, 4> Strafes = {0.0f, -2.0f, 2.0f, 0.7f};
    const uint8_t Bits = Reader.Byte();
    FControlCommand Command;
    Command.Thrust = Bits % 3;
    Command.Turn = (Bits / 3) % 3;
    Command.Strafe = Strafes[(Bits / 9) % 4];
    return Command;
}

FMotionProperties CraftProperties(const FLevel& Level)
{
    const FPlacedObject& Placed = Level.PlacedObjects.front();
    // Uses the first object's class when ParseMotionProperties accepts it. Otherwise the fixed
    // finite values below apply, so the craft always has properties.
    if (auto Parsed = ParseMotionProperties(Placed.Class, Placed.ClassName, 20, false))
    {
        return *Parsed;
    }
    FMotionProperties Props;
    Props.ThrustMin = -10.0f;
    Props.ThrustMax = 45.0f;
    Props.Weight = 15.0f;
    Props.AccelerationStep = 1.0f;
    Props.SpeedMax = 45.0f;
    Props.Elasticity = Props.Grip = 1.0f;
    Props.FrictionFactor = {0.972f, 0.972f};
    Props.TurnTimeout = 18;
    Props.bUseInertia = 1;
    Props.Radius = 20.0f;
    return Props;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FFuzzByteReader Reader(Data, Size);
    // The whole raw input goes through the behaviour parser first and the result is dropped. The
    // reader has not moved yet, so the same bytes then also shape the level.
    ParseBehaviour(std::string_view(reinterpret_cast<const char*>(Data), Size));

    const FLevel Level = FuzzLevel(Reader);
    auto Built = BuildTerrainCollision(Level);
    // When the collision build fails, an empty default collision is used and the steps still run.
    const FTerrainCollision Terrain = Built ? std::move(*Built) : FTerrainCollision{};
    std::vector<FObject> Objects = BuildAllObjects(Level);

    const FMotionProperties Props = CraftProperties(Level);
    // The craft comes from the same first object whose class gave Props.
    FMotionState Craft = MakeMotionState(Level.PlacedObjects.front(), Props);
    FPlayerState Player = BuildPlayerState(Level.PlacedObjects.front());
    // Touch-and-destroy is set for bytes divisible by 7, about one input in seven.
    Craft.bTouchAndDestroy = Reader.Byte() % 7 == 0 ? 1 : 0;
    FPlayerView View;
    // The view points at the locals Craft and Player, which outlive every use of Views in the
    // loop.
    View.Motion = &Craft;
    View.Radius = Props.Radius;
    View.State = &Player;
    const std::array<FPlayerView, 1> Views = {View};

    // One to 32 steps, each lasting 1 to 40 ms.
    const int Steps = 1 + Reader.Byte() % 32;
    for (int Step = 0; Step < Steps; ++Step)
    {
        const uint32_t ElapsedMs = 1 + Reader.Byte() % 40;
        // The craft steps with no object of its own and no contact.
        StepMotion(Craft, Props, FuzzCommand(Reader), ElapsedMs, Terrain, Level, Objects, nullptr, nullptr);
        RequireFinitePositions(Craft);
        for (FObject& Object : Objects)
        {
            if (Object.Mobile)
            {
                // The contact uses the craft's world position from this round's step, so the
                // objects react to where the craft has just moved.
                FPlayerContact Contact{Craft.WorldPosition.X, Craft.WorldPosition.Y, Props.Radius};
                StepMotion(Object.Motion, Object.Props, FuzzCommand(Reader), ElapsedMs, Terrain, Level, Objects,
                           &Object, &Contact);
            }
        }
        // MoveObjects runs after each mobile object's own step, and every object's positions are
        // checked only after both.
        MoveObjects(Objects, ElapsedMs, Terrain, Level, Views);
        for (const FObject& Object : Objects)
        {
            RequireFinitePositions(Object.Motion);
        }
    }
    return 0;
}
