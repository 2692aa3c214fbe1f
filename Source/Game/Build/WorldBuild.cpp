/*
 * Builds the runtime world for a loaded level. Animated scenery and bounces draw from the world's
 * random generator first. Then the player's weapons, the objects' weapons, the weapons and
 * explosion FX of generator products, and the turrets are loaded in turn. From the loaded classes
 * and the objects, the FX names are collected and each FX class is loaded. Finally every object's
 * permanent FX are attached. The first step that fails ends the build with its message. The weapon
 * and ammo classes must be loaded before CollectFxNames, because it reads their FX names.
 */
#include "Game/Build/WorldBuild.h"

#include "Core/Directions.h"
#include "Game/Fx/Fx.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/Bounce.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Game/State/WorldBuildGaf.h"
#include "Resources/Text/TextHelpers.h"

#include <fmt/format.h>

namespace
{
using FBuildResult = std::expected<void, std::string>;

// The surprise effects attach these to the player.
constexpr std::string_view SurpriseFxNames[] = {
    "no-inertia-control-fx-1", "touch-and-destroy-fx-1", "touch-and-destroy-fx-2",
    "touch-and-destroy-fx-3",  "invulnerability-fx-1",   "invulnerability-fx-2",
    "invulnerability-fx-3",    "invulnerability-fx-4",   "invulnerability-fx-5",
};

// Always the first names in the FX list.
constexpr std::string_view FixedFxNames[] = {
    "bullet-ground-impact",  "water-splash",           "flipper-bong-up-left",
    "flipper-bong-up-right", "flipper-bong-down-left", "flipper-bong-down-right",
};

bool IsChild(const FBlock& Child, std::string_view Keyword, std::string_view Name)
{
    return Child.Keyword == Keyword && Child.Name == Name;
}

const FBlock& ClassOf(const FLevel& Level, const FObject& Object)
{
    // Objects without a placed entry get this empty class, which has no children.
    static const FBlock Empty;
    return Object.PlacedIndex < Level.PlacedObjects.size() ? Level.PlacedObjects[Object.PlacedIndex].Class : Empty;
}

// ClassIndex must index World.WeaponClasses; the slope starts at the class's InitialSlope.
FWeaponState WeaponOfClass(const FWorld& World, uint64_t ClassIndex)
{
    FWeaponState Weapon;
    Weapon.ClassIndex = ClassIndex;
    Weapon.Slope = World.WeaponClasses[ClassIndex].InitialSlope;
    return Weapon;
}

FBuildResult AddPlayerWeapons(FWorld& World, const FLevel& Level, const FBlock& PlayerClass)
{
    // Each ADD Weapon child is loaded in class order and becomes a slot; the first failure ends
    // the build.
    for (const FBlock& Child : PlayerClass.Children)
    {
        if (!IsChild(Child, "ADD", "Weapon"))
        {
            continue;
        }
        const std::expected<uint64_t, std::string> ClassIndex = LoadWeaponClass(World, Level, Child.Get("Name"));
        if (!ClassIndex)
        {
            return std::unexpected(ClassIndex.error());
        }
        World.SlotWeapons.push_back(*ClassIndex);
    }
    for (uint64_t ClassIndex : World.SlotWeapons)
    {
        World.PlayerWeapons.Slots.push_back(WeaponOfClass(World, ClassIndex));
    }
    if (!World.PlayerWeapons.Slots.empty())
    {
        // The current weapon starts as a copy of the first slot.
        World.PlayerWeapons.Current = World.PlayerWeapons.Slots.front();
    }
    for (const FBlock& Child : PlayerClass.Children)
    {
        if (IsChild(Child, "TYPE", "Explosion"))
        {
            World.PlayerExplosions.push_back(FExplosionSpec{ToLowerAscii(Child.Get("Boom-fx")),
                                                            ReadBlockFloat(&Child, "Damage"),
                                                            ReadBlockFloat(&Child, "Damage-zone")});
        }
    }
    return {};
}

FBuildResult ArmObjects(FWorld& World, const FLevel& Level, std::span<FObject> Objects)
{
    for (FObject& Object : Objects)
    {
        if (Object.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        // The first object whose weapons fail to parse ends the build.
        FBuildResult Armed = ParseObjectWeapons(World, Level, Level.PlacedObjects[Object.PlacedIndex], Object);
        if (!Armed)
        {
            return Armed;
        }
    }
    return {};
}

bool IsSeekerOrTracker(const FPlacedObject& Prototype)
{
    const std::optional<EBehaviourFlags> Behaviour = ParseBehaviour(Prototype.Behaviour);
    // A behaviour that does not parse counts as neither seeker nor tracker.
    const uint32_t Target = Behaviour ? TargetBits(*Behaviour) : 0;
    return Target == BehaviourSeeker || Target == BehaviourTracker;
}

// Loads the weapons the products will need and collects their explosion FX.
FBuildResult PrepareGenerators(FWorld& World, const FLevel& Level, std::span<FObject> Objects,
                               std::vector<std::string>& FxNames)
{
    for (FObject& Object : Objects)
    {
        if (!Object.Generator)
        {
            continue;
        }
        const auto Prototype = Level.Prototypes.find(Object.Generator->Product);
        if (Prototype == Level.Prototypes.end())
        {
            // A product class missing from the prototypes is an error.
            return std::unexpected(fmt::format("unknown generator product '{}'", Object.Generator->Product));
        }
        const FPlacedObject& Product = Prototype->second;
        Object.Generator->bProductIsEnemy = IsSeekerOrTracker(Product) ? 1 : 0;
        const auto Weapon = FindAddWeapon(Product.Class.Children);
        // Only seeker or tracker products with an ADD Weapon load a weapon class here; the
        // returned index is not kept.
        if (Object.Generator->bProductIsEnemy && Weapon != Product.Class.Children.end())
        {
            const std::expected<uint64_t, std::string> Loaded = LoadWeaponClass(World, Level, Weapon->Get("Name"));
            if (!Loaded)
            {
                return std::unexpected(fmt::format("{}: {}", Product.ClassName, Loaded.error()));
            }
        }
        // Explosion FX are collected for every product, enemy or not.
        for (const FBlock& Child : Product.Class.Children)
        {
            if (IsChild(Child, "TYPE", "Explosion"))
            {
                FxNames.push_back(ToLowerAscii(Child.Get("Boom-fx")));
            }
        }
    }
    return {};
}

FTurret ReadTurret(const FWorld& World, const FPlacedObject& Placed, const FBlock& Seeker, uint64_t ClassIndex)
{
    FTurret Turret;
    Turret.VisionSector = DegreesToSector(ReadBlockFloat(&Seeker, "Vision-Angle"));
    Turret.SensorRange = ReadBlockFloat(&Seeker, "Sensor-Range");
    Turret.ScanDelay = ReadBlockInt(&Seeker, "Scan-Delay");
    Turret.MinDistance = ReadBlockFloat(&Seeker, "Min-distance");
    // The turn timeout comes from the object's class, not from the Seeker block.
    Turret.TurnTimeout = ReadBlockInt(&Placed.Class, "Turret-turn-timeout");
    // A placement without a direction faces index 0. Aim, fixed direction and facing all start
    // equal, so the vision sector is centred on the placement.
    const int32_t Direction = Placed.Dir == NoDirection ? 0 : Placed.Dir;
    Turret.AimDirection = Direction;
    Turret.Direction = Direction;
    Turret.Facing = Direction;
    Turret.Weapon = WeaponOfClass(World, ClassIndex);
    const auto Ammo = FindAddAmmo(Placed.Class.Children);
    if (Ammo != Placed.Class.Children.end())
    {
        Turret.Ammo =
            FAmmoEntry{ToLowerAscii(Ammo->Get("Name")), ReadBlockFloat(&*Ammo, "Count"), ReadBlockFloat(&*Ammo, "Max")};
    }
    return Turret;
}

FBuildResult BuildTurrets(FWorld& World, const FLevel& Level, std::span<FObject> Objects)
{
    for (FObject& Object : Objects)
    {
        if (Object.PlacedIndex >= Level.PlacedObjects.size())
        {
            continue;
        }
        const FPlacedObject& Placed = Level.PlacedObjects[Object.PlacedIndex];
        const FBlock* Seeker = Placed.Class.FindType("Seeker");
        const auto Weapon = FindAddWeapon(Placed.Class.Children);
        // Only objects of subtype "turret" with both a Seeker block and an ADD Weapon get a
        // turret; the others are skipped.
        if (Placed.SubType != "turret" || Seeker == nullptr || Weapon == Placed.Class.Children.end())
        {
            continue;
        }
        const std::expected<uint64_t, std::string> ClassIndex = LoadWeaponClass(World, Level, Weapon->Get("Name"));
        if (!ClassIndex)
        {
            return std::unexpected(fmt::format("{}: {}", Placed.ClassName, ClassIndex.error()));
        }
        Object.Turret = ReadTurret(World, Placed, *Seeker, *ClassIndex);
    }
    return {};
}

// In the order the classes are loaded; ObjectFx receives each object's own
// permanent FX.
std::vector<std::string> CollectFxNames(const FWorld& World, const FLevel& Level, std::span<const FObject> Objects,
                                        const std::vector<std::string>& GeneratorFx,
                                        std::vector<std::vector<std::string>>& ObjectFx)
{
    std::vector<std::string> Names(std::begin(FixedFxNames), std::end(FixedFxNames));
    for (const FAmmoClass& Ammo : World.AmmoClasses)
    {
        // Hit FX are added even when empty; bounce FX only when set.
        Names.push_back(Ammo.HitFx);
        for (const std::string& Bounce : Ammo.BounceFx)
        {
            if (!Bounce.empty())
            {
                Names.push_back(Bounce);
            }
        }
        for (const FExplosionSpec& Explosion : Ammo.Explosions)
        {
            Names.push_back(Explosion.BoomFx);
        }
    }
    for (const FObject& Object : Objects)
    {
        for (const FExplosionSpec& Explosion : Object.Explosions)
        {
            Names.push_back(Explosion.BoomFx);
        }
    }
    for (const FWeaponClass& Weapon : World.WeaponClasses)
    {
        Names.push_back(Weapon.SmokeFx);
    }
    for (const FExplosionSpec& Explosion : World.PlayerExplosions)
    {
        Names.push_back(Explosion.BoomFx);
    }
    Names.insert(Names.end(), GeneratorFx.begin(), GeneratorFx.end());
    Names.insert(Names.end(), std::begin(SurpriseFxNames), std::end(SurpriseFxNames));
    // One list per object, at the same index as Objects.
    ObjectFx.assign(Objects.size(), {});
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        for (const FBlock& Child : ClassOf(Level, Objects[Index]).Children)
        {
            if (IsChild(Child, "ADD", "FX"))
            {
                Names.push_back(ToLowerAscii(Child.Get("Name")));
                ObjectFx[Index].push_back(Names.back());
            }
        }
    }
    // "explosion" is always the last name. Names are not deduplicated here.
    Names.emplace_back("explosion");
    return Names;
}

FBuildResult LoadFxClasses(FWorld& World, const FLevel& Level, const FResourceArchive& Archive,
                           const std::vector<std::string>& Names)
{
    for (const std::string& Name : Names)
    {
        // Each name is loaded in list order, repeats included; the first failure ends the build.
        FBuildResult Loaded = LoadFxClass(World, Level, Archive, Name);
        if (!Loaded)
        {
            return Loaded;
        }
    }
    return {};
}
} // namespace

std::expected<FWorld, std::string> BuildWorld(FLevel& Level, const FPlacedObject& PlayerPlaced,
                                              const FResourceArchive& Archive, std::span<FObject> Objects,
                                              bool bDemoReplay)
{
    FWorld World;
    // Scenery loading draws from World.Random before anything else does.
    World.AnimatedScenery = LoadAnimatedScenery(Level, Archive, World.Random);
    if (bDemoReplay)
    {
        // A recorded demo replays the same draws whatever scenery the level
        // has.
        World.Random = FRandom();
    }
    // Bounces draw from the generator after any demo reset, so a replay's bounce draws do not
    // depend on the scenery.
    World.Bounces = ParseBounce(Level, Objects, World.Random);
    std::vector<std::string> GeneratorFx;
    if (FBuildResult Weapons = AddPlayerWeapons(World, Level, PlayerPlaced.Class); !Weapons)
    {
        return std::unexpected(Weapons.error());
    }
    if (FBuildResult Armed = ArmObjects(World, Level, Objects); !Armed)
    {
        return std::unexpected(Armed.error());
    }
    if (FBuildResult Prepared = PrepareGenerators(World, Level, Objects, GeneratorFx); !Prepared)
    {
        return std::unexpected(Prepared.error());
    }
    if (FBuildResult Turrets = BuildTurrets(World, Level, Objects); !Turrets)
    {
        return std::unexpected(Turrets.error());
    }
    std::vector<std::vector<std::string>> ObjectFx;
    const std::vector<std::string> FxNames = CollectFxNames(World, Level, Objects, GeneratorFx, ObjectFx);
    World.SurpriseAnimations = ReadGafAnimations(Archive, "common\\data\\object\\item\\surprise.gaf");
    if (FBuildResult Loaded = LoadFxClasses(World, Level, Archive, FxNames); !Loaded)
    {
        return std::unexpected(Loaded.error());
    }
    // ObjectFx runs parallel to Objects, so each index attaches the FX of its own object at that
    // object's position and altitude.
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        if (!ObjectFx[Index].empty())
        {
            const FObject& Object = Objects[Index];
            World.SpawnAttachedFx(Object.PlacedIndex, Object.Motion.Position.X, Object.Motion.Position.Y,
                                  Object.Altitude, ObjectFx[Index]);
        }
    }
    return World;
}
