/*
 * Loads weapon and ammunition classes from a level's class blocks into the world's lists on first
 * request, and hands back their indices. LoadWeaponClass returns an already loaded class by its
 * lower-case name. Otherwise it reads the TYPE Weapon block, loads the primary ammunition through
 * LoadAmmoClass, then the ammunition of every TYPE Weapon child. LoadAmmoClass likewise skips any
 * name that FindAmmoClass already finds, and reads motion, damage, FX, explosions and CREATE
 * entries from the class and its TYPE Ammo block. Entries are only appended, so an index handed
 * out earlier keeps pointing at the same class.
 */
#include "Game/State/World.h"

#include "Game/Level/Level.h"
#include "Game/State/ClassKeys.h"
#include "Game/State/ObjectBuild.h"
#include "Resources/BlockText/BlockText.h"
#include "Resources/Values/ValueParsers.h"
#include "Sound/Positional/SoundSource.h"

#include <fmt/format.h>

#include <algorithm>

namespace
{
// Degrees to radians exactly as the class loader always rounded it.
float DegreesToRadians(float Degrees)
{
    // The value is rounded back to float after each of the two products rather than once at the
    // end, so the result can differ in the last bit from a single combined factor.
    const float Scaled = static_cast<float>(static_cast<double>(Degrees) * 3.1415927410125732);
    return static_cast<float>(static_cast<double>(Scaled) * 0.0055555556900799274);
}

std::string ReadLowerText(const FBlock& Block, std::string_view Key)
{
    return ToLowerCopy(Block.Get(Key));
}

bool IsTypeBlock(const FBlock& Child, std::string_view Name)
{
    return Child.Keyword == "TYPE" && Child.Name == Name;
}

FMotionProperties ReadAmmoMotion(const FBlock& ClassBlock)
{
    FMotionProperties Props;
    // Without a Thrust child, the three thrust values keep the defaults of FMotionProperties.
    if (const FBlock* Thrust = ClassBlock.FindChild("Thrust"))
    {
        Props.ThrustInitial = ReadBlockFloat(Thrust, "Initial");
        Props.ThrustMin = ReadBlockFloat(Thrust, "Min");
        Props.ThrustMax = ReadBlockFloat(Thrust, "Max");
    }
    const FBlock* Weight = ClassBlock.FindChild("Weight");
    // A missing Weight child gives 1. A present one is read as it is, even when zero, and
    // LoadAmmoClass then rejects the zero.
    Props.Weight = Weight != nullptr ? ReadBlockFloat(Weight, "Initial") : 1.0f;
    Props.AccelerationStep = ReadBlockFloat(&ClassBlock, "Acceleration-step");
    Props.DecelerationStep = ReadBlockFloat(&ClassBlock, "Decceleration-step");
    Props.SpeedMax = ReadBlockFloat(&ClassBlock, "Speed-max");
    Props.Elasticity = ReadBlockFloat(&ClassBlock, "Elasticity");
    Props.Grip = ReadBlockFloat(&ClassBlock, "Grip");
    // An absent or unparsable pair becomes 0, 0 for each friction value.
    const auto Factor = ParseFloatPair(ClassBlock.Get("Friction-factor")).value_or(std::pair{0.0f, 0.0f});
    const auto Threshold = ParseFloatPair(ClassBlock.Get("Friction-threshold")).value_or(std::pair{0.0f, 0.0f});
    Props.FrictionFactor = {Factor.first, Factor.second};
    Props.FrictionThreshold = {Threshold.first, Threshold.second};
    Props.bUseInertia = ReadBlockFlag(&ClassBlock, "Use-inertia") ? 1 : 0;
    const int32_t Box = ReadBlockInt(&ClassBlock, "Bounding-box-size");
    // A box size read as 0 gives a radius of 20.
    Props.Radius = Box != 0 ? static_cast<float>(Box) : 20.0f;
    return Props;
}

// The largest damage and zone a class can deal, for the weapon information.
void ReadInfoDamage(const FBlock& ClassBlock, const FBlock& AmmoBlock, FAmmoClass& Class)
{
    int32_t Damage = ReadBlockInt(&AmmoBlock, "Damage");
    int32_t Zone = ReadBlockInt(&AmmoBlock, "Damage-zone");
    // All TYPE Ammo and Explosion children are scanned only when the ammo block lacks either
    // value. The largest damage and the largest zone are taken separately. Example: ammo with
    // Damage 0 and Zone 30, plus an explosion with Damage 50 and Zone 20, give 50 and 30.
    if (Damage == 0 || Zone == 0)
    {
        for (const FBlock& Child : ClassBlock.Children)
        {
            if (IsTypeBlock(Child, "Ammo") || IsTypeBlock(Child, "Explosion"))
            {
                Damage = std::max(Damage, ReadBlockInt(&Child, "Damage"));
                Zone = std::max(Zone, ReadBlockInt(&Child, "Damage-zone"));
            }
        }
    }
    Class.InfoDamage = Damage;
    Class.InfoDamageZone = Zone;
}

// Set only for an explicit "On-hit" 0 with a non-zero "On-object-hit".
bool ReadObjectHitOnly(const FBlock& AmmoBlock)
{
    const auto OnHit = ParseFloat(AmmoBlock.Get("On-hit"));
    const auto OnObjectHit = ParseFloat(AmmoBlock.Get("On-object-hit"));
    // An absent or unparsable On-hit gives false, and so does an absent On-object-hit.
    return OnHit && *OnHit == 0.0f && OnObjectHit && *OnObjectHit != 0.0f;
}

bool ReadIsMine(const FBlock& ClassBlock)
{
    const auto Behaviour = ParseBehaviour(ClassBlock.Get("Behaviour"));
    // Only the movement bits of the behaviour are compared, so other behaviour bits do not stop a
    // fixed mover from counting as a mine. An unparsable behaviour is not a mine.
    return Behaviour && MovementBits(*Behaviour) == BehaviourFixed;
}

FExplosionSpec ReadExplosionSpec(const FBlock& Block)
{
    return FExplosionSpec{ReadLowerText(Block, "Boom-fx"), ReadBlockFloat(&Block, "Damage"),
                          ReadBlockFloat(&Block, "Damage-zone")};
}

FWeaponClass ReadWeaponClass(std::string Lower, const FBlock& ClassBlock, const FBlock& WeaponBlock)
{
    FWeaponClass Weapon;
    Weapon.Name = std::move(Lower);
    Weapon.DisplayName = std::string(ClassBlock.Get("Name"));
    Weapon.AmmoName = ReadLowerText(WeaponBlock, "Ammo");
    Weapon.Delay = ReadBlockInt(&WeaponBlock, "Delay");
    Weapon.FireRange = ReadBlockFloat(&WeaponBlock, "Fire-Range");
    Weapon.WeaponsGap = ReadBlockFloat(&WeaponBlock, "Weapons-gap");
    Weapon.bLeftSide = ReadBlockFlag(&WeaponBlock, "Left-side");
    Weapon.bRightSide = ReadBlockFlag(&WeaponBlock, "Right-side");
    Weapon.bAlternatedFire = ReadBlockFlag(&WeaponBlock, "Alternated-fire");
    Weapon.StartDistance = ReadBlockInt(&WeaponBlock, "Start-distance");
    Weapon.FireAltitude = ReadBlockInt(&WeaponBlock, "Fire-altitude");
    Weapon.SmokeFx = ReadLowerText(WeaponBlock, "Smoke-fx");
    Weapon.SmokeAltitude = ReadBlockInt(&WeaponBlock, "Smoke-altitude");
    Weapon.InitialSlope = DegreesToRadians(ReadBlockFloat(&WeaponBlock, "Initial-slope"));
    Weapon.SlopeStep = DegreesToRadians(ReadBlockFloat(&WeaponBlock, "Slope-step"));
    Weapon.FireSound = ReadLowerText(WeaponBlock, "Fire-sound");
    Weapon.FireStartSound = ReadLowerText(WeaponBlock, "Fire-start-sound");
    Weapon.FireEndSound = ReadLowerText(WeaponBlock, "Fire-end-sound");
    Weapon.NoAmmoSound = ReadLowerText(WeaponBlock, "No-ammo-sound");
    Weapon.bFireSoundLoop = ReadBlockFlag(&WeaponBlock, "Fire-sound-loop");
    // The sound source is built at the origin only to turn the class's channel range and priority
    // texts into a channel mask and a priority.
    const FSoundSource Source = MakeSoundSource(0.0f, 0.0f, 0.0f, ClassBlock.Get("Sample-channel-range"),
                                                ClassBlock.Get("Sample-channel-priority"));
    Weapon.SoundChannels = Source.ChannelMask;
    Weapon.SoundPriority = Source.Priority;
    return Weapon;
}
} // namespace

FWorld::~FWorld() = default;

std::optional<uint64_t> FindAmmoClass(const FWorld& WorldState, std::string_view Name)
{
    for (uint64_t Index = 0; Index < WorldState.AmmoClasses.size(); ++Index)
    {
        if (WorldState.AmmoClasses[Index].Name == Name)
        {
            return Index;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> LoadAmmoClass(FWorld& WorldState, const FLevel& Level, const std::string& Name)
{
    // An already loaded name succeeds without touching the lists, so weapons that share an
    // ammunition share one ammunition class.
    if (FindAmmoClass(WorldState, Name))
    {
        return {};
    }
    const FBlock* ClassBlock = Level.FindClass(Name);
    const FBlock* AmmoBlock = ClassBlock != nullptr ? ClassBlock->FindType("Ammo") : nullptr;
    // This fails both when the class is missing and when it has no TYPE Ammo block.
    if (AmmoBlock == nullptr)
    {
        return std::unexpected(fmt::format("unknown ammo class '{}'", Name));
    }
    FAmmoClass Class;
    Class.Name = Name;
    Class.Props = ReadAmmoMotion(*ClassBlock);
    // Only a Weight child that reads 0 fails here; without the child, ReadAmmoMotion has already
    // set the weight to 1.
    if (ClassBlock->FindChild("Weight") != nullptr && Class.Props.Weight == 0.0f)
    {
        return std::unexpected(fmt::format("{}: zero Weight", Name));
    }
    ReadInfoDamage(*ClassBlock, *AmmoBlock, Class);
    Class.Damage = ReadBlockFloat(AmmoBlock, "Damage");
    Class.DamageZone = ReadBlockFloat(AmmoBlock, "Damage-zone");
    Class.DamageAfter = ReadBlockInt(AmmoBlock, "Damage-after");
    Class.HitFx = ReadLowerText(*AmmoBlock, "Hit-fx");
    Class.BounceFx = ParseImpactFx(*ClassBlock);
    Class.bUsableWhenInvisible = ReadBlockFlag(AmmoBlock, "Usable-when-invisible");
    Class.bObjectHitOnly = ReadObjectHitOnly(*AmmoBlock);
    // Launched counts only for classes that use inertia.
    Class.bLaunched = Class.Props.bUseInertia != 0 && ReadBlockFlag(ClassBlock, "Launched");
    Class.bVerticalBounce = ReadBlockFlag(ClassBlock, "Vertical-bounce");
    Class.BouncePeriod = ReadBlockFloat(ClassBlock, "Bounce-period");
    Class.Energy = ReadChildFloat(*ClassBlock, "Energy", "Initial");
    Class.bIndestructible = ReadBlockFlag(ClassBlock, "Indestructible");
    Class.bMine = ReadIsMine(*ClassBlock);
    Class.ActiveAfter = ReadBlockInt(AmmoBlock, "Active-after");
    // Explosions and CREATE entries keep their block order; other children are ignored here.
    for (const FBlock& Child : ClassBlock->Children)
    {
        if (IsTypeBlock(Child, "Explosion"))
        {
            Class.Explosions.push_back(ReadExplosionSpec(Child));
        }
        else if (Child.Keyword == "CREATE")
        {
            Class.Creates.push_back(ParseCreateSpec(Child));
        }
    }
    WorldState.AmmoClasses.push_back(std::move(Class));
    return {};
}

std::expected<uint64_t, std::string> LoadWeaponClass(FWorld& WorldState, const FLevel& Level,
                                                     std::string_view ClassName)
{
    std::string Lower = ToLowerCopy(ClassName);
    // The match is on the lower-case name, so requests with different casing return the same
    // index.
    for (uint64_t Index = 0; Index < WorldState.WeaponClasses.size(); ++Index)
    {
        if (WorldState.WeaponClasses[Index].Name == Lower)
        {
            return Index;
        }
    }
    // The class lookup uses the name as asked, not the lowered copy.
    const FBlock* ClassBlock = Level.FindClass(ClassName);
    const FBlock* WeaponBlock = ClassBlock != nullptr ? ClassBlock->FindType("Weapon") : nullptr;
    if (WeaponBlock == nullptr)
    {
        return std::unexpected(fmt::format("unknown weapon class '{}'", ClassName));
    }
    FWeaponClass Weapon = ReadWeaponClass(std::move(Lower), *ClassBlock, *WeaponBlock);
    // If the primary ammunition fails to load, the whole weapon fails and nothing is appended for
    // it.
    if (auto Loaded = LoadAmmoClass(WorldState, Level, Weapon.AmmoName); !Loaded)
    {
        return std::unexpected(Loaded.error());
    }
    for (const FBlock& Child : ClassBlock->Children)
    {
        if (!IsTypeBlock(Child, "Weapon"))
        {
            continue;
        }
        std::string Ammo = ReadLowerText(Child, "Ammo");
        // Ammunition equal to the primary is kept without another load. Any other name is kept
        // only if it loads, and a failing one is dropped without an error. Because of
        // short-circuit order, the primary never goes through LoadAmmoClass a second time here.
        if (Ammo == Weapon.AmmoName || LoadAmmoClass(WorldState, Level, Ammo))
        {
            Weapon.AmmoNames.push_back(std::move(Ammo));
        }
    }
    WorldState.WeaponClasses.push_back(std::move(Weapon));
    // The new class is the last element, so its index is the size less one.
    return WorldState.WeaponClasses.size() - 1;
}

bool IsAmmoForWeapon(const FWeaponClass& WeaponClass, const FAmmoEntry& Entry)
{
    // Stock names are kept as written, so the entry name is lowered before it is compared with the
    // weapon's lower-case names.
    const std::string Lower = ToLowerCopy(Entry.Name);
    return std::ranges::find(WeaponClass.AmmoNames, Lower) != WeaponClass.AmmoNames.end();
}
