/*
 * Tests how a level's placed objects become a scene of depth-sorted sprites: BuildLevelScene loads
 * each GAF once into a sheet, and helper functions pick animations, time frames, find the visible
 * tiles and fit the map. Each scene test builds an archive of small generated GAFs, in which a
 * frame's bitmap number tells which animation it came from, and pairs it with a recording
 * renderer. The update tests build a scene first, then collect animators or start leg animations.
 * They then call the advance and update functions in that order and check the frames left in the
 * sprites.
 */
#include "Render/Scene/LevelScene.h"

#include "Game/Level/Level.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ObjectTypes.h"
#include "Render/Renderer.h"
#include "Support/ArchiveBuilder.h"
#include "Support/GafBuilder.h"

#include <gtest/gtest.h>

namespace
{
// A GAF with Count animations; animation i shows bitmap i + 1 in Frames
// frames, so a frame's bitmap tells which animation it came from.
std::vector<uint8_t> NumberedGaf(uint32_t Count, uint32_t Frames = 1, uint32_t DrawFlags = 0)
{
    Fixture::FGafBuilder Gaf;
    for (uint32_t I = 0; I < Count; ++I)
    {
        Gaf.AddBitmap(Fixture::SolidBitmap(4, 4, static_cast<uint16_t>(0x1000 + I)));
    }
    for (uint32_t I = 0; I < Count; ++I)
    {
        FGafAnimation Animation = Fixture::SimpleAnimation("a" + std::to_string(I), {I + 1}, 2);
        // The single frame is copied Frames times, and every copy gets the given DrawFlags.
        Animation.Frames.assign(Frames, Animation.Frames.front());
        for (FGafFrame& Frame : Animation.Frames)
        {
            Frame.DrawFlags = DrawFlags;
        }
        Gaf.AddAnimation(std::move(Animation));
    }
    return Gaf.Build();
}

FPlacedObject Placed(std::string Kind, std::string Gaf, int32_t GafIndex, float X, float Y)
{
    FPlacedObject Object;
    // ClassName is "thing-" plus the kind, and it is the name that error messages print, as in
    // "thing-thing" below.
    Object.ClassName = "thing-" + Kind;
    Object.SubType = std::move(Kind);
    Object.GafPath = std::move(Gaf);
    Object.GafIndex = GafIndex;
    Object.X = X;
    Object.Y = Y;
    return Object;
}

struct FSceneFixture
{
    FResourceArchive Archive;
    FRenderer Renderer;
    FLevel Level;

    // Recording starts in the constructor, before any Build, so the scene's sheets are created on
    // a recording renderer.
    explicit FSceneFixture(Fixture::FArchiveBuilder Builder) : Archive(Builder.Open()) { Renderer.StartRecording(); }

    // Returns the built scene, or the first error as a message string.
    std::expected<FLevelScene, std::string> Build() { return BuildLevelScene(Archive, Renderer, Level); }
};

Fixture::FArchiveBuilder StandardArchive()
{
    Fixture::FArchiveBuilder Builder;
    // additive.gaf carries DrawFlags 6 and is expected to build as Additive, shiny.gaf carries 4
    // and is expected to be refused, and broken.gaf is plain text.
    Builder.Add("one.gaf", NumberedGaf(1))
        .Add("many.gaf", NumberedGaf(48))
        .Add("additive.gaf", NumberedGaf(2, 1, 6))
        .Add("shiny.gaf", NumberedGaf(2, 1, 4))
        .Add("broken.gaf", std::string_view("not a gaf"));
    return Builder;
}
} // namespace

TEST(LevelScene, PicksTheDirectionalAnimation)
{
    struct FCase
    {
        const char* Kind;
        bool bActor;
        int32_t GafIndex;
        int32_t Dir;
        uint64_t Expected;
    };
    // Each case gives the animation index expected from kind, actor flag, GafIndex and Dir. In
    // these cases "thing" and "heli" come out as GafIndex - 1 whatever their Dir, while the walker
    // and spider results change with Dir.
    const FCase Cases[] = {
        {"walker", true, 1, 7, 7}, {"walker", true, 1, 24, 0},  {"thing", false, 2, 13, 1},
        {"heli", true, 3, 17, 2},  {"spider", false, 1, 13, 2}, {"spider", false, 5, 23, 7},
    };
    for (const FCase& Case : Cases)
    {
        FPlacedObject Object = Placed(Case.Kind, "many.gaf", Case.GafIndex, 0, 0);
        Object.bActor = Case.bActor;
        Object.Dir = Case.Dir;
        EXPECT_EQ(PickObjectAnimation(Object, false), Case.Expected) << Case.Kind << " dir " << Case.Dir;
    }
    FPlacedObject Spider = Placed("spider", "many.gaf", 1, 0, 0);
    Spider.ShadowIndex = 3;
    Spider.Dir = 12;
    // With the shadow flag set, the spider's shadow (index 3, Dir 12) counts 4 direction frames
    // and picks animation 4. A heli with no GAF path counts 1.
    EXPECT_EQ(CountDirectionFrames(Spider, true), 4u);
    EXPECT_EQ(PickObjectAnimation(Spider, true), 4u);
    EXPECT_EQ(CountDirectionFrames(Placed("heli", "", 1, 0, 0), true), 1u);
}

TEST(LevelScene, PlacesBodiesShadowsAndDepthKeys)
{
    FSceneFixture Fixture(StandardArchive());
    // The body stands at (30.4, 100.4) with altitude 10. Its sprite is expected at (30, 90) and
    // its shadow at y 100, so only the body is raised.
    FPlacedObject Body = Placed("thing", "many.gaf", 2, 30.4f, 100.4f);
    Body.Altitude = 10.0f;
    Body.ShadowGafPath = "one.gaf";
    Body.ShadowIndex = 1;
    FPlacedObject Ground = Placed("thing", "one.gaf", 1, 0, 300);
    Ground.bInGround = true;
    FPlacedObject Low = Placed("thing", "one.gaf", 1, 0, 60);
    Low.bZShadow = true;
    FPlacedObject High = Placed("thing", "one.gaf", 1, 0, 200);
    High.bZShadow = true;
    FPlacedObject Top = Placed("thing", "one.gaf", 1, 0, 0);
    Fixture.Level.PlacedObjects = {Body, Ground, Low, High, Top};

    const auto Scene = Fixture.Build();
    ASSERT_TRUE(Scene.has_value()) << Scene.error();
    std::vector<std::pair<uint64_t, uint64_t>> Order;
    for (const FSceneSprite& Sprite : Scene->Sprites)
    {
        Order.emplace_back(Sprite.PlacedIndex, Sprite.DepthKey);
    }
    // In-ground first whatever its row, then by key: the top object (row 0),
    // the low Z-shadow object (row 0, layer 1), the body before its own
    // shadow, the high Z-shadow object (row 136).
    const std::vector<std::pair<uint64_t, uint64_t>> Expected = {
        {1, (300 << 2) | 3}, {4, 0}, {2, 1}, {0, 400}, {0, 401}, {3, (136 << 2) | 1}};
    EXPECT_EQ(Order, Expected);
    const FSceneSprite& BodySprite = Scene->Sprites[3];
    EXPECT_FALSE(BodySprite.bShadow);
    EXPECT_EQ(BodySprite.X, 30.0f);
    EXPECT_EQ(BodySprite.Y, 90.0f);
    EXPECT_EQ(BodySprite.Frame.Bitmap, 2u); // animation 1 of many.gaf
    EXPECT_TRUE(Scene->Sprites[4].bShadow);
    EXPECT_EQ(Scene->Sprites[4].Y, 100.0f);
    // One sheet each for many.gaf and one.gaf, although one.gaf serves four objects and a shadow.
    EXPECT_EQ(Scene->Sheets.size(), 2u);
}

TEST(LevelScene, AddsTheExtraPartsOfTanksTurretsLiftsAndGenerators)
{
    FSceneFixture Fixture(StandardArchive());
    FPlacedObject Tank = Placed("tank", "many.gaf", 1, 0, 10);
    Tank.bActor = true;
    Tank.Dir = 5;
    FPlacedObject Turret = Placed("turret", "many.gaf", 2, 0, 20);
    FPlacedObject Lift = Placed("lift", "many.gaf", 1, 0, 30);
    Lift.Class.Properties.push_back({"Use-delta-packing", "1"});
    FPlacedObject Generator = Placed("staticgen", "one.gaf", 1, 0, 40);
    Generator.ShadowGafPath = "many.gaf";
    Generator.ShadowIndex = 3;
    Fixture.Level.PlacedObjects = {Tank, Turret, Lift, Generator};

    const auto Scene = Fixture.Build();
    ASSERT_TRUE(Scene.has_value()) << Scene.error();
    // Collects one placed object's sprites in scene order.
    auto PartsOf = [&](uint64_t Index)
    {
        std::vector<const FSceneSprite*> Parts;
        for (const FSceneSprite& Sprite : Scene->Sprites)
        {
            if (Sprite.PlacedIndex == Index)
            {
                Parts.push_back(&Sprite);
            }
        }
        return Parts;
    };
    const auto TankParts = PartsOf(0);
    ASSERT_EQ(TankParts.size(), 1u); // animation 24 of many.gaf has 1 frame, not 24: no gun
    const auto TurretParts = PartsOf(1);
    ASSERT_EQ(TurretParts.size(), 2u);
    // The turret's base comes first, ahead of its body from GafIndex 2.
    EXPECT_TRUE(TurretParts[0]->bTurretBase);
    EXPECT_EQ(TurretParts[0]->Frame.Bitmap, 26u); // first frame of animation 25
    EXPECT_EQ(TurretParts[1]->Frame.Bitmap, 2u);
    const auto LiftParts = PartsOf(2);
    ASSERT_EQ(LiftParts.size(), 2u);
    // The Use-delta-packing property set to "1" gives the lift a second sprite, and the first of
    // the two is flagged as its delta base.
    EXPECT_TRUE(LiftParts[0]->bDeltaBase);
    const auto GeneratorParts = PartsOf(3);
    ASSERT_EQ(GeneratorParts.size(), 3u);
    EXPECT_TRUE(GeneratorParts.back()->bGeneratorPart);
    // The generator's extra part, the last of its three sprites, has key 130 << 2 = 520, which is
    // layer 0.
    EXPECT_EQ(GeneratorParts.back()->DepthKey, (130u << 2));
}

TEST(LevelScene, ReportsTheFirstBadObject)
{
    struct FCase
    {
        const char* Gaf;
        int32_t GafIndex;
        std::string Expected;
    };
    const FCase Cases[] = {
        {"missing.gaf", 1, "Cannot decode object GAF missing.gaf"},
        {"broken.gaf", 1, "Cannot decode object GAF broken.gaf"},
        {"one.gaf", 2, "Invalid animation index for thing-thing in one.gaf"},
        {"shiny.gaf", 1, "Unsupported sprite blend for thing-thing in shiny.gaf"},
    };
    for (const FCase& Case : Cases)
    {
        FSceneFixture Fixture(StandardArchive());
        // The first object is always valid, so each error must name the second object's GAF: a
        // missing or undecodable file, an index past one.gaf's single animation, or an unsupported
        // frame blend.
        Fixture.Level.PlacedObjects = {Placed("thing", "one.gaf", 1, 0, 0),
                                       Placed("thing", Case.Gaf, Case.GafIndex, 0, 0)};
        const auto Scene = Fixture.Build();
        ASSERT_FALSE(Scene.has_value()) << Case.Gaf;
        EXPECT_EQ(Scene.error(), Case.Expected);
    }
    FSceneFixture Fixture(StandardArchive());
    // Animation 2 of additive.gaf, with DrawFlags 6, builds and is drawn as Additive.
    Fixture.Level.PlacedObjects = {Placed("thing", "additive.gaf", 2, 0, 0)};
    const auto Scene = Fixture.Build();
    ASSERT_TRUE(Scene.has_value());
    EXPECT_EQ(Scene->Sprites.front().Mode, EDrawMode::Additive);
}

TEST(LevelScene, FindsGafsByExactPath)
{
    FSceneFixture Fixture(StandardArchive());
    FLevelScene Scene;
    // GAFs are numbered in the order they are first loaded. A repeated path returns its number
    // without a new sheet, and a path not in the archive gives nullopt and is not cached, which
    // leaves two sheets.
    EXPECT_EQ(Scene.FindOrLoadGaf(Fixture.Archive, Fixture.Renderer, "one.gaf"), 0u);
    EXPECT_EQ(Scene.FindOrLoadGaf(Fixture.Archive, Fixture.Renderer, "many.gaf"), 1u);
    EXPECT_EQ(Scene.FindOrLoadGaf(Fixture.Archive, Fixture.Renderer, "one.gaf"), 0u);
    EXPECT_EQ(Scene.FindOrLoadGaf(Fixture.Archive, Fixture.Renderer, "nothing.gaf"), std::nullopt);
    EXPECT_FALSE(Scene.GafIndexByPath.contains("nothing.gaf"));
    EXPECT_EQ(Scene.Sheets.size(), 2u);
}

TEST(LevelScene, AnimationFrameAtFollowsDurations)
{
    FGafAnimation Once = Fixture::SimpleAnimation("once", {1, 2, 3}, 1, false);
    Once.Frames[0].Duration = 2;
    Once.Frames[1].Duration = 0;
    Once.Frames[2].Duration = 3;
    // The cases fit 14 ms per duration unit. Frame 1 lasts 2 units, 0 to 27 ms. Frame 2 has
    // duration 0 and never shows. Frame 3 runs from 28 to 69 ms, and since the animation does not
    // loop it stays from 70 ms on.
    const std::pair<uint32_t, uint32_t> Cases[] = {{0, 1}, {27, 1}, {28, 3}, {69, 3}, {70, 3}, {100000, 3}};
    for (const auto& [Ms, Frame] : Cases)
    {
        EXPECT_EQ(AnimationFrameAt(Once, Ms), Frame) << Ms;
    }
    FGafAnimation Zero = Fixture::SimpleAnimation("zero", {1, 2, 3}, 0, true);
    // With every duration 0, only a frame of at least 1 is required. An animation with no frames
    // gives 0.
    EXPECT_GE(AnimationFrameAt(Zero, 5), 1u);
    EXPECT_EQ(AnimationFrameAt(FGafAnimation{}, 5), 0u);
    FGafAnimation Loop = Fixture::SimpleAnimation("loop", {1, 2}, 1, true);
    // 70 ms is 5 units. On a two-frame loop an odd count lands on the second frame, which is
    // bitmap 2.
    EXPECT_EQ(AnimationFrameAt(Loop, 14 * 5), 2u);
}

TEST(LevelScene, TileWindowAndMapFit)
{
    FLevel Level;
    Level.MapColumns = 40;
    Level.MapRows = 60;
    Level.MapLayers = 1;
    struct FCase
    {
        int32_t X, Y, View;
        FTileWindow Expected;
    };
    // The third case is cut off at the map's edge of 40 columns and 60 rows.
    const FCase Cases[] = {
        {0, 0, 640, {0, 0, 13, 20}},
        {640, 320, 640, {9, 8, 22, 28}},
        {2500, 1900, 1137, {38, 57, 40, 60}},
    };
    for (const FCase& Case : Cases)
    {
        const FTileWindow W = GetVisibleTileWindow(Case.X, Case.Y, Case.View, Level);
        EXPECT_EQ(std::tie(W.MinX, W.MinY, W.MaxX, W.MaxY),
                  std::tie(Case.Expected.MinX, Case.Expected.MinY, Case.Expected.MaxX, Case.Expected.MaxY));
    }
    // Tiles are 64 wide, as the map fit below shows, so x 64 falls in column 1 and x 128 in column
    // 2, which lies outside a window whose MaxX is 2.
    EXPECT_TRUE(FTileWindow({1, 1, 2, 2}).Contains(64.0f, 32.0f));
    EXPECT_FALSE(FTileWindow({1, 1, 2, 2}).Contains(128.0f, 32.0f));

    // Blocks has two entries, so cells holding 1 and 2 count and the cell holding 3 does not.
    Level.Blocks.resize(2);
    Level.MapCells.assign(40 * 60, 0);
    Level.MapCells[3 + 5 * 40] = 1;
    Level.MapCells[12 + 24 * 40] = 2;
    Level.MapCells[30 + 50 * 40] = 3; // no such block: empty
    const FMapFit Fit = FitLevelMap(Level, 640.0f);
    // The source box spans tiles (3, 5) to (12, 24) at 64 x 32 pixels: x runs from 3 * 64 = 192 to
    // 13 * 64 = 832 and y from 5 * 32 = 160 to 25 * 32 = 800, so it is 640 each way.
    EXPECT_EQ(Fit.SourceX, 192u);
    EXPECT_EQ(Fit.SourceY, 160u);
    EXPECT_EQ(Fit.SourceWidth, 640.0f);
    EXPECT_EQ(Fit.SourceHeight, 640.0f);
    // The square is fitted into the 640 width as 400 x 400, centred at x 120 = (640 - 400) / 2.
    EXPECT_EQ(std::tie(Fit.X, Fit.Y, Fit.Width, Fit.Height), std::make_tuple(120.0f, 40.0f, 400.0f, 400.0f));
    Level.MapCells.resize(10); // a short cell list counts the rest as empty
    // All three non-empty cells lie past index 10, so nothing is left to fit and the width is 0.
    EXPECT_EQ(FitLevelMap(Level, 640.0f).Width, 0.0f);
}

TEST(LevelScene, UpdateFollowsLiftsAnimatorsAndMovedObjects)
{
    Fixture::FArchiveBuilder Builder = StandardArchive();
    // Animation 0 loops over bitmaps 1, 2, 3; animation 1 is a single frame.
    Fixture::FGafBuilder Looping;
    for (uint16_t I = 0; I < 3; ++I)
    {
        Looping.AddBitmap(Fixture::SolidBitmap(4, 4, static_cast<uint16_t>(0x2000 + I)));
    }
    Looping.AddAnimation(Fixture::SimpleAnimation("spin", {1, 2, 3}, 1, true));
    Looping.AddAnimation(Fixture::SimpleAnimation("still", {1}, 1, false));
    Builder.Add("loop.gaf", Looping.Build());
    FSceneFixture Fixture(std::move(Builder));
    // The lift and the spinner both use GafIndex 1, the looping animation. Only the spinner is
    // collected as an animator, while the lift's frame comes from the FLiftGate set up below.
    FPlacedObject Lift = Placed("lift", "loop.gaf", 1, 10, 200);
    FPlacedObject Spinner = Placed("thing", "loop.gaf", 1, 20, 100);
    FPlacedObject Base = Placed("turret", "many.gaf", 2, 30, 50);
    Base.bOnlyBase = true;
    Fixture.Level.PlacedObjects = {Lift, Spinner, Base};
    Fixture.Level.MapColumns = 10;
    Fixture.Level.MapRows = 20;
    auto Scene = Fixture.Build();
    ASSERT_TRUE(Scene.has_value()) << Scene.error();

    const FLegAnimationList Legs(3);
    std::vector<FSceneAnimator> Animators = CollectSceneAnimators(*Scene, Fixture.Level, Legs);
    ASSERT_EQ(Animators.size(), 1u);
    EXPECT_EQ(Animators[0].PlacedIndex, 1u);
    const FTileWindow Window = GetVisibleTileWindow(0, 0, 640, Fixture.Level);
    // 14 ms, one duration unit, moves the spinner from bitmap 1 to bitmap 2.
    AdvanceSceneAnimators(Animators, *Scene, Fixture.Level, Window, 14, true);

    std::vector<FLiftGate> Lifts(1);
    Lifts[0].PlacedIndex = 0;
    Lifts[0].CurrentAnimation = 1;
    Lifts[0].Playback.Frame = 1;
    // At Y 300 the spinner lies below the lift at 200, so UpdateSceneSprites re-sorts it to the
    // end.
    Fixture.Level.PlacedObjects[1].Y = 300.0f; // the spinner moved below the lift
    UpdateSceneSprites(*Scene, Fixture.Level, Legs, Lifts, Animators);

    std::vector<std::pair<uint64_t, uint32_t>> Shown;
    for (const FSceneSprite& Sprite : Scene->Sprites)
    {
        Shown.emplace_back(Sprite.PlacedIndex, Sprite.Frame.Bitmap);
    }
    // The turret that is only a base shows its base and an empty body; the
    // lift shows frame 1 of its second animation; the spinner its second
    // frame, now last in depth order.
    const std::vector<std::pair<uint64_t, uint32_t>> Expected = {{2, 26}, {2, 0}, {0, 1}, {1, 2}};
    EXPECT_EQ(Shown, Expected);
    EXPECT_EQ(Scene->Sprites.back().Y, 300.0f);

    // Once both playbacks are finished, the lift and spinner sprites show bitmap 0.
    Lifts[0].Playback.bFinished = true;
    Animators[0].State.bFinished = true;
    UpdateSceneSprites(*Scene, Fixture.Level, Legs, Lifts, Animators);
    EXPECT_EQ(Scene->Sprites[2].Frame.Bitmap, 0u);
    EXPECT_EQ(Scene->Sprites[3].Frame.Bitmap, 0u);
}

// A walker's legs keep their step when it turns: the new heading's
// animation goes on at the frame the old one showed, and legs move only
// while it walks or turns.
TEST(LevelScene, WalkerLegsCarryTheirStepAcrossATurn)
{
    Fixture::FArchiveBuilder Builder = StandardArchive();
    // walker.gaf holds 24 animations of 4 frames each.
    Builder.Add("walker.gaf", NumberedGaf(24, 4));
    FSceneFixture Fixture(std::move(Builder));
    FPlacedObject Walker = Placed("walker", "walker.gaf", 1, 100, 100);
    Walker.bActor = true;
    Fixture.Level.PlacedObjects = {Walker};
    Fixture.Level.MapColumns = 10;
    Fixture.Level.MapRows = 20;
    auto Scene = Fixture.Build();
    ASSERT_TRUE(Scene.has_value()) << Scene.error();
    std::vector<FObject> Objects(1);
    FObject& Object = Objects[0];
    Object.Mobile.emplace();
    Object.Motion.Position = {100, 100};
    Object.Motion.Heading = 3;
    // StartAllLegAnimations must give the walker a leg animation, here with 24 states.
    FLegAnimationList Legs = StartAllLegAnimations(Objects, Fixture.Level.PlacedObjects, *Scene);
    ASSERT_TRUE(Legs[0].has_value());
    ASSERT_EQ(Legs[0]->States.size(), 24u);
    const FTileWindow Window = GetVisibleTileWindow(0, 0, 640, Fixture.Level);
    // Sets the heading and thrust, advances by Ms, then returns the leg animation and frame shown.
    const auto Step = [&](int32_t Heading, bool bWalking, uint32_t Ms)
    {
        Object.Motion.Heading = Heading;
        Object.Mobile->Command.Thrust = bWalking ? 1 : 0;
        UpdateObjectFrames(Legs, Objects, Fixture.Level, *Scene, Window, Ms);
        return std::make_pair(Legs[0]->Animation, Legs[0]->FrameNumber);
    };
    // Each frame lasts 28 ms.
    EXPECT_EQ(Step(3, true, 30), std::make_pair(uint64_t{2}, 2u));
    // Turning to heading 4 while standing switches to animation 3 but keeps frame 2, and standing
    // for another 100 ms moves nothing.
    EXPECT_EQ(Step(4, false, 0), std::make_pair(uint64_t{3}, 2u));
    EXPECT_EQ(Step(4, false, 100), std::make_pair(uint64_t{3}, 2u));
    // Walking for 28 ms, one frame's length, steps on to frame 3.
    EXPECT_EQ(Step(4, true, 28), std::make_pair(uint64_t{3}, 3u));
    EXPECT_TRUE(Legs[0]->bActive);
    // A heading past its 24 leg states keeps the row and shows the
    // heading's frame, the shadow too.
    EXPECT_EQ(Step(30, true, 28), std::make_pair(uint64_t{3}, 30u));
    EXPECT_EQ(Legs[0]->ShadowFrame, 30u);

    // Out of view, the legs are left alone and show nothing.
    Fixture.Level.PlacedObjects[0].X = 5000.0f;
    Step(4, true, 28);
    EXPECT_FALSE(Legs[0]->bActive);

    // With no lifts or animators, the inactive legs leave the walker's sprite at bitmap 0.
    UpdateSceneSprites(*Scene, Fixture.Level, Legs, {}, {});
    EXPECT_EQ(Scene->Sprites.front().Frame.Bitmap, 0u);
}
