/*
 * Advances and draws the icons beside inventory and help rows. Weapon rows use the panel's icon
 * slot of the same number and the panel's icon sheet. Item rows look up the scene animator whose
 * placed index matches the row and draw its current frame, or, when there is no animator, the
 * object's first non-shadow sprite. Every lookup checks its bounds and yields nothing instead of
 * failing, so a row whose picture cannot be found is simply drawn without one.
 */
#include "Flow/Level/Inventory/InventoryIcons.h"

#include "FrontEnd/Hud/Panel.h"
#include "Render/DrawCommand.h"
#include "Render/Scene/LevelScene.h"

#include <algorithm>

namespace
{
FPanelSlot* WeaponSlot(const FInventoryIcons& Icons, const FPageRow& Row)
{
    // Weapon rows carry slot numbers from 1, so slot 1 maps to the panel's first icon slot.
    if (!Icons.Panel || Row.Kind != EPageRowKind::Weapon || Row.Index < 1 || Row.Index > WeaponIconCount)
    {
        return nullptr;
    }
    return &Icons.Panel->IconSlots[Row.Index - 1];
}

FSceneAnimator* ItemAnimator(const FInventoryIcons& Icons, const FPageRow& Row)
{
    if (!Icons.Animators || Row.Kind != EPageRowKind::Item)
    {
        return nullptr;
    }
    // The first animator placed for this object is used.
    const auto Found = std::ranges::find(*Icons.Animators, Row.Index, &FSceneAnimator::PlacedIndex);
    return Found == Icons.Animators->end() ? nullptr : &*Found;
}

const FGafAnimation* AnimationOf(const FLevelScene& Scene, const FSceneAnimator& Animator)
{
    if (Animator.GafIndex >= Scene.Animations.size() ||
        Animator.Animation >= Scene.Animations[Animator.GafIndex].size())
    {
        return nullptr;
    }
    return &Scene.Animations[Animator.GafIndex][Animator.Animation];
}

// The frame an animation shows now, when it shows one.
const FGafFrame* ShownFrame(const FGafAnimation& Animation, const FAnimationState& State)
{
    // Frame numbers start at 1 and 0 shows nothing: Frame 3 of a five-frame animation draws
    // Frames[2], and Frame 6 draws nothing.
    if (State.bFinished || State.Frame == 0 || State.Frame > Animation.Frames.size())
    {
        return nullptr;
    }
    return &Animation.Frames[State.Frame - 1];
}

void Submit(FRenderer& Renderer, const FSpriteSheet& Sheet, const FGafFrame& Frame, float X, float Y)
{
    FDrawCommand Command;
    Command.Frame = Frame;
    Command.X = X;
    Command.Y = Y;
    SubmitDrawCommand(Renderer, Sheet, Command);
}

// An item without an animation of its own shows its body sprite's frame.
void DrawItemSprite(FRenderer& Renderer, const FLevelScene& Scene, uint64_t PlacedIndex, float X, float Y)
{
    // The shadow sprite shares the placed index, so it is skipped to reach the body.
    const auto Body = std::ranges::find_if(Scene.Sprites, [PlacedIndex](const FSceneSprite& Sprite)
                                           { return Sprite.PlacedIndex == PlacedIndex && !Sprite.bShadow; });
    if (Body != Scene.Sprites.end() && Body->GafIndex < Scene.Sheets.size())
    {
        Submit(Renderer, Scene.Sheets[Body->GafIndex], Body->Frame, X, Y);
    }
}

void DrawItemIcon(FRenderer& Renderer, const FInventoryIcons& Icons, const FPageRow& Row, float X, float Y)
{
    if (!Icons.Scene)
    {
        return;
    }
    const FLevelScene& Scene = *Icons.Scene;
    const FSceneAnimator* Animator = ItemAnimator(Icons, Row);
    // Only items without an animator fall back to the sprite; an animator with no frame showing
    // draws nothing.
    if (!Animator)
    {
        DrawItemSprite(Renderer, Scene, Row.Index, X, Y);
        return;
    }
    const FGafAnimation* Animation = AnimationOf(Scene, *Animator);
    const FGafFrame* Frame = Animation ? ShownFrame(*Animation, Animator->State) : nullptr;
    if (Frame)
    {
        Submit(Renderer, Scene.Sheets[Animator->GafIndex], *Frame, X, Y);
    }
}
} // namespace

void AdvanceInventoryIcons(const FInventoryIcons& Icons, const FPage& Page, uint32_t SliceMs)
{
    // Advance takes the slice as a signed count.
    const int32_t Slice = static_cast<int32_t>(SliceMs);
    for (const FPageRow& Row : Page.Rows)
    {
        if (FPanelSlot* Slot = WeaponSlot(Icons, Row))
        {
            Slot->State.Advance(Slot->Animation, Slice);
        }
        FSceneAnimator* Animator = ItemAnimator(Icons, Row);
        const FGafAnimation* Animation = Animator && Icons.Scene ? AnimationOf(*Icons.Scene, *Animator) : nullptr;
        if (Animation)
        {
            Animator->State.Advance(*Animation, Slice);
        }
    }
}

void DrawInventoryIcon(FRenderer& Renderer, const FInventoryIcons& Icons, const FPageRow& Row, float X, float Y)
{
    if (Row.Kind == EPageRowKind::Item)
    {
        DrawItemIcon(Renderer, Icons, Row, X, Y);
        return;
    }
    // Text rows also reach this point, but WeaponSlot gives them no slot, so nothing is drawn.
    const FPanelSlot* Slot = WeaponSlot(Icons, Row);
    const FGafFrame* Frame = Slot ? ShownFrame(Slot->Animation, Slot->State) : nullptr;
    if (Frame && Icons.IconSheet)
    {
        Submit(Renderer, *Icons.IconSheet, *Frame, X, Y);
    }
}
