/*
 * Adds door, item and effect classes to a FLevelBuilder and loads its level for world-building
 * tests. A door class gets its own GAF file with "open" and "close" animations. Item and effect
 * classes only name GAF files. LoadBuiltLevel reports a load failure as a test failure and still
 * returns a level.
 */
#include "Support/World/WorldBuildFixtures.h"

#include "Game/Level/LevelLoader.h"
#include "Support/BlockTextBuilder.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

namespace Fixture
{
namespace
{
FGafAnimation DoorAnimation(std::string Name, uint32_t Frames, uint32_t Duration)
{
    FGafAnimation Animation = SimpleAnimation(std::move(Name), {1}, Duration, false);
    // The animation's first frame is repeated Frames times; zero frames leaves the animation
    // empty.
    Animation.Frames.assign(Frames, Animation.Frames.front());
    return Animation;
}

FBlock BlockOf(std::string_view Keyword, std::string_view Name, std::vector<FBlockProperty> Properties)
{
    FBlock Block = MakeBlock(Keyword, Name);
    Block.Properties = std::move(Properties);
    return Block;
}
} // namespace

std::vector<uint8_t> WriteDoorGaf(uint32_t Frames, uint32_t Duration)
{
    FGafBuilder Gaf;
    // Both animations use this one 8 by 8 bitmap and share the same frame count and duration.
    Gaf.AddBitmap(CountingBitmap(8, 8));
    Gaf.AddAnimation(DoorAnimation("open", Frames, Duration));
    Gaf.AddAnimation(DoorAnimation("close", Frames, Duration));
    return Gaf.Build();
}

void AddDoorClass(FLevelBuilder& Builder, std::string Name, bool bLift, std::vector<FBlockProperty> TypeKeys,
                  uint32_t Frames, std::vector<FBlockProperty> ClassKeys, uint32_t Duration)
{
    std::vector<FBlockProperty> Properties = {{"Sub-type", bLift ? "lift" : "gate"},
                                              {"GAF-name", Name + ".gaf"},
                                              {"GAF-index", "1"},
                                              {"Bounding-box-size", "20"}};
    // ClassKeys come after the four default properties of the class.
    Properties.insert(Properties.end(), ClassKeys.begin(), ClassKeys.end());
    Builder.AddClass(FClassSpec{
        Name, "", std::move(Properties), {BlockOf("TYPE", bLift ? "Lift" : "Gate", std::move(TypeKeys))}, ""});
    // The GAF file is stored under common\data with backslash separators, named after the class.
    Builder.SetFile("common\\data\\" + Name + ".gaf", WriteDoorGaf(Frames, Duration));
}

void AddItemClass(FLevelBuilder& Builder, std::string Name, std::vector<FBlockProperty> ItemKeys,
                  std::vector<FBlockProperty> KeyKeys)
{
    // "Only-for-player" is put first in the Item block, ahead of the caller's keys.
    ItemKeys.insert(ItemKeys.begin(), FBlockProperty{"Only-for-player", "1"});
    std::vector<FBlock> Children = {BlockOf("TYPE", "Item", std::move(ItemKeys))};
    // A Key block is added only when key properties are given, so an item without them has just
    // the Item block.
    if (!KeyKeys.empty())
    {
        Children.push_back(BlockOf("TYPE", "Key", std::move(KeyKeys)));
    }
    Builder.AddClass(FClassSpec{Name,
                                "",
                                {{"Sub-type", "item"}, {"GAF-name", "item.gaf"}, {"Bounding-box-size", "12"}},
                                std::move(Children),
                                ""});
}

void AddFxClasses(FLevelBuilder& Builder, const std::vector<std::string>& Names)
{
    for (const std::string& Name : Names)
    {
        // Each name becomes its own class with one FX block of count 1, all of them pointing at
        // the same "fx.gaf".
        Builder.AddClass(FClassSpec{Name,
                                    "",
                                    {{"Sub-type", "fx"}, {"GAF-name", "fx.gaf"}, {"GAF-index", "1"}},
                                    {BlockOf("TYPE", "FX", {{"Count", "1"}})},
                                    ""});
    }
}

void AddStandardFxClasses(FLevelBuilder& Builder)
{
    // Sixteen effect class names; a test level that needs these names can add them all with one
    // call.
    AddFxClasses(Builder, {"bullet-ground-impact", "water-splash", "flipper-bong-up-left", "flipper-bong-up-right",
                           "flipper-bong-down-left", "flipper-bong-down-right", "no-inertia-control-fx-1",
                           "touch-and-destroy-fx-1", "touch-and-destroy-fx-2", "touch-and-destroy-fx-3",
                           "invulnerability-fx-1", "invulnerability-fx-2", "invulnerability-fx-3",
                           "invulnerability-fx-4", "invulnerability-fx-5", "explosion"});
}

FLevel LoadBuiltLevel(const FLevelBuilder& Builder, const FResourceArchive& Archive)
{
    // The caller provides the archive, so files can be added to it or swapped before the level is
    // loaded.
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, Builder.LevelPath());
    // EXPECT_TRUE records the loader's error without stopping the test, and an empty FLevel is
    // returned in that case.
    EXPECT_TRUE(Level.has_value()) << (Level ? std::string() : Level.error());
    return Level ? std::move(*Level) : FLevel{};
}
} // namespace Fixture
