// The player's craft as the real renderer draws it, at full size: alone at
// the level start, and turning from east to north, a picture for every
// half-step of the turn, its nose going round the short way.

#include "LevelFramesFixture.h"

#include <cmath>
#include <numbers>

namespace
{
using namespace LevelFrameTest;

// The square of a full-size capture round the craft.
constexpr uint32_t CraftBox = 48;

bool IsHull(FRgb5 Pixel)
{
    return Pixel.Red >= 27 && Pixel.Green >= 27 && Pixel.Blue >= 27;
}

bool IsCanopy(FRgb5 Pixel)
{
    return Pixel.Blue >= 24 && Pixel.Red <= 10 && Pixel.Green <= 18;
}

// Where the pixels of one kind lie in a picture: their count, their middle
// and their spread about it.
struct FSpread
{
    double Count = 0;
    double X = 0;
    double Y = 0;
    double Xx = 0;
    double Yy = 0;
    double Xy = 0;

    static FSpread Of(const FPicture& Picture, bool (*IsKind)(FRgb5))
    {
        FSpread Spread;
        for (uint32_t Row = 0; Row < Picture.Height; ++Row)
        {
            for (uint32_t Column = 0; Column < Picture.Width; ++Column)
            {
                if (IsKind(Picture.At(Column, Row)))
                {
                    Spread.Add(Column, Row);
                }
            }
        }
        return Spread;
    }

    void Add(double PointX, double PointY)
    {
        Count += 1;
        X += (PointX - X) / Count;
        Y += (PointY - Y) / Count;
        Xx += PointX * PointX;
        Yy += PointY * PointY;
        Xy += PointX * PointY;
    }

    // The angle of the long axis on screen, in radians.
    double LongAxis() const
    {
        const double VarianceX = Xx / Count - X * X;
        const double VarianceY = Yy / Count - Y * Y;
        return 0.5 * std::atan2(2 * (Xy / Count - X * Y), VarianceX - VarianceY);
    }
};

// The way the craft's nose points in a picture of it, in degrees counted
// from east toward north: along its white body's long axis, toward its
// canopy.
double NoseDegrees(const FPicture& Picture)
{
    const FSpread Hull = FSpread::Of(Picture, IsHull);
    const FSpread Canopy = FSpread::Of(Picture, IsCanopy);
    if (Hull.Count == 0 || Canopy.Count == 0)
    {
        return NAN;
    }
    double Axis = Hull.LongAxis();
    if (std::cos(Axis) * (Canopy.X - Hull.X) + std::sin(Axis) * (Canopy.Y - Hull.Y) < 0)
    {
        Axis += std::numbers::pi;
    }
    // Screen rows grow downward: north is up.
    return std::remainder(-Axis * 180 / std::numbers::pi, 360.0);
}

class CraftFrames : public LevelFrames
{
protected:
    // The craft in the open, facing Direction and at rest.
    FMotionState& PlaceCraft(int32_t Direction)
    {
        FMotionState& Motion = *Loop->State().Local().Motion;
        Motion.Position = Motion.PrevPosition = OpenGround;
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        Motion.Direction = Direction;
        Motion.Heading = Motion.TargetHeading = 2 * Direction + 1;
        return Motion;
    }

    // The next frame at full size, cut down to the square round the craft.
    FPicture CaptureCraft()
    {
        const FPicture Whole = CaptureFrame(640, 480);
        FLevelState& State = Loop->State();
        const FVector2 Position = State.Local().Motion->Position;
        const auto Corner = [](float At, double Camera, uint32_t Limit)
        {
            const int64_t Left = std::lround(At - std::floor(Camera)) - int64_t(CraftBox / 2);
            return uint32_t(std::clamp<int64_t>(Left, 0, Limit - CraftBox));
        };
        return Crop(Whole, Corner(Position.X, State.CameraX, 640), Corner(Position.Y, State.CameraY, 480), CraftBox,
                    CraftBox);
    }

    // Pictures side by side, in one row.
    static FPicture Strip(const std::vector<FPicture>& Pictures)
    {
        FPicture Row;
        Row.Width = CraftBox * uint32_t(Pictures.size());
        Row.Height = CraftBox;
        for (uint32_t Y = 0; Y < CraftBox; ++Y)
        {
            for (const FPicture& Picture : Pictures)
            {
                const auto Start = Picture.Pixels.begin() + std::ptrdiff_t(Y * CraftBox);
                Row.Pixels.insert(Row.Pixels.end(), Start, Start + CraftBox);
            }
        }
        return Row;
    }
};
} // namespace

// At the start one craft stands where the level puts it: a white body with
// its nose and canopy ahead and its engines behind, and nothing else of it
// pointing another way. Its engines light up once it flies.
TEST_F(CraftFrames, TheCraftStandsAloneAtTheLevelStartAndLightsItsEnginesInFlight)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    Play(10);
    CompareWithReference("CraftAtStart", CaptureCraft());
    // Under full thrust in the open, flames trail from both engines and
    // their nozzles glow.
    FMotionState& Motion = PlaceCraft(9);
    Script.PressKey(GLFW_KEY_W);
    Play(20);
    Script.ReleaseKey(GLFW_KEY_W);
    ASSERT_GT(Motion.Thrust, 0.0f);
    CompareWithReference("CraftUnderThrust", CaptureCraft());
}

// Turned left, the craft turns from east (heading 19) to north (heading 31)
// the short way, one half-step at a time, and every picture's nose points
// between the pictures before and after it.
TEST_F(CraftFrames, TheCraftTurnsFromEastToNorthTheShortWayInHalfSteps)
{
    constexpr int32_t East = 19;
    constexpr int32_t North = 31;
    StartLevel();
    ASSERT_TRUE(Loop);
    FMotionState& Motion = PlaceCraft((East - 1) / 2);
    Play(2);
    ASSERT_EQ(Motion.Heading, East);
    std::vector<FPicture> Pictures{CaptureCraft()};
    // Shift and the strafe key turn the craft.
    Script.PressKey(GLFW_KEY_LEFT_SHIFT);
    Script.PressKey(GLFW_KEY_A);
    for (int32_t Frame = 0; Frame < 40 && Motion.Heading != North; ++Frame)
    {
        const int32_t Before = Motion.Heading;
        FPicture Picture = CaptureCraft();
        ASSERT_TRUE(Motion.Heading == Before || Motion.Heading == Before + 1) << Before << " to " << Motion.Heading;
        if (Motion.Heading != Before)
        {
            Pictures.push_back(std::move(Picture));
        }
    }
    Script.ReleaseKey(GLFW_KEY_A);
    Script.ReleaseKey(GLFW_KEY_LEFT_SHIFT);
    ASSERT_EQ(Motion.Heading, North);
    ASSERT_EQ(Pictures.size(), size_t(North - East + 1));
    std::vector<double> Noses;
    for (const FPicture& Picture : Pictures)
    {
        Noses.push_back(NoseDegrees(Picture));
    }
    EXPECT_NEAR(Noses.front(), 0.0, 2.0) << "east";
    EXPECT_NEAR(Noses.back(), 90.0, 2.0) << "north";
    for (size_t Index = 1; Index < Noses.size(); ++Index)
    {
        EXPECT_LT(Noses[Index - 1], Noses[Index]) << "heading " << East + int32_t(Index);
    }
    CompareWithReference("CraftTurnEastToNorth", Strip(Pictures));
}
