/*
 * Draws the demo's sprites on small canvases and packs each set into a GAF under common\data: one
 * per sprite class, plus a gate, a lift, a burst effect and the final computer. AddSpriteGafs goes
 * through SpriteClasses and chooses by Kind. Items and things get a single lettered square, and
 * "talox" goes to CraftGaf. Every other kind gets per-direction animations drawn by DrawCraft,
 * which uses Heading and Along. Each picture is handed to FGafBuilder::AddBitmap, and the number
 * that call returns becomes a frame's Bitmap, so the bitmaps are added before the animation that
 * shows them.
 */
#include "Support/DemoGame/DemoSprites.h"

#include "Core/Directions.h"
#include "Support/DemoGame/DemoClasses.h"
#include "Support/DemoGame/DemoCraft.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/DemoGame/DemoPainter.h"
#include "Support/GafBuilder.h"

#include <fmt/format.h>

#include <cmath>

namespace DemoGame
{
namespace
{
// Directional sprites are drawn around the canvas centre (16, 16), so a 14-pixel nose or a
// 15-pixel barrel stays inside the 32-pixel square.
constexpr uint32_t SpriteSize = 32;
constexpr float Centre = SpriteSize / 2.0f;

// Halves every 8-bit channel. Shifting the packed RGB right by one moves each channel's low bit
// into the top of the channel below, and the 0x7F7F7F mask clears those bits. For example,
// 0xB03030 becomes 0x581818.
uint16_t Darker(uint32_t Rgb)
{
    return Colour((Rgb >> 1) & 0x7F7F7F);
}

// The unit vector on screen of a compass direction.
FVector2 Heading(int Direction)
{
    // The table entries are normalised with hypot rather than taken as unit length, and the
    // direction is wrapped by % 24, so 27 reuses entry 3.
    const FVector2 Vector = ScreenDirectionTable[static_cast<size_t>(Direction % 24)];
    const float Length = std::hypot(Vector.X, Vector.Y);
    return {Vector.X / Length, Vector.Y / Length};
}

// Turns body-relative coordinates into canvas points. Distance runs along the heading and Sideways
// runs along the heading turned a quarter turn, (-Y, X), both measured from the centre. For
// example, Unit (1, 0) with Distance 10 and Sideways 8 gives (26, 24).
FVector2 Along(FVector2 Unit, float Distance, float Sideways = 0)
{
    return {Centre + Unit.X * Distance - Unit.Y * Sideways, Centre + Unit.Y * Distance + Unit.X * Sideways};
}

// An unknown Kind gets a plain disc of radius 10. After the body, walkers and spiders get legs,
// helis get a rotor, and every kind except ammo gets a nose line. Ammo returns early, so it gets
// none of these.
void DrawBody(FCanvas& Canvas, std::string_view Kind, FVector2 Unit, uint32_t Rgb, int32_t Step)
{
    const uint16_t Fill = Colour(Rgb);
    const uint16_t Edge = Darker(Rgb);
    if (Kind == "jeep" || Kind == "tank" || Kind == "turret")
    {
        // The two triangles share the diagonal from (10, 8) to (-10, -8), so together they make a
        // 20 by 16 rectangle turned to the heading.
        Canvas.FillTriangle(Along(Unit, 10, 8), Along(Unit, -10, 8), Along(Unit, -10, -8), Fill);
        Canvas.FillTriangle(Along(Unit, 10, 8), Along(Unit, 10, -8), Along(Unit, -10, -8), Fill);
        Canvas.FillCircle(Centre, Centre, 4, Edge);
    }
    else if (Kind == "burner")
    {
        // A diamond: two triangles on the same 18-pixel crosswise base, pointing 12 pixels ahead
        // and 12 pixels behind.
        Canvas.FillTriangle(Along(Unit, 12), Along(Unit, 0, 9), Along(Unit, 0, -9), Fill);
        Canvas.FillTriangle(Along(Unit, -12), Along(Unit, 0, 9), Along(Unit, 0, -9), Fill);
    }
    else if (Kind == "roller")
    {
        Canvas.FillCircle(Centre, Centre, 11, Fill);
        Canvas.FillCircle(Centre, Centre, 6, Edge);
    }
    else if (Kind == "ammo")
    {
        Canvas.FillCircle(Centre, Centre, 5, Fill);
        Canvas.Line(Along(Unit, 0), Along(Unit, 9), 2, Edge);
        return;
    }
    else
    {
        Canvas.FillCircle(Centre, Centre, 10, Fill);
    }
    if (Kind == "walker" || Kind == "spider")
    {
        // Legs swing with the step so a walking body is seen to walk.
        const float Swing = static_cast<float>((Step % 2) * 2 - 1) * 3.0f;
        // Swing is -3 on even steps and +3 on odd ones. On each side, one leg leans forward and
        // the other back, so the four walk frames alternate between two poses.
        for (const float Side : {-1.0f, 1.0f})
        {
            Canvas.Line(Along(Unit, 4 + Swing), Along(Unit, 8 + Swing, 14 * Side), 2, Edge);
            Canvas.Line(Along(Unit, -4 - Swing), Along(Unit, -8 - Swing, 14 * Side), 2, Edge);
        }
    }
    if (Kind == "heli")
    {
        // The rotor advances three direction steps per frame: steps 0 to 3 give headings 0, 3, 6
        // and 9, each a 30-pixel line through the centre.
        const FVector2 Blade = Heading((Step * 3) % 24);
        Canvas.Line({Centre - Blade.X * 15, Centre - Blade.Y * 15}, {Centre + Blade.X * 15, Centre + Blade.Y * 15}, 2,
                    Colour(0x202020));
    }
    // The nose shows where the body faces.
    Canvas.Line(Along(Unit, 0), Along(Unit, 14), 3, Edge);
}

// With Step left at 0, this gives the still pose (legs at swing -3, rotor at heading 0) used by
// the one-frame directions and the spider's turning frames.
FBitmap DrawCraft(std::string_view Kind, int Direction, uint32_t Rgb, int32_t Step = 0)
{
    FCanvas Canvas(SpriteSize, SpriteSize);
    DrawBody(Canvas, Kind, Heading(Direction), Rgb, Step);
    return Canvas.Bitmap();
}

// Only a hub and a 15-pixel barrel, with no body, for the frames of the aim animation.
FBitmap DrawBarrel(int Direction, uint32_t Rgb)
{
    FCanvas Canvas(SpriteSize, SpriteSize);
    const FVector2 Unit = Heading(Direction);
    Canvas.FillCircle(Centre, Centre, 5, Colour(Rgb));
    Canvas.Line(Along(Unit, 0), Along(Unit, 15), 3, Darker(Rgb));
    return Canvas.Bitmap();
}

// The builders below call this with bitmap 1 and then clear Frames; they use it only for the other
// fields SimpleAnimation sets.
FGafAnimation Still(std::string Name, uint32_t Bitmap)
{
    return Fixture::SimpleAnimation(std::move(Name), {Bitmap}, 10);
}

// 24 one-frame animations, one per direction.
void AddDirections(Fixture::FGafBuilder& Gaf, std::string_view Kind, uint32_t Rgb)
{
    // Animation i is named "dir-i" and faces heading i, so an animation's index equals its
    // direction.
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        const uint32_t Bitmap = Gaf.AddBitmap(DrawCraft(Kind, Direction, Rgb));
        Gaf.AddAnimation(Still(fmt::format("dir-{}", Direction), Bitmap));
    }
}

// A 25th animation of 24 frames, one per direction: a tank's gun or a
// turret's base.
void AddAimAnimation(Fixture::FGafBuilder& Gaf, uint32_t Rgb)
{
    FGafAnimation Aim = Still("aim", 1);
    Aim.Frames.clear();
    for (int Direction = 0; Direction < 24; ++Direction)
    {
        FGafFrame Frame;
        Frame.Bitmap = Gaf.AddBitmap(DrawBarrel(Direction, Rgb));
        Frame.Duration = 10;
        Aim.Frames.push_back(Frame);
    }
    Gaf.AddAnimation(std::move(Aim));
}

// Animations of several frames whose legs move.
FGafAnimation Walking(Fixture::FGafBuilder& Gaf, std::string_view Kind, int Direction, uint32_t Rgb)
{
    // Four frames of 8 units each, for steps 0 to 3. Only their bitmaps are added here; the caller
    // adds the animation itself.
    FGafAnimation Walk = Still(fmt::format("walk-{}", Direction), 1);
    Walk.Frames.clear();
    for (int32_t Step = 0; Step < 4; ++Step)
    {
        FGafFrame Frame;
        Frame.Bitmap = Gaf.AddBitmap(DrawCraft(Kind, Direction, Rgb, Step));
        Frame.Duration = 8;
        Walk.Frames.push_back(Frame);
    }
    return Walk;
}

std::vector<uint8_t> DirectionalGaf(std::string_view Kind, uint32_t Rgb)
{
    // The "talox" GAF comes whole from CraftGaf, and no builder is used here.
    if (Kind == "talox")
    {
        return CraftGaf(Rgb);
    }
    Fixture::FGafBuilder Gaf;
    if (Kind == "walker")
    {
        // Twenty-four walking animations, walk-0 to walk-23, one per heading.
        for (int Direction = 0; Direction < 24; ++Direction)
        {
            Gaf.AddAnimation(Walking(Gaf, Kind, Direction, Rgb));
        }
    }
    else if (Kind == "spider")
    {
        // Only four walking animations, at headings 0, 6, 12 and 18; the 24 turning frames follow
        // them.
        for (int Leg = 0; Leg < 4; ++Leg)
        {
            Gaf.AddAnimation(Walking(Gaf, Kind, Leg * 6, Rgb));
        }
        // The turning frames: frame h shows heading h.
        FGafAnimation Turning = Still("turn", 1);
        Turning.Frames.clear();
        for (int Direction = 0; Direction < 24; ++Direction)
        {
            FGafFrame Frame;
            Frame.Bitmap = Gaf.AddBitmap(DrawCraft(Kind, Direction, Rgb));
            Frame.Duration = 10;
            Turning.Frames.push_back(Frame);
        }
        Gaf.AddAnimation(std::move(Turning));
    }
    else if (Kind == "heli")
    {
        // Four animations at headings 0, 6, 12 and 18, also named walk-N, whose frames spin the
        // rotor.
        for (int Quarter = 0; Quarter < 4; ++Quarter)
        {
            Gaf.AddAnimation(Walking(Gaf, Kind, Quarter * 6, Rgb));
        }
    }
    else
    {
        // Twenty-four still directions; tanks and turrets also get the aim animation as the 25th.
        AddDirections(Gaf, Kind, Rgb);
        if (Kind == "tank" || Kind == "turret")
        {
            AddAimAnimation(Gaf, Rgb);
        }
    }
    return Gaf.Build();
}

// A 14 by 14 fill inside a one-pixel darker frame, with the letter in black near the middle. A
// space letter leaves a blank square.
FBitmap DrawItem(uint32_t Rgb, char Letter)
{
    FCanvas Canvas(16, 16);
    Canvas.FillRect(1, 1, 14, 14, Colour(Rgb));
    Canvas.FrameRect(0, 0, 16, 16, Darker(Rgb));
    const char Text[2] = {Letter, 0};
    Canvas.Text(6, 4, Text, Colour(0x000000));
    return Canvas.Bitmap();
}

std::vector<uint8_t> ItemGaf(uint32_t Rgb, char Letter)
{
    Fixture::FGafBuilder Gaf;
    Gaf.AddAnimation(Still("idle", Gaf.AddBitmap(DrawItem(Rgb, Letter))));
    return Gaf.Build();
}

// A gate spans the neck of the gap in its level's wall, two cells wide.
constexpr int32_t GateWidth = 128;
constexpr int32_t LiftWidth = 64;

// A door: "open" slides the leaves apart, "close" brings them together.
std::vector<uint8_t> DoorGaf(uint32_t Rgb, int32_t Width)
{
    Fixture::FGafBuilder Gaf;
    std::vector<uint32_t> Bitmaps;
    // In frame g, each leaf is Half - g * Half / 4 wide. For the gate (Width 128, Half 64) that is
    // 64, 48, 32 and 16, and for the lift it is 32, 24, 16 and 8. Frame 0 is fully shut, and the
    // door never opens completely.
    const int32_t Half = Width / 2;
    for (int32_t Gap = 0; Gap < 4; ++Gap)
    {
        const int32_t Leaf = Half - Gap * Half / 4;
        FCanvas Canvas(static_cast<uint32_t>(Width), 24);
        Canvas.FillRect(0, 0, Leaf, 24, Colour(Rgb));
        Canvas.FillRect(Width - Leaf, 0, Leaf, 24, Colour(Rgb));
        Canvas.FrameRect(0, 0, Width, 24, Darker(Rgb));
        Bitmaps.push_back(Gaf.AddBitmap(Canvas.Bitmap()));
    }
    // Open runs from the shut picture to the widest gap and Close runs in reverse, 20 units per
    // frame.
    FGafAnimation Open = Fixture::SimpleAnimation("open", {Bitmaps[0], Bitmaps[1], Bitmaps[2], Bitmaps[3]}, 20, false);
    FGafAnimation Close =
        Fixture::SimpleAnimation("close", {Bitmaps[3], Bitmaps[2], Bitmaps[1], Bitmaps[0]}, 20, false);
    // Both hold their last frame, as a lift or gate only steps while its
    // animation shows the last frame.
    for (FGafAnimation* Animation : {&Open, &Close})
    {
        Animation->Flags = 2;
        // LoopStart is set to the frame count, 4, one past the last frame index.
        Animation->LoopStart = static_cast<uint32_t>(Animation->Frames.size());
    }
    Gaf.AddAnimation(std::move(Open));
    Gaf.AddAnimation(std::move(Close));
    return Gaf.Build();
}

// A burst that grows over a few frames.
std::vector<uint8_t> BurstGaf(uint32_t Rgb, float Largest)
{
    Fixture::FGafBuilder Gaf;
    FGafAnimation Burst = Still("burst", 1);
    Burst.Frames.clear();
    for (int32_t Step = 1; Step <= 4; ++Step)
    {
        FCanvas Canvas(SpriteSize, SpriteSize);
        // The radius for steps 1 to 4 is Largest * Step / 4, and the pale core has half that. With
        // Largest 14 the radii are 3.5, 7, 10.5 and 14.
        Canvas.FillCircle(Centre, Centre, Largest * static_cast<float>(Step) / 4, Colour(Rgb));
        Canvas.FillCircle(Centre, Centre, Largest * static_cast<float>(Step) / 8, Colour(0xFFFFA0));
        FGafFrame Frame;
        Frame.Bitmap = Gaf.AddBitmap(Canvas.Bitmap());
        Frame.Duration = 4;
        Burst.Frames.push_back(Frame);
    }
    Burst.Flags = 0;
    Gaf.AddAnimation(std::move(Burst));
    return Gaf.Build();
}

// The final computer: a steel cabinet with a screen of scrolling lines and a
// row of lamps that blink, drawn larger than its box so that it stands out
// inside its ring of orbiters.
FBitmap DrawComputer(int32_t Step)
{
    // The 40-pixel canvas is larger than the 32-pixel sprites.
    FCanvas Canvas(40, 40, Colour(0x4A5262));
    Canvas.FrameRect(0, 0, 40, 40, Colour(0xC0C8D8));
    Canvas.FrameRect(1, 1, 38, 38, Colour(0x262A34));
    Canvas.FillRect(6, 5, 28, 18, Colour(0x081828));
    Canvas.FrameRect(5, 4, 30, 20, Colour(0x8090A0));
    for (int32_t Line = 0; Line < 4; ++Line)
    {
        // Line lengths range from 6 to 20 pixels and always end inside the screen. Step 0 gives 6,
        // 13, 20 and 12; step 1 gives 11, 18, 10 and 17.
        const int32_t Length = 6 + ((Line * 7 + Step * 5) % 15);
        Canvas.FillRect(8, 7 + Line * 4, Length, 2, Colour(0x40E0FF));
    }
    for (int32_t Lamp = 0; Lamp < 4; ++Lamp)
    {
        // Lamps 0 and 2 (red) light on step 0, and lamps 1 and 3 (green) on step 1; unlit lamps
        // are dark grey.
        const bool bLit = (Lamp + Step) % 2 == 0;
        Canvas.FillRect(7 + Lamp * 7, 29, 5, 5, Colour(bLit ? (Lamp % 2 ? 0x40FF40 : 0xFF3030) : 0x303030));
    }
    return Canvas.Bitmap();
}

std::string CommonData(std::string_view Name)
{
    return fmt::format("common\\data\\{}", Name);
}
} // namespace

void AddSpriteGafs(FEntrySet& Entries)
{
    for (const FSpriteClass& Sprite : SpriteClasses())
    {
        const std::string Name = CommonData(Sprite.GafName);
        if (Sprite.Kind == "item")
        {
            // The letter is the first character after the last backslash. Without a backslash,
            // rfind returns npos, and npos + 1 wraps to 0, so the name's first character is used.
            const size_t Slash = Sprite.GafName.rfind('\\');
            const char Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Sprite.GafName[Slash + 1])));
            Entries.Add(Name, ItemGaf(Sprite.Rgb, Letter));
        }
        else if (Sprite.Kind == "thing")
        {
            Entries.Add(Name, ItemGaf(Sprite.Rgb, ' '));
        }
        else
        {
            Entries.Add(Name, DirectionalGaf(Sprite.Kind, Sprite.Rgb));
        }
    }
    Entries.Add(CommonData("gate.gaf"), DoorGaf(0xB03030, GateWidth));
    Entries.Add(CommonData("lift.gaf"), DoorGaf(0x3080B0, LiftWidth));
    Entries.Add(CommonData("fx.gaf"), BurstGaf(0xFF8020, 14));
    // Two pictures alternate at 25 units each.
    const std::array<FBitmap, 2> Computer{DrawComputer(0), DrawComputer(1)};
    Entries.Add(CommonData(FinalComputerGaf), AnimationGaf("blink", Computer, 25));
}

// The frames follow the order of Pictures, each on its own bitmap; an empty span yields an
// animation with no frames.
std::vector<uint8_t> AnimationGaf(std::string Name, std::span<const FBitmap> Pictures, uint32_t Duration)
{
    Fixture::FGafBuilder Gaf;
    FGafAnimation Animation = Still(std::move(Name), 1);
    Animation.Frames.clear();
    for (const FBitmap& Picture : Pictures)
    {
        FGafFrame Frame;
        Frame.Bitmap = Gaf.AddBitmap(Picture);
        Frame.Duration = Duration;
        Animation.Frames.push_back(Frame);
    }
    Gaf.AddAnimation(std::move(Animation));
    return Gaf.Build();
}
} // namespace DemoGame
