#include "Support/DemoGame/DemoClasses.h"

#include "Support/BlockTextBuilder.h"
#include "Support/DemoGame/DemoCraft.h"

#include <fmt/format.h>

#include <algorithm>

namespace DemoGame
{
namespace
{
using Fixture::FClassSpec;
using Fixture::MakeBlock;

struct FEnemyKind
{
    std::string_view ClassName;
    std::string_view Kind;
    std::string_view Behaviour;
    std::string_view SeekerType;
    uint32_t Rgb;
    float Thrust;
};

// One enemy of each kind that moves or shoots; patrols, trackers, guardians
// and random movers among them.
constexpr std::array<FEnemyKind, 8> EnemyKinds{{
    {"cop", "cop", "fixed seeker", "Seeker", 0x3070FF, 20},
    {"walker", "walker", "patrol", "", 0xF0A020, 12},
    {"burner", "burner", "fixed tracker", "Tracker", 0xFF4020, 18},
    {"jeep", "jeep", "fixed tracker", "Tracker", 0x40C040, 26},
    {"roller", "roller", "random", "", 0xC040C0, 16},
    {"heli", "heli", "fixed seeker", "Seeker", 0x40E0E0, 24},
    {"spider", "spider", "fixed seeker", "Seeker", 0xA0A0A0, 14},
    {"tank", "tank", "fixed seeker guardian", "Seeker", 0x808020, 14},
}};

std::vector<FBlockProperty> VehicleKeys(std::string_view Kind, std::string_view Behaviour, std::string_view Gaf)
{
    return {{"Sub-type", std::string(Kind)},
            {"GAF-name", std::string(Gaf)},
            {"GAF-index", "1"},
            {"Behaviour", std::string(Behaviour)},
            {"Acceleration-step", "1"},
            {"Decceleration-step", "0.5"},
            {"Speed-max", "40"},
            {"Elasticity", "0.5"},
            {"Grip", "1"},
            {"Turn-timeout", "20"},
            {"Use-inertia", "1"},
            {"Friction-factor", "0.9, 0.9"},
            {"Friction-threshold", "0.01, 0.01"},
            {"Can-turn-on-place", "1"},
            {"Bounding-box-size", "16"}};
}

std::vector<FBlock> VehicleParts(float Thrust, float Energy)
{
    const std::string Max = fmt::format("{}", Energy);
    return {MakeBlock("Thrust", "", {{"Initial", "0"}, {"Min", "-10"}, {"Max", fmt::format("{}", Thrust)}}),
            MakeBlock("Weight", "", {{"Initial", "10"}}), MakeBlock("Energy", "", {{"Initial", Max}, {"Max", Max}}),
            MakeBlock("Shield", "", {{"Initial", "10"}, {"Max", "10"}})};
}

void Arm(std::vector<FBlock>& Children, std::string_view Weapon, std::string_view Ammo, std::string_view Count)
{
    Children.push_back(MakeBlock("ADD", "Weapon", {{"Name", std::string(Weapon)}}));
    Children.push_back(
        MakeBlock("ADD", "Ammo", {{"Name", std::string(Ammo)}, {"Count", std::string(Count)}, {"Max", "500"}}));
}

std::string GafOf(std::string_view Name)
{
    return fmt::format("object\\{}\\{}.gaf", Name, Name);
}

FClassSpec PlayerClass()
{
    std::vector<FBlockProperty> Keys = VehicleKeys("talox", "Player", "object\\talox\\qz.gaf");
    Keys.push_back({"Bounding-box-size", "20"});
    // Its hull's directions follow the rows that the level draws over it.
    std::ranges::find(Keys, "GAF-index", &FBlockProperty::Key)->Value = std::to_string(CraftGafIndex);
    // The difficulty sets the craft's maxima (200 on Easy, else 100) and cuts
    // its start values down to them: it starts at full strength on every
    // difficulty.
    std::vector<FBlock> Parts = VehicleParts(30, 200);
    Parts.back() = MakeBlock("Shield", "", {{"Initial", "200"}, {"Max", "200"}});
    Parts.push_back(MakeBlock("ADD", "Weapon", {{"Name", "gun"}}));
    Parts.push_back(MakeBlock("ADD", "Ammo", {{"Name", "shell"}, {"Count", "200"}, {"Max", "500"}}));
    Parts.push_back(MakeBlock("ADD", "Weapon", {{"Name", "mine-layer"}}));
    Parts.push_back(MakeBlock("ADD", "Weapon", {{"Name", "Grenade-Launcher"}}));
    Parts.push_back(
        MakeBlock("TYPE", "Explosion", {{"Boom-fx", "explosion"}, {"Damage", "20"}, {"Damage-zone", "60"}}));
    return {"talox", "", std::move(Keys), std::move(Parts), ""};
}

FClassSpec WeaponClass(std::string Name, std::string Ammo, std::string Delay)
{
    return {std::move(Name),
            "",
            {},
            {MakeBlock("TYPE", "Weapon",
                       {{"Ammo", std::move(Ammo)},
                        {"Delay", std::move(Delay)},
                        {"Fire-Range", "450"},
                        {"Start-distance", "24"},
                        {"Fire-altitude", "10"}})},
            ""};
}

FClassSpec AmmoClass(std::string Name, std::string Speed, std::string Damage, std::string Gaf)
{
    return {
        std::move(Name),
        "",
        {{"Sub-type", "ammo"},
         {"GAF-name", std::move(Gaf)},
         {"GAF-index", "1"},
         {"Bounding-box-size", "4"},
         {"Acceleration-step", "5"},
         {"Decceleration-step", "0"},
         {"Speed-max", Speed},
         {"Elasticity", "0"},
         {"Grip", "1"},
         {"Turn-timeout", "0"},
         {"Use-inertia", "0"},
         {"Friction-factor", "1, 1"},
         {"Friction-threshold", "0, 0"}},
        {MakeBlock("TYPE", "Ammo", {{"Damage", std::move(Damage)}, {"Damage-zone", "60"}, {"Damage-after", "3000"}}),
         MakeBlock("Thrust", "", {{"Initial", "60"}, {"Min", "0"}, {"Max", "60"}}),
         MakeBlock("Weight", "", {{"Initial", "1"}})},
        ""};
}

// A launcher whose grenades bounce off walls with a spark and leave smoke at
// the muzzle.
FClassSpec GrenadeLauncherClass()
{
    FClassSpec Launcher = WeaponClass("Grenade-Launcher", "grenade", "500");
    Launcher.Children.front().Properties.push_back({"Smoke-fx", "grenade-smoke"});
    return Launcher;
}

FClassSpec GrenadeClass()
{
    FClassSpec Grenade = AmmoClass("grenade", "200", "10", GafOf("shell"));
    for (FBlockProperty& Key : Grenade.Properties)
    {
        if (Key.Key == "Elasticity")
        {
            Key.Value = "0.6";
        }
        if (Key.Key == "Use-inertia")
        {
            Key.Value = "1";
        }
    }
    Grenade.Properties.push_back({"Indestructible", "1"});
    // It goes off on objects only: walls send it back.
    Grenade.Children.front().Properties.push_back({"On-hit", "0"});
    Grenade.Children.front().Properties.push_back({"On-object-hit", "1"});
    Grenade.Properties.push_back({"Spark-on-hit-point", "1"});
    Grenade.Properties.push_back({"Bounce-fx", "small-metal-bounce-spark"});
    return Grenade;
}

FClassSpec EnemyClass(const FEnemyKind& Enemy)
{
    std::vector<FBlock> Parts = VehicleParts(Enemy.Thrust, 30);
    if (!Enemy.SeekerType.empty())
    {
        Parts.push_back(MakeBlock(
            "TYPE", std::string(Enemy.SeekerType),
            {{"Vision-Angle", "360"}, {"Sensor-Range", "500"}, {"Scan-Delay", "300"}, {"Min-distance", "150"}}));
        Arm(Parts, "enemy-gun", "shell", "200");
    }
    if (Enemy.Behaviour.find("guardian") != std::string_view::npos)
    {
        Parts.push_back(MakeBlock("TYPE", "Guardian", {{"Range", "300"}}));
    }
    if (Enemy.Behaviour == "patrol")
    {
        Parts.push_back(MakeBlock("TYPE", "Patrol", {{"Path-ID", "1"}, {"Scan-delay", "200"}}));
    }
    if (Enemy.Behaviour == "random")
    {
        Parts.push_back(MakeBlock("TYPE", "Random", {{"Range", "300"}, {"Delay", "400"}}));
    }
    std::vector<FBlockProperty> Keys = VehicleKeys(Enemy.Kind, Enemy.Behaviour, GafOf(Enemy.ClassName));
    Keys.push_back({"Reward", "25"});
    return {std::string(Enemy.ClassName), "", std::move(Keys), std::move(Parts), ""};
}

FClassSpec TurretClass()
{
    std::vector<FBlock> Parts = {
        MakeBlock("Energy", "", {{"Initial", "40"}, {"Max", "40"}}),
        MakeBlock("TYPE", "Seeker",
                  {{"Vision-Angle", "360"}, {"Sensor-Range", "500"}, {"Scan-Delay", "200"}, {"Min-distance", "300"}})};
    Arm(Parts, "enemy-gun", "shell", "500");
    return {"turret",
            "",
            {{"Sub-type", "turret"},
             {"GAF-name", GafOf("turret")},
             {"GAF-index", "1"},
             {"Bounding-box-size", "16"},
             {"Turret-turn-timeout", "60"},
             {"Reward", "40"},
             // Its first death leaves the base standing as a wreck; the
             // second drops the cash it guarded.
             {"Two-pieces", "1"},
             {"Have cash", "1"}},
            std::move(Parts),
            ""};
}

// A placed mine goes off at once when something runs into it.
FClassSpec MineClass()
{
    FClassSpec Mine = AmmoClass("mine", "0", "30", GafOf("mine"));
    Mine.Children.front().Properties.back().Value = "0";
    // A shoved mine drifts on until it meets something.
    for (FBlockProperty& Key : Mine.Properties)
    {
        Key.Value = Key.Key == "Use-inertia" ? "1" : Key.Value;
    }
    Mine.Children.push_back(MakeBlock("Energy", "", {{"Initial", "1"}, {"Max", "1"}}));
    Mine.Children.push_back(
        MakeBlock("TYPE", "Explosion", {{"Boom-fx", "explosion"}, {"Damage", "30"}, {"Damage-zone", "60"}}));
    return Mine;
}

// The mine a craft drops: it arms after a second, then blinks, three seconds
// shown and one hidden (its box stays on while hidden), until the fuse, which
// burns only while it shows, ends it.
FClassSpec DroppedMineClass()
{
    FClassSpec Mine = MineClass();
    Mine.Name = "mine-ammo";
    Mine.Properties.push_back({"Behaviour", "fixed"});
    Mine.Properties.push_back({"On-timeout", "3000"});
    Mine.Properties.push_back({"Keep-bb-when-invisible", "1"});
    Mine.Children.push_back(MakeBlock("Random-on-timeout", "", {{"Min", "3000"}, {"Max", "3000"}}));
    Mine.Children.push_back(MakeBlock("Random-off-timeout", "", {{"Min", "1000"}, {"Max", "1000"}}));
    FBlock& Ammo = Mine.Children.front();
    Ammo.Properties.back().Value = "20000";
    Ammo.Properties.push_back({"Active-after", "1000"});
    return Mine;
}

FClassSpec ThingClass(std::string Name, std::string Gaf, std::vector<FBlockProperty> More = {},
                      std::string Library = {})
{
    std::vector<FBlockProperty> Keys = {
        {"Sub-type", "thing"}, {"GAF-name", std::move(Gaf)}, {"Bounding-box-size", "16"}};
    Keys.insert(Keys.end(), More.begin(), More.end());
    return {std::move(Name), "", std::move(Keys), {}, std::move(Library)};
}

// A weld seam ("soudure"): a weak joint whose blast sets off its neighbours.
FClassSpec WeldSeamClass()
{
    FClassSpec Seam = ThingClass("soudure", GafOf("rock"));
    Seam.Children.push_back(MakeBlock("Energy", "", {{"Initial", "5"}, {"Max", "5"}}));
    Seam.Children.push_back(
        MakeBlock("TYPE", "Explosion", {{"Boom-fx", "explosion"}, {"Damage", "50"}, {"Damage-zone", "120"}}));
    return Seam;
}

// A pickup for the player only; a key item carries a TYPE Key block too. It
// lies in the level as the first animation of its GAF, and a key shows the
// same picture on the inventory page.
FClassSpec ItemClass(std::string Name, std::string_view Gaf, std::vector<FBlockProperty> ItemKeys,
                     std::vector<FBlockProperty> KeyKeys = {})
{
    ItemKeys.insert(ItemKeys.begin(), FBlockProperty{"Only-for-player", "1"});
    FBlock Item = MakeBlock("TYPE", "Item");
    Item.Properties = std::move(ItemKeys);
    std::vector<FBlock> Children = {std::move(Item)};
    if (!KeyKeys.empty())
    {
        FBlock Key = MakeBlock("TYPE", "Key");
        Key.Properties = std::move(KeyKeys);
        Children.push_back(std::move(Key));
    }
    return {std::move(Name),
            "",
            {{"Sub-type", "item"},
             {"GAF-name", fmt::format("object\\item\\{}.gaf", Gaf)},
             {"GAF-index", "1"},
             {"Bounding-box-size", "12"}},
            std::move(Children),
            ""};
}

// A lift or gate; its GAF holds the "open" and "close" animations. It takes
// no damage: without energy the first enemy that bumps into it, or the first
// blast that reaches it, would destroy it. A lift holds two crafts side by
// side, as far apart as a co-op game places them. A shut gate fills the neck
// of its gap: between it and the wall's corners no craft or enemy fits.
FClassSpec DoorClass(std::string Name, bool bLift, std::vector<FBlockProperty> TypeKeys)
{
    FBlock Type = MakeBlock("TYPE", bLift ? "Lift" : "Gate");
    Type.Properties = std::move(TypeKeys);
    return {Name,
            "",
            {{"Sub-type", bLift ? "lift" : "gate"},
             {"GAF-name", Name + ".gaf"},
             {"GAF-index", "1"},
             {"Bounding-box-size", bLift ? "64" : "40"},
             {"Indestructible", "1"}},
            {std::move(Type)},
            ""};
}

// The floor round a saving plot: a craft that stays on it for 5.5 seconds
// saves the game. Without a picture or a kind it makes no object, so nothing
// of it stands in a craft's way; its box reaches well beyond the plot, so a
// craft let go over the plot glides to a stop on the zone.
FClassSpec SavingZoneClass()
{
    return {"saving-zone", "", {{"Bounding-box-size", "32"}, {"Saving-zone", "1"}}, {}, ""};
}

// The pad in the middle of a saving zone, with the price of a save as its
// "Reward". Drawn on the ground, under the crafts that fly onto it; without
// a box or energy it is no object to bump into or to shoot.
FClassSpec SavingPlotClass()
{
    return {"saving-plot",
            "",
            {{"Sub-type", "thing"},
             {"GAF-name", GafOf("plot")},
             {"GAF-index", "1"},
             {"In-ground", "1"},
             {"Saving-plot", "1"},
             {"Reward", "-50"}},
            {},
            ""};
}

// The effects every world build loads, whatever the level holds.
constexpr std::array<std::string_view, 16> StandardFx{"bullet-ground-impact",    "water-splash",
                                                      "flipper-bong-up-left",    "flipper-bong-up-right",
                                                      "flipper-bong-down-left",  "flipper-bong-down-right",
                                                      "no-inertia-control-fx-1", "touch-and-destroy-fx-1",
                                                      "touch-and-destroy-fx-2",  "touch-and-destroy-fx-3",
                                                      "invulnerability-fx-1",    "invulnerability-fx-2",
                                                      "invulnerability-fx-3",    "invulnerability-fx-4",
                                                      "invulnerability-fx-5",    "explosion"};

FBlock FxBlock(std::vector<FBlockProperty> Keys)
{
    FBlock Block = MakeBlock("TYPE", "FX");
    Block.Properties = std::move(Keys);
    return Block;
}

// The touch-and-destroy stars circle the player five of each kind while the
// bonus lasts; the invulnerability rings last as long as theirs.
FClassSpec FxClass(std::string_view Name)
{
    std::vector<FBlockProperty> Keys{{"Count", "1"}};
    if (Name.starts_with("touch-and-destroy-fx"))
    {
        Keys = {{"Count", "5"}, {"Check-event", "bonus-touch-and-destroy"}};
    }
    else if (Name.starts_with("invulnerability-fx"))
    {
        Keys.push_back({"Check-event", "bonus-invulnerability"});
    }
    return {std::string(Name),
            "",
            {{"Sub-type", "fx"}, {"GAF-name", "fx.gaf"}, {"GAF-index", "1"}},
            {FxBlock(std::move(Keys))},
            ""};
}

// The final computer: fifteen orbiters shield it for ten seconds, then hide
// and leave it open for two, long enough for a held gun to bring it down.
std::vector<FClassSpec> FinalPcClasses()
{
    FClassSpec Computer =
        ThingClass("final-pc", std::string(FinalComputerGaf), {{"GAF-index", "1"}, {"Final-object", "1"}});
    Computer.Children = {MakeBlock("Energy", "", {{"Initial", "20"}, {"Max", "20"}}),
                         MakeBlock("ADD", "FX", {{"Name", "final-pc-orbiter"}})};
    FClassSpec Orbiter = FxClass("final-pc-orbiter");
    Orbiter.Children = {FxBlock({{"Count", "15"},
                                 {"Check-event", "bonus-invulnerability"},
                                 {"Circular", "1"},
                                 {"Angular-speed", "0.002"},
                                 {"Ray", "60"},
                                 {"On-timeout", "10000"},
                                 {"Off-timeout", "2000"}})};
    return {std::move(Computer), std::move(Orbiter)};
}

// A Big-Boom throws debris in random directions and leaves a smoke trail.
std::vector<FClassSpec> BigBoomClasses()
{
    FClassSpec Boom = FxClass("big-boom");
    for (int Piece = 0; Piece < 8; ++Piece)
    {
        Boom.Children.push_back(
            MakeBlock("CREATE", "", {{"Name", "debris"}, {"Random-dir", "1"}, {"Set-speed", "1"}, {"Speed", "40"}}));
    }
    Boom.Children.push_back(MakeBlock("CREATE", "", {{"Name", "smoke-trail"}}));
    FClassSpec Debris = ThingClass("debris", GafOf("rock"),
                                   {{"Life-Time", "3000"},
                                    {"Acceleration-step", "0"},
                                    {"Decceleration-step", "0"},
                                    {"Speed-max", "40"},
                                    {"Grip", "1"},
                                    {"Elasticity", "0.5"},
                                    {"Turn-timeout", "0"},
                                    {"Use-inertia", "1"},
                                    {"Friction-factor", "1, 1"},
                                    {"Friction-threshold", "0, 0"}});
    Debris.Children = {MakeBlock("Thrust", "", {{"Initial", "0"}, {"Min", "0"}, {"Max", "40"}}),
                       MakeBlock("Weight", "", {{"Initial", "1"}})};
    FClassSpec Smoke = ThingClass("smoke-trail", GafOf("rock"), {{"Life-Time", "3000"}});
    return {std::move(Boom), std::move(Debris), std::move(Smoke)};
}

// A spider nest: it lets a spider out now and then, three in all, and
// works twice as fast once it is damaged.
FClassSpec NestClass()
{
    FClassSpec Nest = ThingClass("spider-nest", GafOf("rock"));
    Nest.Properties.front().Value = "staticgen";
    Nest.Children = {MakeBlock("Energy", "", {{"Initial", "60"}, {"Max", "60"}}), MakeBlock("TYPE", "Generator",
                                                                                            {{"Product", "spider"},
                                                                                             {"Max-births", "3"},
                                                                                             {"Birth-delay", "4000"},
                                                                                             {"Birth-duration", "1000"},
                                                                                             {"Stressable", "1"}})};
    return Nest;
}

std::vector<FSpriteClass> BuildSpriteClasses()
{
    std::vector<FSpriteClass> Sprites = {
        {"object\\talox\\qz.gaf", "talox", 0xF0F0F0},   {"object\\turret\\turret.gaf", "turret", 0xE02060},
        {"object\\mine\\mine.gaf", "ammo", 0xFF8000},   {"object\\shell\\shell.gaf", "ammo", 0xFFFF60},
        {"object\\item\\cash.gaf", "item", 0xF0D000},   {"object\\item\\energy.gaf", "item", 0x20FF20},
        {"object\\item\\shield.gaf", "item", 0x20A0FF}, {"object\\item\\ammo.gaf", "item", 0xFF8040},
        {"object\\item\\key.gaf", "item", 0xFFFF00},    {"object\\item\\box.gaf", "item", 0xFF00FF},
        {"object\\plot\\plot.gaf", "thing", 0x00C0C0},  {"object\\rock\\rock.gaf", "thing", 0x806040},
    };
    for (const FEnemyKind& Enemy : EnemyKinds)
    {
        Sprites.push_back({GafOf(Enemy.ClassName), Enemy.Kind, Enemy.Rgb});
    }
    return Sprites;
}
} // namespace

const std::vector<FSpriteClass>& SpriteClasses()
{
    static const std::vector<FSpriteClass> Sprites = BuildSpriteClasses();
    return Sprites;
}

const std::vector<std::string>& EnemyClassNames()
{
    static const std::vector<std::string> Names = []
    {
        std::vector<std::string> List;
        for (const FEnemyKind& Enemy : EnemyKinds)
        {
            List.emplace_back(Enemy.ClassName);
        }
        return List;
    }();
    return Names;
}

void AddDemoClasses(Fixture::FLevelBuilder& Builder)
{
    Builder.ClearClasses();
    for (const std::string_view Fx : StandardFx)
    {
        Builder.AddClass(FxClass(Fx));
    }
    Builder.AddClass(FxClass("grenade-smoke"));
    Builder.AddClass(FxClass("small-metal-bounce-spark"));
    Builder.AddClass(PlayerClass());
    Builder.AddClass(WeaponClass("gun", "shell", "200"));
    Builder.AddClass(WeaponClass("enemy-gun", "shell", "600"));
    Builder.AddClass(WeaponClass("mine-layer", "mine-ammo", "1000"));
    Builder.AddClass(AmmoClass("shell", "600", "4", GafOf("shell")));
    Builder.AddClass(MineClass());
    Builder.AddClass(DroppedMineClass());
    Builder.AddClass(GrenadeLauncherClass());
    Builder.AddClass(GrenadeClass());
    for (const FEnemyKind& Enemy : EnemyKinds)
    {
        Builder.AddClass(EnemyClass(Enemy));
    }
    Builder.AddClass(TurretClass());
    Builder.AddClass(ItemClass("cash", "cash", {{"Add-Money", "100"}}));
    Builder.AddClass(ItemClass("cash-chest", "cash", {{"Add-Money", "100000"}}));
    Builder.AddClass(ItemClass("energy-pack", "energy", {{"Add-NRJ", "30"}}));
    Builder.AddClass(ItemClass("shield-pack", "shield", {{"Add-Shield", "30"}}));
    Builder.AddClass(ItemClass("ammo-pack", "ammo", {{"Ammo-Type", "shell"}, {"Add-Ammo", "50"}}));
    Builder.AddClass(ItemClass("key-1", "key", {}, {{"Id", "1"}}));
    Builder.AddClass(ItemClass("surprise-box", "box", {{"Surprise-type", "random"}}));
    Builder.AddClass(DoorClass(
        "gate", false, {{"Active", "1"}, {"Delay", "300"}, {"Id", "1"}, {"Key-always-needed", "1"}, {"Sensor", "1"}}));
    Builder.AddClass(
        DoorClass("lift", true, {{"Active", "1"}, {"Present", "1"}, {"Delay", "0"}, {"Usage-count", "1"}}));
    Builder.AddClass(WeldSeamClass());
    Builder.AddClass(NestClass());
    for (FClassSpec& Class : FinalPcClasses())
    {
        Builder.AddClass(std::move(Class));
    }
    for (FClassSpec& Class : BigBoomClasses())
    {
        Builder.AddClass(std::move(Class));
    }
    Builder.AddClass(SavingZoneClass());
    Builder.AddClass(SavingPlotClass());
    const std::string Zone = Builder.Zone();
    Builder.AddClass(ThingClass(Zone + "-rock", GafOf("rock"), {}, Zone + "\\" + Zone + ".3dc"));
}
} // namespace DemoGame
