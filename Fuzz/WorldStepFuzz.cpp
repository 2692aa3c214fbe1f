// Worlds made from random class values: a weapon, its ammunition with
// explosions and CREATE entries, FX classes, mines, two-pieces objects with
// drops, and one or two players, stepped a few dozen times with random fire
// commands and step lengths.

#include "Core/Directions.h"
#include "FuzzByteReader.h"
#include "Game/Combat/Weapons.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/Step/WorldPass.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/BlockText/BlockText.h"
#include "Services/PlayerView.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Property texts: ordinary values, signed 32-bit extremes, very large and very small magnitudes, a
// NaN text and a non-number.
constexpr std::array<std::string_view, 20> Numbers = {
    "0",   "1",  "-1",    "0.5", "2",          "10",          "45",   "300",  "-10",   "1e30",
    "nan", "80", "1e-30", "abc", "2147483647", "-2147483648", "1e19", "-3.5", "20000", "64"};

// Only "shot" and "spark" name classes that BuildClasses defines, and "boom" names an FX class;
// "SHOT" differs from "shot" only in case.
constexpr std::array<std::string_view, 6> Names = {"shot", "spark", "boom", "", "nothing", "SHOT"};

// Beyond this many things in flight a step only repeats what fewer show.
constexpr size_t MostPopulation = 32;

// The step loop stops once this sum passes MostPopulation.
size_t Population(const FWorld& World)
{
    return World.Ammo.size() + World.Things.size() + World.Fx.size() + World.AttachedFx.size();
}

// Each key costs one byte; on an even byte it is added with a value picked from Numbers, so the
// number of bytes read varies with the input.
void AddKeys(FFuzzByteReader& Reader, FBlock& Block, std::initializer_list<std::string_view> Keys)
{
    for (const std::string_view Key : Keys)
    {
        if (Reader.Byte() % 2 == 0)
        {
            Block.Properties.push_back({std::string(Key), Reader.PickText(Numbers)});
        }
    }
}

// A block with only its keyword and name set, with no properties or children.
FBlock Child(std::string Keyword, std::string Name)
{
    FBlock Block;
    Block.Keyword = std::move(Keyword);
    Block.Name = std::move(Name);
    return Block;
}

// Always has a Name; each of the six optional keys is present or not by one byte.
FBlock MakeCreate(FFuzzByteReader& Reader)
{
    FBlock Create = Child("CREATE", "");
    Create.Properties.push_back({"Name", Reader.PickText(Names)});
    AddKeys(Reader, Create, {"Delay", "Repeat-timeout", "Random-dir", "Set-speed", "Speed", "Offset"});
    return Create;
}

// A class block with random motion keys and a Thrust child with random Initial, Min and Max.
FBlock MakeMotionClass(FFuzzByteReader& Reader)
{
    FBlock Class = Child("CLASS", "");
    AddKeys(Reader, Class,
            {"Bounding-box-size", "Speed-max", "Acceleration-step", "Decceleration-step", "Grip", "Elasticity",
             "Use-inertia", "Launched", "Vertical-bounce", "Bounce-period", "Indestructible", "Life-Time",
             "Friction-factor", "Friction-threshold", "Turn-timeout"});
    FBlock Thrust = Child("Thrust", "");
    AddKeys(Reader, Thrust, {"Initial", "Min", "Max"});
    Class.Children.push_back(std::move(Thrust));
    FBlock Weight = Child("Weight", "");
    // The choice byte is read first and PickText only runs on a multiple of four, so three weights
    // in four are "1".
    Weight.Properties.push_back({"Initial", Reader.Byte() % 4 == 0 ? Reader.PickText(Numbers) : "1"});
    Class.Children.push_back(std::move(Weight));
    return Class;
}

// Fills Level.Classes with "gun", whose weapon fires "shot", with "shot", carrying an Ammo type, 0
// to 2 Explosion types and 0 to 2 CREATE blocks, and with "spark", which is also the "spark"
// prototype.
void BuildClasses(FFuzzByteReader& Reader, FLevel& Level)
{
    FBlock Gun = Child("CLASS", "");
    FBlock Weapon = Child("TYPE", "Weapon");
    Weapon.Properties.push_back({"Ammo", "shot"});
    AddKeys(Reader, Weapon,
            {"Delay", "Weapons-gap", "Left-side", "Right-side", "Alternated-fire", "Start-distance", "Fire-altitude",
             "Smoke-altitude", "Initial-slope", "Slope-step"});
    Weapon.Properties.push_back({"Smoke-fx", "boom"});
    Gun.Children.push_back(std::move(Weapon));
    Level.Classes["gun"] = std::move(Gun);

    FBlock Shot = MakeMotionClass(Reader);
    FBlock Ammo = Child("TYPE", "Ammo");
    AddKeys(Reader, Ammo, {"Damage", "Damage-zone", "Damage-after", "On-hit", "On-object-hit", "Active-after"});
    Ammo.Properties.push_back({"Hit-fx", "boom"});
    Shot.Children.push_back(std::move(Ammo));
    // One shot class in four is given the fixed behaviour.
    if (Reader.Byte() % 4 == 0)
    {
        Shot.Properties.push_back({"Behaviour", "fixed"});
    }
    for (int Index = Reader.Byte() % 3; Index > 0; --Index)
    {
        FBlock Explosion = Child("TYPE", "Explosion");
        Explosion.Properties.push_back({"Boom-fx", "boom"});
        AddKeys(Reader, Explosion, {"Damage", "Damage-zone"});
        Shot.Children.push_back(std::move(Explosion));
    }
    for (int Index = Reader.Byte() % 3; Index > 0; --Index)
    {
        Shot.Children.push_back(MakeCreate(Reader));
    }
    Level.Classes["shot"] = Shot;

    FBlock Spark = MakeMotionClass(Reader);
    if (Reader.Byte() % 2 == 0)
    {
        Spark.Children.push_back(MakeCreate(Reader));
    }
    // Spark is copied rather than moved because the prototype below needs the same block.
    Level.Classes["spark"] = Spark;
    FPlacedObject Prototype;
    Prototype.ClassName = "spark";
    Prototype.Class = Spark;
    Level.Prototypes["spark"] = Prototype;
}

// "boom" gets 0 to 4 frames of duration 0 to 3; "halo" starts as a copy of boom, animation and
// flags included, then gets its own count, motion, timing and a CREATE of "spark".
void AddFxClasses(FFuzzByteReader& Reader, FWorld& World)
{
    FFxClass Boom;
    Boom.Name = "boom";
    for (int Frame = Reader.Byte() % 5; Frame > 0; --Frame)
    {
        FGafFrame Record;
        Record.Duration = Reader.Byte() % 4;
        Boom.Animation.Frames.push_back(Record);
    }
    Boom.bLoop = Reader.Byte() % 2 == 0;
    Boom.LoopStart = Reader.Byte() % 7;
    Boom.bUniqAtXy = Reader.Byte() % 2 == 0;
    World.FxClasses.push_back(Boom);

    FFxClass Halo = Boom;
    Halo.Name = "halo";
    // Mostly a few copies (none below one); now and then any count, so the
    // clamp to the most copies a halo may have still runs.
    const uint8_t Copies = Reader.Byte();
    // For example, byte 0x10 gives 16 % 6 - 1 = 3 and byte 0x00 gives -1; bytes 0xF0 and up read a
    // further byte as a signed count from -128 to 127.
    Halo.Count = Copies >= 0xF0 ? static_cast<int8_t>(Reader.Byte()) : static_cast<int8_t>(Copies % 6 - 1);
    Halo.bCircular = Reader.Byte() % 2 == 0;
    Halo.AngularSpeed = static_cast<float>(Reader.Byte()) * 0.01f;
    Halo.Ray = static_cast<float>(Reader.Word());
    Halo.VerticalAmplitude = static_cast<float>(Reader.Byte());
    Halo.VerticalPulsation = 0.01f;
    Halo.CheckEvent = Reader.Byte() % 6;
    // Timeouts range from 0 to 2550 in steps of 10.
    Halo.OnTimeout = Reader.Byte() * 10;
    Halo.OffTimeout = Reader.Byte() * 10;
    Halo.Creates.push_back(FCreateSpec{"spark", 0.0f, 0.0f, 0, Reader.Byte() % 50, true, true, 3.0f});
    World.FxClasses.push_back(Halo);
}

// Adds 1 to 4 placed objects. Each FObject refers to the placed record just pushed, so its
// PlacedIndex is 0 to 3, as no placed objects exist before.
void AddObjects(FFuzzByteReader& Reader, FLevel& Level, std::vector<FObject>& Objects)
{
    for (int Index = 1 + Reader.Byte() % 4; Index > 0; --Index)
    {
        FPlacedObject Placed;
        Placed.ClassName = "crate";
        // Positions fall up to 32 outside the level on each side: with width 128, Word % 192 - 32
        // gives -32 to 159.
        Placed.X = static_cast<float>(Reader.Word() % (Level.Width + 64)) - 32.0f;
        Placed.Y = static_cast<float>(Reader.Word() % (Level.Height + 64)) - 32.0f;
        Placed.SubType = Reader.Byte() % 2 == 0 ? "tank" : "crate";
        // Each object's class has a random Two-pieces value, a HAVE spark line and a RANDOM spark
        // line with two random numbers.
        Placed.Class.Properties = {{"Two-pieces", Reader.PickText(Numbers)},
                                   {"HAVE spark", ""},
                                   {"RANDOM spark " + Reader.PickText(Numbers) + " " + Reader.PickText(Numbers), ""}};
        Level.PlacedObjects.push_back(Placed);
        FObject Object;
        Object.PlacedIndex = Level.PlacedObjects.size() - 1;
        Object.Motion.Position = {Placed.X, Placed.Y};
        Object.Motion.WorldPosition = ScreenToWorld(Object.Motion.Position);
        // Energy ranges from -20 to 235, so some objects start at zero or below.
        Object.Energy = static_cast<float>(Reader.Byte()) - 20.0f;
        Object.bHit = Reader.Byte() % 3 == 0;
        Object.Reward = static_cast<float>(Reader.Byte());
        Object.Props.Radius = static_cast<float>(Reader.Byte() % 40);
        Object.Props.Weight = static_cast<float>(Reader.Byte() % 5);
        Object.bFinalObject = Reader.Byte() % 8 == 0;
        Object.bPlayerDirectFireOnly = Reader.Byte() % 4 == 0;
        Object.Explosions = {{"boom", static_cast<float>(Reader.Byte()), static_cast<float>(Reader.Byte())}};
        if (Reader.Byte() % 3 == 0)
        {
            Object.Turret.emplace();
        }
        if (Reader.Byte() % 3 == 0)
        {
            FMinePart Mine;
            // DamageAfter is 0 to 1275 and OffTimeout, from a signed byte, is -640 to 635.
            Mine.DamageAfter = Reader.Byte() * 5;
            Mine.OnTimeout = Reader.Byte() * 5;
            Mine.OffTimeout = static_cast<int8_t>(Reader.Byte()) * 5;
            Mine.RandomOnMin = static_cast<int8_t>(Reader.Byte());
            // The second byte is read only when the first is odd; the other branch and
            // RandomOffMin put 32-bit extremes into the random ranges.
            Mine.RandomOnMax = Reader.Byte() % 2 == 0 ? INT32_MAX : Reader.Byte();
            Mine.RandomOffMin = INT32_MIN;
            Mine.RandomOffMax = Reader.Byte();
            Mine.DroppedBy = 0;
            Object.Mine = Mine;
        }
        Objects.push_back(std::move(Object));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FFuzzByteReader Reader(Data, Size);
    FLevel Level;
    // Width is 128 to 576 in steps of 64 and height 64 to 288 in steps of 32.
    Level.Width = 64u * (2 + Reader.Byte() % 8);
    Level.Height = 32u * (2 + Reader.Byte() % 8);
    BuildClasses(Reader, Level);
    FWorld World;
    AddFxClasses(Reader, World);
    // Can give none; each use of the gun below is guarded by it.
    const auto Gun = LoadWeaponClass(World, Level, "gun");
    FTerrainCollision Terrain;
    // One more cell than the level holds on each axis: width 128 gives 3 columns, height 64 gives
    // 3 rows.
    Terrain.Columns = Level.Width / 64 + 1;
    Terrain.Rows = Level.Height / 32 + 1;
    Terrain.Markers.assign(Terrain.Columns * Terrain.Rows, 0);
    for (int32_t& Marker : Terrain.Markers)
    {
        // One marker in four is set to 256, the rest 0.
        Marker = Reader.Byte() % 4 == 0 ? 256 : 0;
    }
    std::vector<FObject> Objects;
    AddObjects(Reader, Level, Objects);

    std::array<FMotionState, 2> Motions;
    std::array<FPlayerState, 2> States;
    std::vector<FPlayerView> Players;
    FPlacedObject PlayerPlaced;
    // The condition reads a new byte on every check, so a second player needs a later byte with
    // remainder 2; Index never reaches 2, which keeps it inside the two-element arrays.
    for (size_t Index = 0; Index < Reader.Byte() % 3; ++Index)
    {
        Motions[Index].Position = {static_cast<float>(Reader.Word() % Level.Width),
                                   static_cast<float>(Reader.Word() % Level.Height)};
        Motions[Index].WorldPosition = ScreenToWorld(Motions[Index].Position);
        Motions[Index].Direction = Reader.Byte() % 24;
        States[Index].Energy = 500.0f;
        States[Index].Shield = static_cast<float>(Reader.Byte());
        States[Index].Ammo = {{"SHOT", static_cast<float>(Reader.Byte()), 100.0f}};
        States[Index].Surprise.bTripleFire = Reader.Byte() % 3 == 0;
        States[Index].Surprise.bCircularFire = Reader.Byte() % 3 == 0;
        States[Index].Surprise.TripleSpread = Reader.Byte() % 2 == 0 ? 0 : 100;
        if (Gun)
        {
            // Each player pass sets the world's slot list to the same single gun.
            World.SlotWeapons = {*Gun};
            States[Index].Weapons.Slots = {FWeaponState{*Gun}};
            States[Index].Weapons.Current = States[Index].Weapons.Slots[0];
        }
        // The view points into Motions and States, which live until the end of this function. The
        // id 1000 + Index, given to the halo below as well, differs from every object's placed
        // index, which is 0 to 3.
        Players.push_back(FPlayerView{&Motions[Index], 20.0f, &States[Index], 1000 + Index, "p", nullptr, nullptr});
        World.SpawnAttachedFx(1000 + Index, Motions[Index].Position.X, Motions[Index].Position.Y, 0.0f, {"halo"});
    }
    if (!Objects.empty())
    {
        // The first object gets both a halo and a boom attached at (10, 10).
        World.SpawnAttachedFx(Objects[0].PlacedIndex, 10.0f, 10.0f, 0.0f, {"halo", "boom"});
    }
    FMessageList Messages;
    // Every enemy shot draws on this one ammunition entry.
    FAmmoEntry EnemyAmmo{"shot", 1000.0f, 1000.0f};
    // One gun state per object; without a gun the states are built from 0, but the firing loop
    // below does not run then.
    std::vector<FWeaponState> EnemyGuns(Objects.size(), FWeaponState{Gun ? *Gun : 0});
    // Few steps an input and a bounded crowd, so the fuzzer tries many
    // worlds a second: what a crowded world does, a few dozen things show.
    const int Steps = 1 + Reader.Byte() % 16;
    // Population is checked before each step, so a step that overfills the world is the last.
    for (int Step = 0; Step < Steps && Population(World) <= MostPopulation; ++Step)
    {
        // Each step advances the clock by 1 to 60.
        const uint32_t Elapsed = 1 + Reader.Byte() % 60;
        World.Time += static_cast<int32_t>(Elapsed);
        const uint8_t Command = Reader.Byte();
        for (size_t Index = 0; Index < Players.size(); ++Index)
        {
            // Bit Index of the command byte fires player Index's weapon.
            UseWeapon(World, (Command >> Index) & 1, Motions[Index], PlayerPlaced, Players[Index].PlacedIndex, 20.0f,
                      States[Index], Messages, true);
        }
        for (size_t Index = 0; Gun && Index < Objects.size() && Index < EnemyGuns.size(); ++Index)
        {
            // Bit 2 makes every object fire this step, reading two bytes per object.
            if ((Command >> 2) & 1)
            {
                const FFireOrigin Origin{Objects[Index].Motion.Position,
                                         {},
                                         static_cast<int8_t>(Reader.Byte()) % 25,
                                         5,
                                         30.0f,
                                         Objects[Index].PlacedIndex,
                                         static_cast<int8_t>(Reader.Byte())};
                FireWeapon(World, EnemyGuns[Index], Origin, &EnemyAmmo);
            }
        }
        UpdateAmmoFxAndDeaths(World, Elapsed, Terrain, Level, Objects, Players, Messages);
        // Whatever the update did to the object list, this keeps one gun state per object; new
        // entries get the same gun.
        EnemyGuns.resize(Objects.size(), FWeaponState{Gun ? *Gun : 0});
    }
    return 0;
}
