/*
 * Checks how a level's object classes become placed objects. FindObjectGaf looks up a GAF name in
 * a fixed list of archive names, trying the zone folder before the common one. BuildPlacedObject
 * reads a class block's rendering properties first and only then resolves its GAF and shadow GAF
 * through that same lookup. ClassBlock and Build wrap every case in an OBJECT-CLASS block for
 * class "Thing" in zone "Cave", so each test lists only the properties it sets. Failures come back
 * as the error of the std::expected, and the tests compare their exact text.
 */
#include "Game/Level/PlacedObjects.h"
#include "Support/BlockTextBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Archive names are lower case with backslashes. tank.gaf exists under both cave and common, which
// shows the zone-first order. cash.gaf and units\jeep.gaf exist only under common.
const std::vector<std::string> Names{"cave\\data\\tank.gaf", "common\\data\\tank.gaf", "common\\data\\cash.gaf",
                                     "common\\data\\units\\jeep.gaf", "cave\\1.1.3dx"};

FBlock ClassBlock(std::initializer_list<FBlockProperty> Properties)
{
    return Fixture::MakeBlock("OBJECT-CLASS", "", Properties);
}

std::expected<FPlacedObject, std::string> Build(std::initializer_list<FBlockProperty> Properties)
{
    return BuildPlacedObject(Names, "Cave", "Thing", ClassBlock(Properties));
}

// Zone and file names match whatever their case, so "Cave" with "Tank.GAF" finds the cave copy.
// The unknown zone "forest" falls back to common. An empty name resolves to an empty path rather
// than an error. A forward slash never matches the stored backslash.
TEST(FindObjectGaf, ZoneBeforeCommon)
{
    EXPECT_EQ(FindObjectGaf(Names, "Cave", "Tank.GAF"), "cave\\data\\tank.gaf");
    EXPECT_EQ(FindObjectGaf(Names, "forest", "tank.gaf"), "common\\data\\tank.gaf");
    EXPECT_EQ(FindObjectGaf(Names, "cave", "cash.gaf"), "common\\data\\cash.gaf");
    EXPECT_EQ(FindObjectGaf(Names, "cave", "Units\\Jeep.gaf"), "common\\data\\units\\jeep.gaf");
    EXPECT_EQ(FindObjectGaf(Names, "cave", ""), "");
    EXPECT_EQ(FindObjectGaf(Names, "Cave", "gold.gaf").error(), "missing object GAF 'gold.gaf' in Cave or common");
    EXPECT_FALSE(FindObjectGaf(Names, "cave", "units/jeep.gaf").has_value()) << "names are compared exactly";
}

// An empty block gives every field its default: Dir is 24 and Index is -1. Class still holds the
// block itself, so its keyword is OBJECT-CLASS.
TEST(BuildPlacedObject, AbsentValuesTakeTheirDefaults)
{
    const auto Object = Build({});
    ASSERT_TRUE(Object.has_value()) << Object.error();
    EXPECT_EQ(Object->ClassName, "Thing");
    EXPECT_EQ(Object->Altitude, 0.0f);
    EXPECT_EQ(Object->BoundingBoxSize, 0);
    EXPECT_EQ(Object->GafIndex, 0);
    EXPECT_EQ(Object->ShadowIndex, 0);
    EXPECT_EQ(Object->Dir, 24);
    EXPECT_FALSE(Object->bInGround || Object->bZShadow || Object->bActor || Object->bDetail || Object->bOnlyBase ||
                 Object->bRemoved);
    EXPECT_EQ(Object->Heading, 0);
    EXPECT_EQ(Object->Index, -1);
    EXPECT_TRUE(Object->GafPath.empty());
    EXPECT_TRUE(Object->ShadowGafPath.empty());
    EXPECT_TRUE(Object->SubType.empty());
    EXPECT_EQ(Object->Class.Keyword, "OBJECT-CLASS");
}

// GAF-index 2147483623 is accepted while the table below rejects 2147483624, so this is the edge
// of the allowed range. Flags given as nonzero integers such as -3 or 2 come out true, and Dir
// "se_2" reads as 8. With no Sub-type, SubType is the folder of GAF-name: "units\jeep.gaf" gives
// "units". Shadow-GAF "TANK.gaf" finds the cave copy before the common one.
TEST(BuildPlacedObject, ReadsEveryRenderingProperty)
{
    const auto Object = Build({{"Altitude", "-2.5"},
                               {"GAF-index", "2147483623"},
                               {"Shadow-index", "7"},
                               {"Bounding-box-size", "0"},
                               {"In-ground", "-3"},
                               {"Z-shadow", "1"},
                               {"Dir", "se_2"},
                               {"GAF-name", "units\\jeep.gaf"},
                               {"Shadow-GAF", "TANK.gaf"},
                               {"Behaviour", "Patrol Seeker"},
                               {"Is-detail", "2"},
                               {"Only-base", "1"}});
    ASSERT_TRUE(Object.has_value()) << Object.error();
    EXPECT_EQ(Object->Altitude, -2.5f);
    EXPECT_EQ(Object->GafIndex, 2147483623);
    EXPECT_EQ(Object->ShadowIndex, 7);
    EXPECT_TRUE(Object->bInGround);
    EXPECT_TRUE(Object->bZShadow);
    EXPECT_EQ(Object->Dir, 8);
    EXPECT_EQ(Object->GafPath, "common\\data\\units\\jeep.gaf");
    EXPECT_EQ(Object->ShadowGafPath, "cave\\data\\tank.gaf");
    EXPECT_EQ(Object->Behaviour, "Patrol Seeker");
    EXPECT_EQ(Object->SubType, "units") << "without Sub-type, the GAF's folder";
    EXPECT_TRUE(Object->bDetail);
    EXPECT_TRUE(Object->bOnlyBase);
}

// Each listed sub-type marks the object as an actor, and upper-case "TANK" counts too. An explicit
// Sub-type wins over the GAF folder and is lower-cased: "Item" becomes "item", which is not an
// actor. The last build fails because "Jeep\cash.gaf" exists neither in the zone nor in common.
TEST(BuildPlacedObject, SubTypeIsLowerCasedAndMakesActors)
{
    for (const char* Actor : {"ammo", "cop", "talox", "walker", "burner", "jeep", "roller", "turret", "TANK"})
    {
        const auto Object = Build({{"Sub-type", Actor}});
        ASSERT_TRUE(Object.has_value());
        EXPECT_TRUE(Object->bActor) << Actor;
    }
    const auto Item = Build({{"Sub-type", "Item"}, {"GAF-name", "units\\jeep.gaf"}});
    ASSERT_TRUE(Item.has_value());
    EXPECT_EQ(Item->SubType, "item");
    EXPECT_FALSE(Item->bActor);
    const auto Jeep = Build({{"GAF-name", "Jeep\\cash.gaf"}});
    EXPECT_FALSE(Jeep.has_value()) << "no such GAF";
}

// Flag text that is not a plain integer, like "yes" or "1.0", leaves the flag false without
// failing the build. The rendering properties in the table below fail on such text instead.
TEST(BuildPlacedObject, MalformedFlagsCountAsZero)
{
    const auto Object = Build({{"Is-detail", "yes"}, {"Only-base", "1.0"}});
    ASSERT_TRUE(Object.has_value());
    EXPECT_FALSE(Object->bDetail);
    EXPECT_FALSE(Object->bOnlyBase);
}

// Each parameter is a single property that, on its own, makes the build fail with the
// rendering-properties error.
class InvalidRenderingProperties : public testing::TestWithParam<FBlockProperty>
{
};

TEST_P(InvalidRenderingProperties, Fail)
{
    const auto Object = Build({GetParam()});
    ASSERT_FALSE(Object.has_value());
    EXPECT_EQ(Object.error(), "invalid rendering properties for 'Thing'");
}

// The failing cases are: a negative GAF index or one past 2147483623, a non-numeric index, an
// Altitude that overflows a float, and NaN. Also rejected are a negative or fractional bounding
// box, flags like "yes" or "0x1", an unknown direction name, and "se_3", though "se_2" is
// accepted.
INSTANTIATE_TEST_SUITE_P(Table, InvalidRenderingProperties,
                         testing::Values(FBlockProperty{"GAF-index", "-1"}, FBlockProperty{"GAF-index", "2147483624"},
                                         FBlockProperty{"Shadow-index", "x"}, FBlockProperty{"Altitude", "1e39"},
                                         FBlockProperty{"Altitude", "nan"}, FBlockProperty{"Bounding-box-size", "-1"},
                                         FBlockProperty{"Bounding-box-size", "4.5"}, FBlockProperty{"In-ground", "yes"},
                                         FBlockProperty{"Z-shadow", "0x1"}, FBlockProperty{"Dir", "north"},
                                         FBlockProperty{"Dir", "se_3"}));

// A missing GAF is reported with the class name in front. GAF-name is resolved before Shadow-GAF,
// so its error wins when both are missing. A bad rendering property is reported before any GAF
// lookup happens.
TEST(BuildPlacedObject, GafErrorsNameTheClass)
{
    EXPECT_EQ(Build({{"GAF-name", "gone.gaf"}, {"Shadow-GAF", "also.gaf"}}).error(),
              "class 'Thing': missing object GAF 'gone.gaf' in Cave or common");
    EXPECT_EQ(Build({{"Shadow-GAF", "also.gaf"}}).error(),
              "class 'Thing': missing object GAF 'also.gaf' in Cave or common");
    EXPECT_EQ(Build({{"Dir", "x"}, {"GAF-name", "gone.gaf"}}).error(), "invalid rendering properties for 'Thing'")
        << "rendering properties are read first";
}
} // namespace
