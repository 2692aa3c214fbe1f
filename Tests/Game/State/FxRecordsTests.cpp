/*
 * Checks how check-event words map to event numbers, and which field values freshly constructed
 * effect-class, effect, thing, motion and bounce records start with.
 */
#include "Game/State/FxRecords.h"

#include <gtest/gtest.h>

namespace
{
TEST(FxRecords, CheckEventWords)
{
    struct FCase
    {
        std::string_view Word;
        uint8_t Event;
    };
    // Mixed or upper case still matches a word. A trailing space, an empty word or a bare prefix
    // such as "bonus" each give 0.
    const FCase Cases[] = {{"bonus-invulnerability", 1},
                           {"Bonus-Touch-And-Destroy", 2},
                           {"MALUS-BANANA", 3},
                           {"do-fx", 4},
                           {"do-fx ", 0},
                           {"", 0},
                           {"bonus", 0}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ParseCheckEvent(Case.Word), Case.Event) << Case.Word;
    }
}

TEST(FxRecords, DefaultsOfNewRecords)
{
    const FFxClass Class;
    EXPECT_EQ(Class.StretchRatio, 1.0f);
    EXPECT_EQ(Class.CheckEvent, 0);
    EXPECT_TRUE(Class.Creates.empty());

    const FFx Fx;
    EXPECT_EQ(Fx.DamageDelay, 500);
    EXPECT_FALSE(Fx.bHasOwner);
    EXPECT_EQ(Fx.Animation.Frame, 0u);

    const FThing Thing;
    EXPECT_FALSE(Thing.Motion);
    FThingMotion Motion;
    EXPECT_EQ(Motion.State.Heading, 1);

    const FBounce Bounce;
    EXPECT_FALSE(Bounce.bWhenStatic || Bounce.bWhenMoving);
    EXPECT_EQ(Bounce.Time, 0);
}
} // namespace
