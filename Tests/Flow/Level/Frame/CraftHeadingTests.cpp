// Every craft of a co-op level at each of its 48 headings, as the world
// drawing draws it from the demo folder's craft file: under thrust the
// reactor flames under the hull, the hull, then the lit nozzles and the
// canopy over it, all pointing the heading's way; at rest no flames. A
// craft drawn from the wrong pictures shows a star of hulls or loses its
// glows and canopy here.

#include "LevelLoopFixture.h"

#include "Resources/Gaf/GafSprites.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>

namespace
{
using LevelTest::FLoopRun;

constexpr int32_t Headings = 48;

// The pixels one draw covers, relative to the point the craft is drawn at.
struct FCover
{
    std::set<std::pair<int32_t, int32_t>> Points;

    FVector2 Middle() const
    {
        double X = 0;
        double Y = 0;
        for (const auto& [PointX, PointY] : Points)
        {
            X += PointX + 0.5;
            Y += PointY + 0.5;
        }
        const double Count = double(std::max<size_t>(Points.size(), 1));
        return {float(X / Count), float(Y / Count)};
    }

    bool Inside(const FCover& Other) const
    {
        return std::ranges::all_of(Points, [&](const auto& Point) { return Other.Points.contains(Point); });
    }
};

FCover CoverOf(const FBitmap& Bitmap)
{
    FCover Cover;
    for (uint32_t Row = 0; Row < Bitmap.Height; ++Row)
    {
        for (uint32_t Column = 0; Column < Bitmap.Width; ++Column)
        {
            if (Bitmap.Pixels[size_t(Row) * Bitmap.Width + Column] != Bitmap.KeyColour)
            {
                Cover.Points.emplace(Bitmap.X + int32_t(Column), Bitmap.Y + int32_t(Row));
            }
        }
    }
    return Cover;
}

// The screen angle of a heading: the ground-plane angle of direction
// (Heading - 1) / 2 through the level's projection.
double ScreenAngle(int32_t Heading)
{
    const double Ground = (Heading - 1) * 7.5 * std::numbers::pi / 180.0;
    const FVector2 Screen = WorldToScreen({float(std::sin(Ground)), float(std::cos(Ground))});
    return std::atan2(double(Screen.Y), double(Screen.X));
}

double AngleBetween(double A, double B)
{
    return std::abs(std::remainder(A - B, 2.0 * std::numbers::pi));
}

int32_t WrapHeading(int32_t Heading)
{
    return (Heading + Headings - 1) % Headings + 1;
}

// What one craft's draws show: their modes in drawing order ("A" added,
// "N" plain, "?" another) and the pixels of each.
struct FCraftPicture
{
    std::string Modes;
    std::vector<FCover> Covers;
};

char ModeLetter(EDrawMode Mode)
{
    return Mode == EDrawMode::Additive ? 'A' : Mode == EDrawMode::Normal ? 'N' : '?';
}

// The craft file's draws of the frame, craft by craft (by where they are
// drawn), leaving out the silhouette pass.
std::map<std::pair<float, float>, FCraftPicture> CraftPictures(const FRecordedFrame& Frame, uint32_t Texture,
                                                               const std::vector<FBitmap>& Bitmaps)
{
    std::map<std::pair<float, float>, FCraftPicture> Crafts;
    for (const FRecordedDraw& Draw : Frame.Draws)
    {
        if (Draw.Texture != Texture || Draw.Stencil == EStencilMode::Silhouette || Draw.Frame >= Bitmaps.size())
        {
            continue;
        }
        FCraftPicture& Craft = Crafts[{Draw.X, Draw.Y}];
        Craft.Modes += ModeLetter(Draw.Mode);
        Craft.Covers.push_back(CoverOf(Bitmaps[Draw.Frame]));
    }
    return Crafts;
}

void FaceAtFullThrust(FLevelPlayer& Player, int32_t Heading)
{
    FMotionState& Motion = *Player.Motion;
    Motion.Heading = Motion.TargetHeading = Heading;
    Motion.Direction = (Heading - 1) / 2;
    // Full thrust: both glows at their brightest.
    Motion.Thrust = Player.MotionProperties->ThrustMax;
    Motion.ThrustTimer = 1000;
}

void ExpectShowsHeading(const FCraftPicture& Craft, int32_t Heading)
{
    ASSERT_EQ(Craft.Modes, "ANAN") << "rear glow, hull, front glow and canopy at heading " << Heading;
    const FCover& RearGlow = Craft.Covers[0];
    const FCover& Hull = Craft.Covers[1];
    const FCover& FrontGlow = Craft.Covers[2];
    const FCover& Canopy = Craft.Covers[3];
    EXPECT_TRUE(Canopy.Inside(Hull)) << "the canopy sits on the hull at heading " << Heading;
    EXPECT_TRUE(FrontGlow.Inside(Hull)) << "the nozzles' glow sits on the hull at heading " << Heading;
    // From the flames behind to the canopy in front: the craft's nose, which
    // points the heading's way rather than a neighbour's.
    const FVector2 Tail = RearGlow.Middle();
    const FVector2 Front = Canopy.Middle();
    const double Nose = std::atan2(double(Front.Y - Tail.Y), double(Front.X - Tail.X));
    const double Off = AngleBetween(Nose, ScreenAngle(Heading));
    EXPECT_LT(Off, AngleBetween(Nose, ScreenAngle(WrapHeading(Heading - 1)))) << "heading " << Heading;
    EXPECT_LT(Off, AngleBetween(Nose, ScreenAngle(WrapHeading(Heading + 1)))) << "heading " << Heading;
}
} // namespace

TEST(CraftHeadings, EveryCraftShowsItsHullGlowsAndCanopyPointingItsHeading)
{
    FLoopRun Run(0, [](FRunLevelInput& Input) { Input.SetUp.Cheats.bCoopDummy = true; });
    ASSERT_TRUE(Run.Loop);
    // The first frame gives the second craft its sprites.
    EXPECT_FALSE(Run.Frame());
    FLevelState& State = Run.State();
    ASSERT_EQ(State.Players.size(), 2u);
    const std::string& Path = State.Local().PlacedObject().GafPath;
    const std::optional<FGafSprites> File = LoadGafSprites(LevelTest::DemoArchive(), Path);
    ASSERT_TRUE(File);
    const uint32_t Texture = State.Scene.Sheets.at(*State.Scene.FindGaf(Path)).Texture;
    for (int32_t Heading = 1; Heading <= Headings; ++Heading)
    {
        for (FLevelPlayer& Player : State.Players)
        {
            FaceAtFullThrust(Player, Heading);
        }
        EXPECT_FALSE(Run.Frame());
        const auto Crafts = CraftPictures(Run.LastFrame(), Texture, File->Bitmaps);
        ASSERT_EQ(Crafts.size(), 2u) << "heading " << Heading;
        for (const auto& [Where, Craft] : Crafts)
        {
            ExpectShowsHeading(Craft, Heading);
        }
        if (HasFailure())
        {
            return;
        }
    }
    // Without thrust the engines go out: hull and canopy only.
    for (FLevelPlayer& Player : State.Players)
    {
        Player.Motion->Thrust = 0.0f;
        Player.Motion->ThrustTimer = 0;
    }
    EXPECT_FALSE(Run.Frame());
    const auto Resting = CraftPictures(Run.LastFrame(), Texture, File->Bitmaps);
    ASSERT_EQ(Resting.size(), 2u);
    for (const auto& [Where, Craft] : Resting)
    {
        EXPECT_EQ(Craft.Modes, "NN");
    }
}
