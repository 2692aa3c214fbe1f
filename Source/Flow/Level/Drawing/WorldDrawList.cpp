/*
 * Builds each frame's draw list from scratch. The scene's static sprites are copied in first.
 * Every live FX, visible attached FX, thing and ammunition of the world is then turned into a
 * loose sprite. Animated map tiles are queued when details are on, and the whole list is sorted by
 * depth key. Loose sprites carry SceneryPlacedIndex instead of a placed-object index, and each
 * adder skips an entry whose class, GAF or frame cannot be resolved, so that entry drops out of
 * the frame.
 */
#include "Flow/Level/Drawing/WorldDrawList.h"

#include "Flow/Level/Drawing/DrawContext.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Resources/Values/ValueParsers.h"

namespace
{
// An item of something that is not a placed object.
FSceneSprite LooseItem(uint64_t GafIndex, const FGafFrame& Frame, float X, float Y, uint64_t DepthKey)
{
    FSceneSprite Item;
    Item.GafIndex = GafIndex;
    Item.PlacedIndex = SceneryPlacedIndex;
    Item.Frame = Frame;
    Item.X = X;
    Item.Y = Y;
    Item.DepthKey = DepthKey;
    return Item;
}

// Frame numbers are 1-based: 1 picks Frames[0], while 0 or a number past the end gives null. An
// out-of-range GAF or animation index also gives null.
const FGafFrame* FrameOf(const FLevelScene& Scene, uint64_t Gaf, uint64_t Animation, uint32_t Frame)
{
    if (Gaf >= Scene.Animations.size() || Animation >= Scene.Animations[Gaf].size())
    {
        return nullptr;
    }
    const std::vector<FGafFrame>& Frames = Scene.Animations[Gaf][Animation].Frames;
    return Frame >= 1 && Frame <= Frames.size() ? &Frames[Frame - 1] : nullptr;
}

void AddFx(FDrawContext& Context, const FFx& Fx)
{
    const FWorld& World = *Context.State.World;
    // Frame 0 means no frame yet; rejecting it also keeps the later Frames[Fx.Animation.Frame - 1]
    // from reading below the start.
    if (Fx.ClassIndex >= World.FxClasses.size() || Fx.Animation.Frame == 0)
    {
        return;
    }
    const FFxClass& Class = World.FxClasses[Fx.ClassIndex];
    const std::optional<uint64_t> Gaf = Context.State.Scene.FindGaf(Class.GafPath);
    if (!Gaf || Fx.Animation.Frame > Class.Animation.Frames.size())
    {
        return;
    }
    // The sprite is lifted on screen by its altitude, while the depth key uses the rounded ground
    // Y, so a high FX sorts by where it stands rather than where it is drawn.
    FSceneSprite Item =
        LooseItem(*Gaf, Class.Animation.Frames[Fx.Animation.Frame - 1], float(RoundHalfUp(Fx.X)),
                  float(RoundHalfUp(Fx.Y)) - Fx.Altitude, MakeDepthKey(RoundHalfUp(Fx.Y), false, false, false));
    Item.Scale = Class.StretchRatio;
    Context.Frame.DrawList.push_back(Item);
}

void AddThing(FDrawContext& Context, const FThing& Thing)
{
    const FLevel& Level = Context.State.Level;
    const auto Found = Level.Prototypes.find(Thing.Class);
    if (Found == Level.Prototypes.end())
    {
        return;
    }
    const FPlacedObject& Prototype = Found->second;
    // Detail prototypes are dropped in low-detail mode. GafIndex is a 1-based animation index, so
    // 0 or less means there is no picture.
    if ((Prototype.bDetail && Context.State.Settings.bLowDetails) || Prototype.GafIndex <= 0)
    {
        return;
    }
    const std::optional<uint64_t> Gaf = Context.State.Scene.FindGaf(Prototype.GafPath);
    if (!Gaf)
    {
        return;
    }
    const FLevelScene& Scene = Context.State.Scene;
    const uint64_t Animation = uint64_t(Prototype.GafIndex - 1);
    if (Animation >= Scene.Animations[*Gaf].size())
    {
        return;
    }
    // A negative age is clamped to 0 before it picks the animation's frame.
    const uint32_t Number = AnimationFrameAt(Scene.Animations[*Gaf][Animation], uint32_t(std::max(Thing.Age, 0)));
    if (const FGafFrame* Frame = FrameOf(Scene, *Gaf, Animation, Number))
    {
        Context.Frame.DrawList.push_back(
            LooseItem(*Gaf, *Frame, float(RoundHalfUp(Thing.X)), float(RoundHalfUp(Thing.Y)) - Thing.Altitude,
                      MakeDepthKey(RoundHalfUp(Thing.Y), false, Prototype.bInGround, Prototype.bZShadow)));
    }
}

bool IsAmmoVisible(const FPlacedObject& Prototype)
{
    // The ammunition counts as visible when its class has no parsable Invisible value, or when
    // that value is exactly 0.
    const std::optional<float> Invisible = ParseFloat(Prototype.Class.Get("Invisible"));
    return !Invisible || *Invisible == 0.0f;
}

void AddAmmoPart(FDrawContext& Context, const FAmmo& Ammo, const FPlacedObject& Prototype, bool bShadow)
{
    const std::string& Path = bShadow ? Prototype.ShadowGafPath : Prototype.GafPath;
    const int64_t Index = bShadow ? Prototype.ShadowIndex : Prototype.GafIndex;
    const std::optional<uint64_t> Gaf = Path.empty() ? std::nullopt : Context.State.Scene.FindGaf(Path);
    if (!Gaf || Index <= 0)
    {
        return;
    }
    // Directions run from 0 to 23. With 2 to 24 pictures, each picture covers 24 / Directions
    // steps: for 8 pictures a step is 3, so direction 10 gives Turn 3 and animation Index + 2. Any
    // other count uses the first picture.
    const uint32_t Directions = CountDirectionFrames(Prototype, bShadow);
    const int64_t Turn = Directions >= 2 && Directions <= 24 ? Ammo.Motion.Direction / (24 / int64_t(Directions)) : 0;
    const int64_t Animation = Index + Turn - 1;
    const FLevelScene& Scene = Context.State.Scene;
    if (Animation < 0 || uint64_t(Animation) >= Scene.Animations[*Gaf].size())
    {
        return;
    }
    const uint32_t Number = AnimationFrameAt(Scene.Animations[*Gaf][Animation], uint32_t(std::max(Ammo.Age, 0)));
    const FGafFrame* Frame = FrameOf(Scene, *Gaf, uint64_t(Animation), Number);
    if (!Frame)
    {
        return;
    }
    // The shadow stays on the ground at altitude 0 and is flagged both in its depth key and on the
    // item; the darkness pass uses that flag to skip it.
    const float Altitude = bShadow ? 0.0f : float(Ammo.Altitude);
    FSceneSprite Item = LooseItem(
        *Gaf, *Frame, float(RoundHalfUp(Ammo.Motion.Position.X)), float(RoundHalfUp(Ammo.Motion.Position.Y)) - Altitude,
        MakeDepthKey(RoundHalfUp(Ammo.Motion.Position.Y), bShadow, Prototype.bInGround, Prototype.bZShadow));
    Item.bShadow = bShadow;
    Context.Frame.DrawList.push_back(Item);
}

void AddAmmo(FDrawContext& Context, const FAmmo& Ammo)
{
    const FWorld& World = *Context.State.World;
    // Directions outside 0..23 are rejected here, so AddAmmoPart always divides a direction that
    // is in range.
    if (Ammo.ClassIndex >= World.AmmoClasses.size() || Ammo.Motion.Direction >= 24 || Ammo.Motion.Direction < 0)
    {
        return;
    }
    const auto Found = Context.State.Level.Prototypes.find(World.AmmoClasses[Ammo.ClassIndex].Name);
    if (Found == Context.State.Level.Prototypes.end() || !IsAmmoVisible(Found->second))
    {
        return;
    }
    // Body and shadow are added separately, and each is skipped on its own when its path or index
    // is missing.
    AddAmmoPart(Context, Ammo, Found->second, false);
    AddAmmoPart(Context, Ammo, Found->second, true);
}
} // namespace

void BuildDrawList(FDrawContext& Context)
{
    FLevelState& State = Context.State;
    std::vector<FSceneSprite>& List = Context.Frame.DrawList;
    // assign replaces last frame's list, so nothing pushed before this call survives.
    List.assign(State.Scene.Sprites.begin(), State.Scene.Sprites.end());
    if (State.World)
    {
        const FWorld& World = *State.World;
        for (const FFx& Fx : World.Fx)
        {
            AddFx(Context, Fx);
        }
        for (const FAttachedFx& Attached : World.AttachedFx)
        {
            if (!Attached.bHidden)
            {
                AddFx(Context, Attached.Fx);
            }
        }
        for (const FThing& Thing : World.Things)
        {
            AddThing(Context, Thing);
        }
        for (const FAmmo& Ammo : World.Ammo)
        {
            AddAmmo(Context, Ammo);
        }
        // Animated scenery tiles are left out entirely in low-detail mode.
        if (!State.Settings.bLowDetails)
        {
            QueueMapAnimations(List, World.AnimatedScenery, State.Scene, Context.Animated);
        }
    }
    // Sorting last places the loose items among the scene sprites by depth key.
    SortSceneSprites(List);
}
