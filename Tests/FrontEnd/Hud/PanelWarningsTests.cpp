// The lock and low-shield warnings, kept alive as floating messages.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelWarnings.h"
#include "Game/Messages/Messages.h"
#include "Support/MessageFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// The exact texts the tests look messages up by.
constexpr const char* Lock = "WARNING : YOU ARE LOCKED";
constexpr const char* Shield = "DANGER : SHIELD IS LOW";

// Locked with a shield of 1 out of 100, which is low, so both warnings are due whenever the level
// and switch allow them.
FPanelStatus Danger()
{
    FPanelStatus Status;
    Status.Locked = true;
    Status.Shield = 1;
    Status.ShieldMax = 100;
    return Status;
}

TEST(PanelWarnings, PostedByLevelAndSwitch)
{
    struct FCase
    {
        int32_t Level;
        bool bGreenInfo;
        bool bLock, bShield;
    };
    // With the green info switch off nothing is posted; at level 0 nothing either; level 1 posts
    // only the lock warning; levels 2 and 5 post both.
    const FCase Cases[] = {
        {5, false, false, false}, {0, true, false, false}, {1, true, true, false},
        {2, true, true, true},    {5, true, true, true},
    };
    for (const FCase& Case : Cases)
    {
        // A fresh panel and message list for each case, so no warning from an earlier case is
        // there to be prolonged.
        FPanel Panel;
        Panel.Level = Case.Level;
        Panel.DisplayFlags[DisplayHudGreenInfo] = Case.bGreenInfo;
        FMessageList Messages;
        Panel.PostWarnings(Danger(), Messages);
        EXPECT_EQ(Fixture::FindMessage(Messages, Lock) != nullptr, Case.bLock) << Case.Level;
        EXPECT_EQ(Fixture::FindMessage(Messages, Shield) != nullptr, Case.bShield) << Case.Level;
    }
    // A shield of 2 % is not low; no maximum is never low.
    FPanel Panel;
    FMessageList Messages;
    FPanelStatus Status = Danger();
    Status.Locked = false;
    Status.Shield = 2;
    Panel.PostWarnings(Status, Messages);
    Status.ShieldMax = 0;
    Panel.PostWarnings(Status, Messages);
    // Neither call posts anything: 2 of 100 is not low, and a shield maximum of 0 is never low.
    EXPECT_EQ(Messages.Count(), 0u);
}

TEST(PanelWarnings, AWarningTypesOnceStaysAndFades)
{
    FPanel Panel;
    FMessageList Messages;
    Panel.PostWarnings(Danger(), Messages);
    const FMessage* Warning = Fixture::FindMessage(Messages, Lock);
    ASSERT_NE(Warning, nullptr);
    EXPECT_EQ(Warning->X, 100);
    EXPECT_EQ(Warning->Y, 90);
    // The shield warning takes the row below the lock warning, 100 against 90.
    EXPECT_EQ(Fixture::FindMessage(Messages, Shield)->Y, 100);
    EXPECT_EQ(Warning->LifeMs, 500u);
    EXPECT_TRUE(Warning->bTypewriter);
    EXPECT_TRUE(Warning->bFirstFontSet);
    EXPECT_EQ(Warning->Font, 3u);
    EXPECT_FALSE(Warning->bCameraRelative);
    // The id shows later that the same message is kept, not a new one with the same text.
    const uint32_t Id = Warning->Id;

    // Held for two seconds: prolonged, never added again, so its typing goes
    // on where it was.
    for (int Frame = 0; Frame < 10; ++Frame)
    {
        // Each 200 ms step leaves the 500 ms message alive, and posting again sets its life back
        // to 500.
        Messages.Update(200, 0, 0);
        Panel.PostWarnings(Danger(), Messages);
    }
    Warning = Fixture::FindMessage(Messages, Lock);
    ASSERT_NE(Warning, nullptr);
    EXPECT_EQ(Warning->Id, Id);
    EXPECT_EQ(Warning->LifeMs, 500u);
    // Still just the lock and the shield warnings, with no copies.
    EXPECT_EQ(Messages.Count(), 2u);

    // The condition ends: gone 500 ms later.
    Messages.Update(499, 0, 0);
    EXPECT_NE(Fixture::FindMessage(Messages, Lock), nullptr);
    // 499 + 1 ms uses up the whole 500 ms life.
    Messages.Update(1, 0, 0);
    EXPECT_EQ(Fixture::FindMessage(Messages, Lock), nullptr);
}

TEST(PanelWarnings, PostRowWarningReplacesAnotherMessageAtItsPlace)
{
    FMessageList Messages;
    FMessage Other;
    Other.Text = "OLD";
    Other.X = 100;
    Other.Y = 90;
    Other.LifeMs = 5000;
    Other.Font = 3;
    // Added with MessageAddAlways, so the old message stands at row 90 before the warning is
    // posted.
    Messages.Add(Other, MessageAddAlways);
    // A message already at the place is prolonged instead, whatever it says.
    PostRowWarning(Messages, 90, Lock);
    // Its life is set to 500 ms even though it had 5000 left.
    EXPECT_EQ(Fixture::FindMessage(Messages, "OLD")->LifeMs, 500u);
    PostRowWarning(Messages, 140, Lock);
    // No message stands at row 140, so a new lock warning is added there.
    EXPECT_EQ(Fixture::FindMessage(Messages, Lock)->Y, 140);
}
} // namespace
