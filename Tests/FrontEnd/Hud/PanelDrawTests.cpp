// The panel as the level loop sees it: loaded from an archive, stepped
// through its six levels, and drawn for a player's figures as exact command
// lists.

#include "CommandText.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelReadouts.h"
#include "PanelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace PanelFixture;
using Lines = std::vector<std::string>;

// P, O and T build the text DescribeCommands gives for a picture, an overlay picture and a text
// command, so expected lists read like its output; Extra carries trailing details such as a width.
std::string P(uint32_t Bitmap, int X, int Y, std::string_view Extra = "")
{
    return fmt::format("P{}@{},{}{}", Bitmap, X, Y, Extra);
}

std::string O(uint32_t Bitmap, int X, int Y, std::string_view Extra = "")
{
    return fmt::format("O{}@{},{}{}", Bitmap, X, Y, Extra);
}

std::string T(std::string_view Text, int X, int Y)
{
    return fmt::format("T'{}'@{},{}", Text, X, Y);
}

// Joins two expected lists so each panel level below can be written as a sum of its parts.
Lines operator+(Lines A, const Lines& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Figures picked so each readout can be checked: 3723000 ms is 1 h 2 min 3 s, speed 12.345 shows
// as 234, and a shield of 50 of 100 gives the bar a width of 91.
FPanelStatus FlyingStatus()
{
    FPanelStatus Status;
    Status.Shield = 50;
    Status.ShieldMax = 100;
    Status.Energy = 100;
    Status.EnergyMax = 100;
    Status.Money = 1234;
    Status.Ammo = 0;
    Status.Speed = 12.345f;
    Status.X = 1000.7f;
    Status.Y = 2000;
    Status.Killed = 3;
    Status.EnemiesLeft = 17;
    Status.TimeMs = 3723000;
    Status.WeaponSlot = 1;
    Status.LowSpeed = true;
    Status.Locked = true;
    return Status;
}

class PanelDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Archive = PanelArchive().Open();
        auto Loaded = LoadPanel(Archive);
        ASSERT_TRUE(Loaded) << Loaded.error();
        Panel = std::move(*Loaded);
    }

    // Random belongs to the fixture, so successive Draw calls continue its sequence, which the
    // ammo-lamp test relies on.
    Lines Draw(const FPanelStatus& Status, int32_t Width = 640, std::span<const FRadarBlip> Blips = {})
    {
        return DescribeCommands(Panel.Draw(Status, Blips, Width, Random));
    }

    FResourceArchive Archive;
    FPanel Panel;
    FRandom Random;
};

// What each part of the panel draws for FlyingStatus at 640 wide.
const Lines Borders = {O(TopBorder, 0, 0, " s10x1"), O(LeftBorder, 0, 0, " s1x5"), O(RightBorder, 639, 0, " s1x5"),
                       O(BottomBorder, 0, 479, " s10x1")};
const Lines UpperLeftPart = {P(UpperLeftA, 0, 0), P(UpperLeftA, 0, 0), P(UpperLeft, 0, 0), T("00001234 $", 36, 30)};
// Shield width 91 is 50 / 100 of 180 = 90, plus one; full energy gives the whole 180.
const Lines Gauges = {P(GaugeFrame, 320, 0), P(ShieldBar, 320, 0, " w91"), P(EnergyBar, 320, 0, " w180")};
// At 640 the right edge is 639: the icon sits at 639 - 60 and the ammo figure at 639 - 107,
// offsets the wide test repeats from 853.
const Lines UpperRightPart = {P(UpperRight, 639, 0), P(LampLowSpeed, 639, 0), P(AmmoLampOn, 639, 0), "I1@579,70",
                              T("00000000", 532, 9)};
// C2 and C1 are the player and other blips at their given positions; 234 is the speed readout.
const Lines Radar = {P(RadarFrame, 0, 479), P(RadarCornerA, 0, 479), P(RadarCornerB, 0, 479), "C2@72,421",
                     "C1@80,400",           T("234", 105, 475)};
// f5 a0.50 is the translucent lower panel; with that switch off the wide test expects f1 and no
// alpha.
const Lines LowerPart = {O(LowerPanel, 639, 479, " f5 a0.50"),
                         T("1000", 532, 409),
                         T("2000", 567, 409),
                         T("KILLED 3", 532, 419),
                         T("ENEMY 17", 532, 429),
                         T("01:02:03", 532, 439),
                         P(LockOff, 639, 479),
                         P(LockOff, 639, 479),
                         P(LowerRight, 639, 479)};
const Lines StatusLine = {T("SHIELD : 50 / 100", 70, 20), T("ENERGY : 100 / 100", 185, 20), T("AMMO : 0", 305, 20),
                          T("CASH : 1234 $", 375, 20)};

// Level 0 draws nothing; level 1 draws the borders and the text status line; from level 2 the
// gauges replace the status line, and each higher level keeps the earlier parts and adds more.
TEST_F(PanelDraw, EachLevelShowsItsParts)
{
    const std::vector<FRadarBlip> Blips = {{72, 421, ERadarBlipKind::Player}, {80, 400, ERadarBlipKind::Other}};
    const std::vector<std::pair<int32_t, Lines>> Cases = {
        {0, {}},
        {1, Borders + StatusLine},
        {2, Borders + Gauges},
        {3, Borders + UpperLeftPart + Gauges + UpperRightPart},
        {4, Borders + UpperLeftPart + Gauges + UpperRightPart + Radar},
        {5, Borders + UpperLeftPart + Gauges + UpperRightPart + Radar + LowerPart},
    };
    for (const auto& [Level, Expected] : Cases)
    {
        Panel.Level = Level;
        EXPECT_THAT(Draw(FlyingStatus(), 640, Blips), ::testing::ElementsAreArray(Expected)) << "level " << Level;
    }
}

TEST_F(PanelDraw, DisplaySwitchesAndAWideView)
{
    FPanelStatus Status = FlyingStatus();
    Status.WeaponSlot = 3;
    // Turning off the TV borders removes every TopBorder command, and turning off translucency
    // changes the lower panel's f5 a0.50 to f1.
    Panel.DisplayFlags[DisplayTvBorders] = false;
    Panel.DisplayFlags[DisplayTranslucentPanel] = false;
    const Lines Wide = Draw(Status, 854);
    // Right-hand pictures follow the right edge, gauges the centre; the
    // rocket icon's picture comes after the gatling's two in the icon list.
    EXPECT_EQ(Wide.front(), P(UpperLeftA, 0, 0));
    // At 854 the centre is 427 and the right edge 853, so 579 becomes 793 and 532 becomes 746.
    EXPECT_THAT(Wide, ::testing::IsSupersetOf({P(GaugeFrame, 427, 0), P(UpperRight, 853, 0), std::string("I3@793,70"),
                                               T("00000000", 746, 9), O(LowerPanel, 853, 479, " f1"),
                                               T("01:02:03", 746, 439), P(LowerRight, 853, 479)}));
    EXPECT_THAT(Wide, ::testing::Not(::testing::Contains(::testing::StartsWith("O" + std::to_string(TopBorder)))));
}

TEST_F(PanelDraw, SurpriseTimesShowAtEveryLevelAndHideTheCounters)
{
    FPanelStatus Status = FlyingStatus();
    Status.SurpriseActive = true;
    Status.SurpriseTimesMs = {65000, 3999};
    Panel.Level = 0;
    // At level 0 only the surprise times are drawn, both at the same place: 65000 ms reads 1:5 and
    // 3999 ms reads 0:3, whole minutes and seconds.
    EXPECT_THAT(Draw(Status), ::testing::ElementsAre(T("1:5", 540, 450), T("0:3", 540, 450)));
    Panel.Level = 5;
    const Lines Full = Draw(Status);
    EXPECT_THAT(Full, ::testing::Not(::testing::Contains(T("KILLED 3", 532, 419))));
    EXPECT_THAT(Full, ::testing::IsSupersetOf({O(LowerPanel, 639, 479, " f5 a0.50"), P(LockOff, 639, 479)}));
    EXPECT_EQ(Full.back(), T("0:3", 540, 450));
}

TEST_F(PanelDraw, GaugesAndTheLowShieldFrame)
{
    struct FCase
    {
        float Shield, ShieldMax;
        uint32_t Shown;
        bool bLow;
    };
    // Shown is Shield / ShieldMax x 180 rounded down plus one, within 0..180: 1 of 100 is 1.8, so
    // 2; 500 of 100 stops at 180; -5 of 100 gives 0; a zero maximum or NaN gives 1. bLow adds the
    // second gauge frame, drawn when the shield is at most 1 of 100 but not for a zero maximum or
    // NaN.
    const FCase Cases[] = {
        {50, 100, 91, false},
        {0, 100, 1, true},
        {1, 100, 2, true},
        {1.01f, 100, 2, false},
        {100, 100, 180, false},
        {500, 100, 180, false},
        {-5, 100, 0, true},
        {10, 0, 1, false},
        {std::nanf(""), 100, 1, false},
        {std::numeric_limits<float>::infinity(), 100, 180, false},
    };
    Panel.Level = 2;
    Panel.DisplayFlags[DisplayTvBorders] = false;
    for (const FCase& Case : Cases)
    {
        FPanelStatus Status = FlyingStatus();
        Status.Shield = Case.Shield;
        Status.ShieldMax = Case.ShieldMax;
        Lines Expected = {P(GaugeFrame, 320, 0)};
        if (Case.bLow)
        {
            Expected.push_back(P(GaugeFrame, 320, 0));
        }
        Expected.push_back(P(ShieldBar, 320, 0, fmt::format(" w{}", Case.Shown)));
        Expected.push_back(P(EnergyBar, 320, 0, " w180"));
        EXPECT_THAT(Draw(Status), ::testing::ElementsAreArray(Expected)) << Case.Shield << " of " << Case.ShieldMax;
    }
}

TEST_F(PanelDraw, UpdateAdvancesOnlyWhatIsShown)
{
    FPanelStatus Status = FlyingStatus();
    Status.Shield = 0;
    Status.Ammo = 5;
    Panel.Level = 2;
    // 30 frames of 14 ms: the upper left picture stays put below level 3,
    // the alarm frame of the gauges runs.
    Panel.Update(Status, 30 * 14, Random);
    EXPECT_EQ(Panel.Slots[14].State.Frame, 1u);
    EXPECT_EQ(Panel.Slots[0].State.Frame, 2u);
    Panel.Level = 5;
    // At level 5 the upper left picture, the lock lamp and the weapon icon each advance too, and
    // Draw then shows their second pictures.
    Panel.Update(Status, 30 * 14, Random);
    EXPECT_EQ(Panel.Slots[14].State.Frame, 2u);
    EXPECT_EQ(Panel.Slots[12].State.Frame, 2u);
    EXPECT_EQ(Panel.IconSlots[0].State.Frame, 2u);
    EXPECT_THAT(Draw(Status),
                ::testing::IsSupersetOf({P(UpperLeftB, 0, 0), P(GaugeAlarm, 320, 0), P(LockOn, 639, 479)}));

    // No weapon slot: no icon shown, none advanced.
    for (uint64_t Slot : {0ull, 10ull})
    {
        Status.WeaponSlot = Slot;
        Panel.Update(Status, 8 * 14, Random);
        EXPECT_EQ(Panel.IconSlots[0].State.Frame, 2u);
        EXPECT_THAT(Draw(Status), ::testing::Not(::testing::Contains(::testing::StartsWith("I"))));
    }
}

TEST_F(PanelDraw, TheAmmoLampFlickersFromItsOwnDraw)
{
    FPanelStatus Status = FlyingStatus();
    Status.Ammo = 7;
    Panel.Level = 3;
    int Lit = 0;
    for (int Frame = 0; Frame < 400; ++Frame)
    {
        // A copy of Random made before the Draw predicts the lamp: it is lit when the copy's
        // Draw(53) returns 1, and equal State and Counter afterwards show the panel made exactly
        // that one draw per frame.
        FRandom Expected = Random;
        const bool bLit = Expected.Draw(53) == 1;
        const Lines Commands = Draw(Status);
        EXPECT_EQ(::testing::Matches(::testing::Contains(P(AmmoLampOn, 639, 0)))(Commands), bLit) << Frame;
        EXPECT_EQ(Random.State, Expected.State);
        EXPECT_EQ(Random.Counter, Expected.Counter);
        Lit += bLit;
    }
    EXPECT_GT(Lit, 0);
    // With no ammunition the lamp is lit and no number is drawn.
    Status.Ammo = 0;
    const FRandom Before = Random;
    EXPECT_THAT(Draw(Status), ::testing::Contains(P(AmmoLampOn, 639, 0)));
    // The unchanged Counter shows that no random draw is made when ammo is zero.
    EXPECT_EQ(Random.Counter, Before.Counter);
}

TEST_F(PanelDraw, StepLevelCyclesAndReflects)
{
    std::vector<int32_t> Forward;
    for (int Press = 0; Press < 11; ++Press)
    {
        Panel.StepLevel(false);
        Forward.push_back(Panel.GetLevel());
    }
    // From level 5 with the default step of -1: down to 0, where the step flips, up to 5, where it
    // flips back.
    EXPECT_THAT(Forward, ::testing::ElementsAre(4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4));

    struct FCase
    {
        int32_t Level, Step;
        bool bBackwards;
        int32_t NewLevel, NewStep;
    };
    // Forwards moves by Step and flips it on landing at 0 or 5; a move past either end reflects
    // back by one and keeps Step, so 5 with step 1 goes to 4. Backwards moves against Step,
    // reflects the same way and never changes it.
    const FCase Cases[] = {
        {5, -1, true, 4, -1}, {0, 1, true, 1, 1},   {5, 1, true, 4, 1},  {3, -1, true, 4, -1},
        {1, -1, false, 0, 1}, {4, 1, false, 5, -1}, {5, 1, false, 4, 1}, {0, -1, false, 1, -1},
    };
    for (const FCase& Case : Cases)
    {
        Panel.Level = Case.Level;
        Panel.LevelStep = Case.Step;
        Panel.StepLevel(Case.bBackwards);
        EXPECT_EQ(Panel.Level, Case.NewLevel) << Case.Level << " " << Case.Step << " " << Case.bBackwards;
        EXPECT_EQ(Panel.LevelStep, Case.NewStep) << Case.Level << " " << Case.Step << " " << Case.bBackwards;
    }
}

TEST(PanelReadouts, FiguresArePaddedNeverCut)
{
    // Speed is shown in hundredths, keeping the last three digits: 12.345 gives 1234, so 234, and
    // 1500 is limited to 999, giving 99900, so 900. Money is padded to eight characters, sign
    // included, and passes through a float, so 123456789 becomes 123456792; 1e20 is held at the
    // int32 maximum. Coordinates drop the fraction toward zero and pad to four characters, so
    // -12.5 gives -012.
    const std::pair<std::string, std::string> Cases[] = {
        {FormatSpeedReadout(12.345f), "234"},
        {FormatSpeedReadout(1500), "900"},
        {FormatSpeedReadout(-0.5f), "-50"},
        {FormatSpeedReadout(-2000), "-900"},
        {FormatSpeedReadout(std::nanf("")), "000"},
        // Only a thousand or more is limited to 999 before the last digits.
        {FormatSpeedReadout(999.5f), "950"},
        {FormatSpeedReadout(999.99f), "999"},
        {FormatSpeedReadout(-999.5f), "-950"},
        {FormatClockReadout(3723000), "01:02:03"},
        {FormatClockReadout(0), "00:00:00"},
        {FormatClockReadout(360000000), "100:00:00"},
        {FormatSurpriseTime(65000), "1:5"},
        {FormatSurpriseTime(999), "0:0"},
        {FormatSurpriseTime(-65000), "0:0"},
        {FormatMoneyReadout(1234.9f), "00001234 $"},
        // Beyond eight digits the figure is written whole.
        {FormatMoneyReadout(123456789), "123456792 $"},
        {FormatMoneyReadout(1e9f), "1000000000 $"},
        {FormatMoneyReadout(-5), "-0000005 $"},
        {FormatMoneyReadout(-123456789), "-123456792 $"},
        {FormatMoneyReadout(1e20f), "2147483647 $"},
        {FormatMoneyReadout(std::nanf("")), "00000000 $"},
        {FormatAmmoReadout(1e8f), "100000000"},
        {FormatCoordinateReadout(1000.7f), "1000"},
        {FormatCoordinateReadout(12345.6f), "12345"},
        {FormatCoordinateReadout(-12.5f), "-012"},
        {FormatCoordinateReadout(-1000), "-1000"},
    };
    for (const auto& [Got, Expected] : Cases)
    {
        EXPECT_EQ(Got, Expected);
    }
}

TEST(PanelReadouts, StatusLinePercentages)
{
    FPanelStatus Status = FlyingStatus();
    Status.ShieldMax = 0;
    Status.Energy = 3e9f;
    Status.EnergyMax = 2e9f;
    Status.Ammo = 12.9f;
    // A zero shield maximum shows the shield as 0, and ammo 12.9 is shown as 12.
    EXPECT_EQ(FormatStatusLine(Status), "SHIELD : 0 / 100      ENERGY : 107 / 100      AMMO : 12      CASH : 1234 $");
}
} // namespace
