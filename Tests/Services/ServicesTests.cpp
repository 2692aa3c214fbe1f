// The game-flow services that resource and world code rely on.

#include "Services/Bindings.h"
#include "Services/GameClock.h"
#include "Services/PlayerView.h"
#include "Services/ProcessGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

TEST(ProcessGlobals, StartInEnglishAsHostOrSolo)
{
    // Relies on no earlier test leaving these globals changed; FLanguageScope in the text tests
    // writes English back.
    EXPECT_EQ(TextLanguage, static_cast<uint8_t>(ELanguage::English));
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
    FreezeGameClock(); // a second freeze keeps the first moment
    EXPECT_EQ(GameClockMs(), Frozen);
    ThawGameClock();
    // A second thaw while the clock already runs leaves it running and adds no time.
    ThawGameClock();
    EXPECT_FALSE(IsGameClockFrozen());
    const int64_t Thawed = GameClockMs();
    EXPECT_GE(Thawed, Frozen);
    // The thawed reading is less than the 200 ms slept, so the frozen stretch was left out of the
    // clock.
    EXPECT_LT(Thawed - Frozen, Wait.count());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Once thawed, the clock moves forward again.
    EXPECT_GT(GameClockMs(), Thawed);
}

TEST(Bindings, DevicesPickTheirSetAndCodesLoseTheirMark)
{
    FBindingTable Table = DefaultBindingTable();
    EXPECT_EQ(&BindingSetOf(std::as_const(Table), EInputDevice::Keyboard), &Table.Sets[0]);
    EXPECT_EQ(&BindingSetOf(std::as_const(Table), EInputDevice::Mouse), &Table.Sets[1]);
    EXPECT_EQ(&BindingSetOf(std::as_const(Table), EInputDevice::Joystick), &Table.Sets[2]);
    // Device value 0 falls back to the keyboard set, and the non-const overload picks the same
    // sets.
    EXPECT_EQ(&BindingSetOf(Table, static_cast<EInputDevice>(0)), &Table.Sets[0]);
    EXPECT_EQ(&BindingSetOf(Table, EInputDevice::Joystick), &Table.Sets[2]);

    // Sets[1] is the mouse set, as the checks above show; its Help binding is fixed while its Fire
    // binding is not.
    const FInputBinding& Help = Table.Sets[1][static_cast<size_t>(EAction::Help)];
    EXPECT_TRUE(Help.IsFixed());
    EXPECT_EQ(BindingCode(Help.Primary), 16u);
    EXPECT_EQ(BindingCode(Help.Secondary), 0u);
    EXPECT_FALSE(Table.Sets[1][static_cast<size_t>(EAction::Fire)].IsFixed());
}
