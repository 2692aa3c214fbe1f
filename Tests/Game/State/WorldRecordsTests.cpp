/*
 * Checks the parsers that turn level text blocks into create specs, create timers and impact
 * effect names, and the defaults of fresh world records. Each test builds a block with MakeBlock
 * and reads back the parsed fields. The expected values show how fractions are cut, how names are
 * lowercased and how missing or malformed keys fall back to zero.
 */
#include "Game/State/WorldRecords.h"
#include "Resources/BlockText/BlockText.h"
#include "Support/BlockTextBuilder.h"

#include <gtest/gtest.h>

namespace
{
using Fixture::MakeBlock;

TEST(ParseCreateSpec, ReadsEveryKey)
{
    // Name is lowercased. Fractions in Delay and Repeat-timeout are cut toward zero, so 250.9
    // reads 250 and -40.5 reads -40. A Set-speed of 0.5 still reads true.
    const FCreateSpec Spec = ParseCreateSpec(MakeBlock("CREATE", "",
                                                       {{"Name", "Smoke-Puff"},
                                                        {"Offset", "3.5, -8"},
                                                        {"Delay", "250.9"},
                                                        {"Repeat-timeout", "-40.5"},
                                                        {"Random-dir", "1"},
                                                        {"Set-speed", "0.5"},
                                                        {"Speed", "2.25"}}));
    EXPECT_EQ(Spec.Name, "smoke-puff");
    EXPECT_EQ(Spec.OffsetX, 3.5f);
    EXPECT_EQ(Spec.OffsetY, -8.0f);
    EXPECT_EQ(Spec.Delay, 250);
    EXPECT_EQ(Spec.RepeatTimeout, -40);
    EXPECT_TRUE(Spec.bRandomDir);
    EXPECT_TRUE(Spec.bSetSpeed);
    EXPECT_EQ(Spec.Speed, 2.25f);
}

TEST(ParseCreateSpec, MissingAndMalformedKeysReadZero)
{
    // An Offset with only one number sets neither coordinate, a word such as soon reads 0, and an
    // absent Set-speed reads false.
    const FCreateSpec Spec = ParseCreateSpec(
        MakeBlock("CREATE", "", {{"Offset", "3"}, {"Delay", "soon"}, {"Random-dir", "0"}, {"Repeat-timeout", "1e30"}}));
    EXPECT_EQ(Spec.Name, "");
    EXPECT_EQ(Spec.OffsetX, 0.0f);
    EXPECT_EQ(Spec.OffsetY, 0.0f);
    EXPECT_EQ(Spec.Delay, 0);
    // Beyond the 64-bit range a truncated number reads 0.
    EXPECT_EQ(Spec.RepeatTimeout, 0);
    EXPECT_FALSE(Spec.bRandomDir);
    EXPECT_FALSE(Spec.bSetSpeed);
}

TEST(MakeCreateTimers, OneArmedTimerPerSpec)
{
    // Value-initialized specs have Delay 0, so the middle timer is due at once.
    std::vector<FCreateSpec> Specs(3);
    Specs[0].Delay = 10;
    Specs[2].Delay = 300;
    const std::vector<FCreateTimer> Timers = MakeCreateTimers(Specs);
    ASSERT_EQ(Timers.size(), 3u);
    EXPECT_EQ(Timers[0].DueAge, 10);
    EXPECT_EQ(Timers[1].DueAge, 0);
    EXPECT_EQ(Timers[2].DueAge, 300);
    for (const FCreateTimer& Timer : Timers)
    {
        EXPECT_TRUE(Timer.bArmed);
    }
    // No specs give no timers.
    EXPECT_TRUE(MakeCreateTimers({}).empty());
}

TEST(ParseImpactFx, SparksOnlyWhenAskedFor)
{
    // Without Spark-on-hit-point the Bounce-fx name is ignored and all four names stay empty.
    const FImpactFxNames None = ParseImpactFx(MakeBlock("Object-class", "", {{"Bounce-fx", "Spark"}}));
    for (const std::string& Name : None)
    {
        EXPECT_TRUE(Name.empty());
    }
    const FImpactFxNames Off =
        ParseImpactFx(MakeBlock("Object-class", "", {{"Spark-on-hit-point", "0"}, {"Bounce-fx", "Spark"}}));
    EXPECT_TRUE(Off[0].empty());

    // A value of 1 copies the lowercased Bounce-fx name into all four slots.
    const FImpactFxNames All =
        ParseImpactFx(MakeBlock("Object-class", "", {{"Spark-on-hit-point", "1"}, {"Bounce-fx", "Spark"}}));
    EXPECT_EQ(All, (FImpactFxNames{"spark", "spark", "spark", "spark"}));

    // A value of 2 lets each non-empty direction key replace the spark in its slot. Up-right lands
    // at index 1 and down-right at index 3, while the empty down-left key falls back to spark at
    // index 2.
    const FImpactFxNames Mixed = ParseImpactFx(MakeBlock("Object-class", "",
                                                         {{"Spark-on-hit-point", "2"},
                                                          {"Bounce-fx", "Spark"},
                                                          {"Bounce-fx-up-right", "Flash-UR"},
                                                          {"Bounce-fx-down-left", ""},
                                                          {"Bounce-fx-down-right", "Flash-DR"}}));
    EXPECT_EQ(Mixed, (FImpactFxNames{"spark", "flash-ur", "spark", "flash-dr"}));
}

TEST(WorldRecords, DefaultsOfNewRecords)
{
    // These are the constructor defaults that fresh records start from.
    const FWeaponSet Set;
    EXPECT_EQ(Set.Slot, 1u);
    EXPECT_FALSE(Set.Current.DelayOverride);
    const FCreateTimer Timer;
    EXPECT_TRUE(Timer.bArmed);
    const FAmmo Ammo;
    EXPECT_EQ(Ammo.Motion.Heading, 1);

    FActiveSurprise Surprise;
    EXPECT_EQ(Surprise.StartDelay, 500);
    EXPECT_TRUE(Surprise.ItemClassName.empty());
}
} // namespace
