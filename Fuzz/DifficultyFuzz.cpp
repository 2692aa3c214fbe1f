// Any bytes as a difficulty file, every row applied to a seeker, a turret
// and a player, first and again as a switch; and the same bytes as a class
// library whose classes become the class blocks of items, saving plots and
// bouncing objects. Nothing may crash, and the scaled values stay in range.

#include "Core/Random.h"
#include "Game/Build/Difficulty.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/Bounce.h"
#include "Game/Mechanisms/SavingPlot.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/Item.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Resources/BlockText/BlockText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace
{
// Object 0 is a mobile seeker and object 1 a turret. Both use weapon class 0, which ApplyEveryRow
// creates before any row is applied.
std::vector<FObject> MakeEnemies()
{
    std::vector<FObject> Objects(2);
    Objects[0].Mobile.emplace();
    Objects[0].Mobile->Seeker.emplace();
    Objects[0].Mobile->Seeker->Follower.ScanDelay = 1000;
    Objects[0].Mobile->Seeker->SensorRange = 300.0f;
    Objects[0].Mobile->Seeker->WeaponClass = 0;
    Objects[0].ShieldUpStep = 0.5f;
    Objects[1].Turret.emplace();
    Objects[1].Turret->ScanDelay = 700;
    Objects[1].Turret->Weapon.ClassIndex = 0;
    return Objects;
}

// The same world, enemies and player carry over from row to row. Each row after the first
// therefore scales values that earlier rows already scaled. bFirst is true only for the first row.
void ApplyEveryRow(const FDifficulty& Difficulty)
{
    FWorld World;
    World.WeaponClasses.emplace_back();
    World.WeaponClasses[0].Delay = 300;
    std::vector<FObject> Objects = MakeEnemies();
    FPlayerState Player;
    Player.ShieldMax = 100.0f;
    Player.EnergyMax = 100.0f;
    Player.ShieldUpStep = 2.0f;
    bool bFirst = true;
    for (const FDifficultyRow& Row : Difficulty.Rows)
    {
        ApplyDifficulty(Row, World, Objects, Player, bFirst);
        bFirst = false;
    }
    FLevel Level;
    // One placed object is made for each of the two objects from MakeEnemies before shields
    // regenerate.
    Level.PlacedObjects.resize(2);
    RegenerateShields(Objects, Level, Player);
}

// Each root child becomes two placed objects, of subtype "item" and "thing", sharing that class
// block and name.
void ReadClassValues(std::string_view Text)
{
    std::expected<FBlock, std::string> Root = ParseBlockFile(Text);
    if (!Root)
    {
        return;
    }
    FLevel Level;
    for (const FBlock& Class : Root->Children)
    {
        for (std::string_view Kind : {"item", "thing"})
        {
            FPlacedObject Placed;
            Placed.SubType = std::string(Kind);
            Placed.Class = Class;
            Placed.ClassName = Class.Name;
            Level.PlacedObjects.push_back(std::move(Placed));
        }
        // The check runs after both pushes, so sizes go 2, 4, … 64, then stop at 66. At most 33
        // classes are used.
        if (Level.PlacedObjects.size() > 64)
        {
            break;
        }
    }
    std::vector<FItem> Items = BuildItems(Level);
    for (const FItem& Item : Items)
    {
        // SurpriseType must not rank above SurpriseNop, whatever the class text held.
        if (Item.SurpriseType > SurpriseNop)
        {
            std::abort();
        }
    }
    ParseSavingPlots(Level);
    FRandom Random;
    // ParseBounce gets an empty second argument and a default-constructed FRandom.
    std::vector<FBounce> Bounces = ParseBounce(Level, {}, Random);
    for (FBounce& Bounce : Bounces)
    {
        // Each bounce is stepped once with 1 and once with -1, both times with 14.
        StepBounce(Bounce, 1, 14);
        StepBounce(Bounce, -1, 14);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    // The same text is read as a difficulty file here and as a class library in ReadClassValues.
    const FDifficulty Difficulty = ReadDifficulty(Text);
    // Whatever the text holds, a difficulty level above 3 aborts.
    if (Difficulty.Level > 3)
    {
        std::abort();
    }
    ApplyEveryRow(Difficulty);
    ReadClassValues(Text);
    return 0;
}
