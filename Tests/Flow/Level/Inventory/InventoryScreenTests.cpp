// The inventory and help pages opened from a running level of the synthetic
// game: beside each row the picture of what it lists (the panel's weapon
// icons, the key as it lay in the level), and the scroll arrows.

#include "../Frame/LevelLoopFixture.h"

#include "Flow/Level/Inventory/InventoryBinding.h"
#include "Flow/Level/Inventory/InventoryScreen.h"
#include "Profile/Settings/Settings.h"

#include <algorithm>

namespace
{
using LevelTest::FLoopRun;

// A draw as the icon checks compare it.
struct FIconDraw
{
    uint32_t Texture = NoTexture;
    uint64_t Frame = 0;
    float X = 0;
    float Y = 0;

    bool operator==(const FIconDraw&) const = default;
};

std::ostream& operator<<(std::ostream& Stream, const FIconDraw& Draw)
{
    return Stream << "{texture " << Draw.Texture << ", frame " << Draw.Frame << ", " << Draw.X << ", " << Draw.Y << "}";
}

FIconDraw ExpectedIcon(uint32_t Texture, const FGafFrame& Frame, int32_t X, int32_t Y)
{
    return {Texture, Frame.Bitmap - 1, float(X + Frame.OffsetX), float(Y + Frame.OffsetY)};
}

class InventoryScreen : public ::testing::Test
{
protected:
    FLoopRun Run;
    FSettings Settings;
    FInventoryScreen Screen;
    std::vector<FRecordedFrame> ScreenFrames;

    // The level's inventory key opens the screen as the game binds it; every
    // poll of the window while it is up is one 16-ms frame.
    void SetUp() override
    {
        ASSERT_TRUE(Run.Loop);
        Run.View().Hooks.RunInventoryOverlay = [this](FLevelState& State, const FPanelSheets& Sheets, bool bInventory,
                                                      bool, std::optional<std::vector<uint16_t>> Capture)
        {
            Screen.Archive = &LevelTest::DemoArchive();
            Screen.Renderer = &Run.Renderer;
            Screen.Backend = &Run.Script.Backend();
            BindInventoryScreen(Screen, State, &Run.Panel, Sheets, Settings);
            const auto Poll = Run.Script.Backend().PollEvents;
            Run.Script.Backend().PollEvents = [this, Poll](FPolledEvents& Out)
            {
                Run.ClockNs += 16'000'000;
                Poll(Out);
            };
            const size_t Before = Run.Renderer.GetRecordedFrames().size();
            RunInventoryScreen(Screen, !bInventory, Capture);
            const std::span<const FRecordedFrame> Frames = Run.Renderer.GetRecordedFrames();
            ScreenFrames.assign(Frames.begin() + std::ptrdiff_t(Before), Frames.end());
            Run.Script.Backend().PollEvents = Poll;
            return std::optional<FLevelEnd>();
        };
    }

    FInventoryLayout PageLayout() const
    {
        const FInventoryArt& Art = *Screen.Art;
        const FBitmap& Tile = Art.Bitmaps.at(Art.TileFrame.Bitmap - 1);
        return ComputeInventoryLayout(int32_t(Tile.Width), int32_t(Tile.Height)).value();
    }

    // Flies onto the key of the level and waits until it is taken.
    void TakeTheKey()
    {
        const std::vector<FPlacedObject>& Objects = Run.State().Level.PlacedObjects;
        const auto Key = std::ranges::find(Objects, "key-1", &FPlacedObject::ClassName);
        ASSERT_NE(Key, Objects.end());
        const FPlacedObject& Placed = *Key;
        FMotionState& Motion = *Run.State().Local().Motion;
        for (int32_t Frame = 0; Frame < 60 && Run.State().Local().State.Inventory.empty(); ++Frame)
        {
            Motion.Position = Motion.PrevPosition = {Placed.X, Placed.Y};
            Motion.WorldPosition = ScreenToWorld(Motion.Position);
            Motion.Inertia = {};
            ASSERT_EQ(Run.Frame(), std::nullopt);
        }
        ASSERT_EQ(Run.State().Local().State.Inventory.size(), 1u);
    }

    // Opens the page with its key, lets it run for a few frames, scrolls it
    // down a row when asked and closes it.
    void LookAtThePage(int32_t OpenKey, bool bScroll = false)
    {
        Run.Script.QueueKeyTap(OpenKey);
        Run.Script.QueueIdleFrames(12);
        if (bScroll)
        {
            Run.Script.QueueKeyTap(GLFW_KEY_DOWN);
            Run.Script.QueueIdleFrames(8);
        }
        Run.Script.QueueKeyTap(GLFW_KEY_ESCAPE);
        ASSERT_EQ(Run.Frame(0), std::nullopt);
        // The closing frame shows the page no more.
        ASSERT_GE(ScreenFrames.size(), 2u) << "the screen did not open";
    }

    // The draws of the page's last open frame from the given textures.
    std::vector<FIconDraw> DrawsFrom(std::initializer_list<uint32_t> Textures) const
    {
        return DrawsFrom(ScreenFrames[ScreenFrames.size() - 2], Textures);
    }

    static std::vector<FIconDraw> DrawsFrom(const FRecordedFrame& Frame, std::initializer_list<uint32_t> Textures)
    {
        std::vector<FIconDraw> Draws;
        for (const FRecordedDraw& Draw : Frame.Draws)
        {
            if (std::ranges::find(Textures, Draw.Texture) != Textures.end())
            {
                Draws.push_back({Draw.Texture, Draw.Frame, Draw.X, Draw.Y});
            }
        }
        return Draws;
    }
};

TEST_F(InventoryScreen, TheKeyAndEveryWeaponShowTheirIconsBesideTheirRows)
{
    TakeTheKey();
    // Shots fired just before: a look at the weapons lets each fire at once.
    FWeaponSet& Weapons = Run.State().Local().State.Weapons;
    Weapons.Current.LastShotTime = 1234;
    for (FWeaponState& Slot : Weapons.Slots)
    {
        Slot.LastShotTime = 1234;
    }
    LookAtThePage(GLFW_KEY_I);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Weapons.Current.LastShotTime, 0);
    EXPECT_TRUE(std::ranges::all_of(Weapons.Slots, [](const FWeaponState& Slot) { return Slot.LastShotTime == 0; }));
    FLevelState& State = Run.State();
    ASSERT_TRUE(Screen.Art) << "the synthetic game has the screen's art";
    const FInventoryLayout Layout = PageLayout();
    const FPage Page = Screen.BuildPage(false, 0, Layout.VisibleRows, Layout.Y0);

    const uint64_t KeyIndex = State.Local().State.Inventory.front().PlacedIndex;
    const std::optional<uint64_t> FoundGaf = State.Scene.FindGaf(State.Level.PlacedObjects[KeyIndex].GafPath);
    ASSERT_TRUE(FoundGaf) << State.Level.PlacedObjects[KeyIndex].GafPath;
    const uint64_t KeyGaf = *FoundGaf;
    const uint32_t KeyTexture = State.Scene.Sheets[KeyGaf].Texture;
    const uint32_t IconTexture = Run.View().Sheets.Panel.Sheets[size_t(EPanelSheet::Icons)].Texture;
    std::vector<FIconDraw> Expected;
    size_t WeaponRows = 0;
    for (const FPageRow& Row : Page.Rows)
    {
        if (Row.Kind == EPageRowKind::Item)
        {
            EXPECT_EQ(Row.Index, KeyIndex);
            Expected.push_back(
                ExpectedIcon(KeyTexture, State.Scene.Animations[KeyGaf][0].Frames[0], Layout.X0 + 32, Row.Y + 8));
        }
        else if (Row.Kind == EPageRowKind::Weapon)
        {
            ++WeaponRows;
            const FPanelSlot& Slot = Run.Panel.IconSlots.at(Row.Index - 1);
            Expected.push_back(ExpectedIcon(IconTexture, Slot.Animation.Frames[0], Layout.X0 + 32, Row.Y + 8));
        }
    }
    EXPECT_GE(WeaponRows, 1u) << "the craft starts with a weapon";
    ASSERT_TRUE(std::ranges::all_of(Page.Rows, &FPageRow::bVisible)) << "the page fits the screen";
    EXPECT_EQ(DrawsFrom({KeyTexture, IconTexture}), Expected);
}

// A minimised window refuses the screen's frames: each refused frame waits
// for the window's events instead of spinning, and the page goes on once
// the window is back.
TEST_F(InventoryScreen, WhileMinimisedTheScreenWaitsForTheWindow)
{
    int32_t Waits = 0;
    FRenderer& Renderer = Run.Renderer;
    Screen.WaitForWindow = [&]
    {
        if (++Waits == 3)
        {
            Renderer.SetFramebufferSizeOverride(std::nullopt);
        }
    };
    const auto Open = Run.View().Hooks.RunInventoryOverlay;
    Run.View().Hooks.RunInventoryOverlay = [&Renderer, Open](auto&&... Arguments)
    {
        Renderer.SetFramebufferSizeOverride(std::pair{0, 0});
        return Open(std::forward<decltype(Arguments)>(Arguments)...);
    };
    LookAtThePage(GLFW_KEY_I);
    EXPECT_EQ(Waits, 3);
}

// The help page lists more actions than the page has rows: the down arrow
// shows from the start, the up arrow once the page has scrolled, both from
// the panel's bonus sheet.
TEST_F(InventoryScreen, TheHelpPageShowsItsScrollArrows)
{
    LookAtThePage(GLFW_KEY_F1, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Screen.Art);
    const FInventoryLayout Layout = PageLayout();
    const uint32_t BonusTexture = Run.View().Sheets.Panel.Sheets[size_t(EPanelSheet::Bonus)].Texture;
    const auto ArrowAt = [&](const FGafAnimation& Arrow, const FIconDraw& Draw, int32_t Y)
    {
        return std::ranges::any_of(
            Arrow.Frames, [&](const FGafFrame& Frame)
            { return Draw == ExpectedIcon(BonusTexture, Frame, Layout.X0 + Layout.Width - 16, Y); });
    };
    const int32_t UpY = Layout.Y0 + 16;
    const int32_t DownY = Layout.Y0 + Layout.Height - 16;

    const std::vector<FIconDraw> First = DrawsFrom(ScreenFrames.front(), {BonusTexture});
    ASSERT_EQ(First.size(), 1u);
    EXPECT_TRUE(ArrowAt(Screen.Art->DownArrow, First[0], DownY)) << First[0];

    const std::vector<FIconDraw> Scrolled = DrawsFrom({BonusTexture});
    ASSERT_EQ(Scrolled.size(), 2u);
    EXPECT_TRUE(ArrowAt(Screen.Art->UpArrow, Scrolled[0], UpY)) << Scrolled[0];
    EXPECT_TRUE(ArrowAt(Screen.Art->DownArrow, Scrolled[1], DownY)) << Scrolled[1];
}
} // namespace
