// The game-flow services that resource and world code rely on.

#include "Flow/Services/FlowGlobals.h"
#include "Flow/Services/GameClock.h"
#include "Flow/Services/PlayerView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Checks the start values of the flow globals: English, not a co-op client, world time zero, and a
// default player view with no shared state or voice capture.
TEST(FlowGlobals, StartInEnglishAsHostOrSolo)
{
    EXPECT_EQ(CurrentLanguage, static_cast<uint8_t>(ELanguage::English));
    EXPECT_EQ(bCoopClient, 0);
    EXPECT_EQ(gWorldTimeMs, 0u);
    const FPlayerView View;
    EXPECT_EQ(View.SharedState, nullptr);
    EXPECT_EQ(View.VoiceCapture, nullptr);
}

TEST(GameClock, LeavesOutTheTimeItStoodStill)
{
    constexpr auto Wait = std::chrono::milliseconds(200);
    ASSERT_FALSE(IsGameClockFrozen());
    FreezeGameClock();
    const int64_t Frozen = GameClockMs();
    std::this_thread::sleep_for(Wait);
    // The 200 ms sleep that follows the first freeze must not show: the clock still reads the
    // value taken at that first freeze.
    FreezeGameClock(); // a second freeze keeps the first moment
    EXPECT_EQ(GameClockMs(), Frozen);
    ThawGameClock();
    ThawGameClock();
    EXPECT_FALSE(IsGameClockFrozen());
    const int64_t Thawed = GameClockMs();
    EXPECT_GE(Thawed, Frozen);
    // After thawing, the clock has moved by less than the 200 ms wait, so the time spent frozen is
    // left out of game time.
    EXPECT_LT(Thawed - Frozen, Wait.count());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Once thawed, the clock advances again.
    EXPECT_GT(GameClockMs(), Thawed);
}
