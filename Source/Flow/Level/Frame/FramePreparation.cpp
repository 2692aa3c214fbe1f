/*
 * Does a level frame's work between the step and the drawing. PrepareScene sets the frame's
 * animation time, which SoundShieldAlarm also counts down by. It then animates the visible scene
 * and lays each craft's heading frame over its sprites. KeepCraftSounds drives engine, weapon and
 * surprise music from the local player, keeping the last switch count and surprise type in the
 * frame so that a switch or a music change plays once. LinkHud gives the level step closures that
 * reach the panel and map through StepPanelAndMap and LevelMapContext.
 */
#include "Flow/Level/Frame/FramePreparation.h"

#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopSmoothedSprites.h"
#include "Flow/Level/Drawing/PanelStatus.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/Sound/ObjectWeaponSounds.h"
#include "FrontEnd/Hud/Panel.h"
#include "Game/Pickups/Surprise.h"
#include "Resources/Text/LocalisedText.h"
#include "Sound/Craft/WeaponSounds.h"
#include "Sound/System/SoundSystem.h"

#include <cmath>

namespace
{
// A heading animation must have exactly this many frames; headings 1 to 48 pick frames 0 to 47.
constexpr uint32_t CraftHeadings = 48;

// The craft's sprites show its fine heading from the 24th animation after
// its own, and its size follows that frame.
void ShowCraftHeading(FLevelState& State, FLevelPlayer& Player)
{
    if (!Player.IsActive() || Player.IsDead() || !Player.HasPlacedObject())
    {
        return;
    }
    const FPlacedObject& Placed = Player.PlacedObject();
    const int32_t Heading = Player.Motion->Heading;
    for (FSceneSprite& Sprite : State.Scene.Sprites)
    {
        if (Sprite.PlacedIndex != *Player.PlacedIndex || Sprite.GafIndex >= State.Scene.Animations.size())
        {
            continue;
        }
        const std::vector<FGafAnimation>& Animations = State.Scene.Animations[Sprite.GafIndex];
        // For a craft whose own animation is 5 the heading row is 28; heading 12 then shows frame
        // 11 of it.
        const int64_t Row = int64_t(Placed.GafIndex) + 23;
        if (Row < 0 || size_t(Row) >= Animations.size() || Animations[size_t(Row)].Frames.size() != CraftHeadings ||
            Heading < 1 || Heading > int32_t(CraftHeadings))
        {
            continue;
        }
        Sprite.Frame = Animations[size_t(Row)].Frames[size_t(Heading - 1)];
        const std::vector<FSpriteFrame>& Frames = State.Scene.Sheets[Sprite.GafIndex].Frames;
        // Bitmap is 1-based into the sheet's frames; 0 or out of range keeps the last size.
        if (Sprite.Frame.Bitmap >= 1 && Sprite.Frame.Bitmap <= Frames.size())
        {
            const FSpriteFrame& Shown = Frames[Sprite.Frame.Bitmap - 1];
            // The size is the smaller side of the shown bitmap, so a 32 by 20 frame gives 20.
            Player.SpriteSize = float(std::min(Shown.Width, Shown.Height));
        }
    }
}

// Darkness and ecstasy have music of their own.
bool HasOwnMusic(uint32_t Type)
{
    return Type == SurpriseDarken || Type == SurpriseExtasy;
}

// The fire sound of the craft's current weapon while the trigger is held.
void KeepWeaponSound(FSoundSystem& Sound, FLevelState& State, FLevelPlayer& Local)
{
    FWorld& World = *State.World;
    FPlayerState& Player = Local.State;
    const uint64_t Class = Player.Weapons.Current.ClassIndex;
    if (Class >= World.WeaponClasses.size())
    {
        return;
    }
    const FWeaponClass& Weapon = World.WeaponClasses[Class];
    const FWeaponSounds Sounds{Weapon.FireSound, Weapon.FireStartSound, Weapon.FireEndSound, Weapon.NoAmmoSound,
                               Weapon.bFireSoundLoop};
    // The fire sound plays only while the trigger is held by a living, visible craft whose motor
    // is not blocked.
    const bool bFiring =
        Local.bFireHeld && !Local.IsDead() && !Player.Surprise.bBlockedMotor && !Local.Motion->bInvisible;
    const FAmmoEntry* Ammo = World.CurrentSlotAmmo(Player);
    const bool bHasAmmo = Ammo && Ammo->Count > 0.0f;
    Sound.UpdateWeaponSound(Sounds, bFiring, bHasAmmo, Ammo ? Ammo->Count : 0.0f);
}

// The switch sound and voice of a new weapon, then its fire sound.
void KeepPlayerWeaponSound(FSoundSystem& Sound, FLevelState& State, FLevelFrame& Frame)
{
    FLevelPlayer& Local = State.Local();
    const FPlayerState& Player = Local.State;
    const uint64_t Slot = Player.Weapons.Slot;
    // Slot is 1-based; a pause or a slot beyond the world's slot weapons leaves the weapon sounds
    // untouched.
    if (!State.World || State.bPaused || Slot < 1 || Slot > State.World->SlotWeapons.size())
    {
        return;
    }
    // Any change in the switch count since the last frame plays one switch sound, however many
    // switches it covers.
    if (Player.Weapons.SwitchCount != Frame.LastSwitchCount)
    {
        Sound.PlayWeaponSwitch();
        if (Slot <= 9)
        {
            // Slots 1 to 9 announce themselves with voices 4 to 12.
            FSoundSystem::PlayVoice(uint8_t(Slot + 3), 750, 500, 0);
        }
        Frame.LastSwitchCount = Player.Weapons.SwitchCount;
    }
    KeepWeaponSound(Sound, State, Local);
}

void FollowSurpriseMusic(FSoundSystem& Sound, uint32_t Type, uint32_t& LastType)
{
    if (Type == LastType)
    {
        return;
    }
    // Leaving a surprise with its own music restores the level's track first, so going from
    // darkness straight to ecstasy restores and then sets track 3.
    if (HasOwnMusic(LastType))
    {
        Sound.RestoreMusicTrack();
    }
    if (HasOwnMusic(Type))
    {
        Sound.SetMusicTrack(Type == SurpriseDarken ? 2 : 3);
    }
    LastType = Type;
}
} // namespace

void PrepareScene(FLevelState& State, FLevelFrame& Frame)
{
    // A demo animates by its recorded step length, a live level by its last sub-step.
    Frame.AnimationTimeMs = State.bDemo ? Frame.Hooks.DemoStepLengthMs() : State.LastSubStepMs;
    const int32_t X = int32_t(std::floor(State.CameraX));
    const int32_t Y = int32_t(std::floor(State.CameraY));
    const int32_t Width = int32_t(State.ViewWidth);
    const FTileWindow Window = GetVisibleTileWindow(X, Y, Width, State.Level);
    UpdateObjectFrames(State.Legs, State.Objects, State.Level, State.Scene, Window, Frame.AnimationTimeMs);
    // Animators are synced to the objects after the object frames update and before they advance,
    // and the sprites are rebuilt from all of them.
    SyncSceneAnimators(State.Animators, State.Scene, State.Objects);
    AdvanceSceneAnimators(State.Animators, State.Scene, State.Level, GetVisibleTileWindow(X, Y, Width, State.Level),
                          Frame.AnimationTimeMs, true);
    UpdateSceneSprites(State.Scene, State.Level, State.Legs, State.Lifts, State.Animators);
    for (FLevelPlayer& Player : State.Players)
    {
        ShowCraftHeading(State, Player);
    }
    ShowSmoothedSprites(State, CoopClockMs());
}

void SoundShieldAlarm(FLevelState& State, FLevelFrame& Frame)
{
    const FLevelPlayer& Local = State.Local();
    // Only a living local craft with a panel whose GetLevel is at most 1 has the alarm.
    if (!Local.IsActive() || Local.IsDead() || !Frame.Panel || Frame.Panel->GetLevel() > 1)
    {
        return;
    }
    // The countdown falls by this frame's animation time and is rearmed to 1000 on each alarm, so
    // a low shield sounds about once a second.
    Frame.ShieldAlarmMs -= int32_t(Frame.AnimationTimeMs);
    const FPlayerState& Player = Local.State;
    // Low means at most 1% of the maximum: with ShieldMax 200 a shield of 2 sounds, 3 does not. A
    // zero maximum never sounds.
    if (Frame.ShieldAlarmMs >= 1 || Player.ShieldMax == 0.0f || Player.Shield / Player.ShieldMax > 0.01f)
    {
        return;
    }
    Frame.ShieldAlarmMs = 1000;
    if (ActiveSoundSystem)
    {
        ActiveSoundSystem->PlayShieldAlarm();
    }
    if (!State.Settings.bHudGreenInfo)
    {
        return;
    }
    // A message already at that spot has its row's life renewed instead of a second one being
    // added.
    if (State.Messages.HasMessageAt(100, 100))
    {
        State.Messages.SetRowLife(100, 2000);
        return;
    }
    FMessage Message;
    Message.Text = std::string(Translate("DANGER : SHIELD IS LOW"));
    Message.X = 100.0f;
    Message.Y = 100.0f;
    Message.LifeMs = 2000;
    Message.bTypewriter = true;
    Message.bFirstFontSet = true;
    Message.Font = 3;
    Message.Colour = {255, 0xFFFFFF, 0};
    State.Messages.Add(std::move(Message), MessageAddReplace);
}

void KeepCraftSounds(FLevelState& State, FLevelFrame& Frame)
{
    FLevelPlayer& Local = State.Local();
    if (!ActiveSoundSystem || !Local.IsActive() || Local.IsDead() || !Local.MotionProperties)
    {
        return;
    }
    FSoundSystem& Sound = *ActiveSoundSystem;
    const FPlayerState& Player = Local.State;
    // Pausing stops the craft sounds; with no energy or a level pending the engine sound is not
    // updated.
    if (State.bPaused)
    {
        Sound.StopCraftSounds();
    }
    else if (Player.Energy > 0.0f && !State.PendingNextLevel)
    {
        Sound.UpdateEngineSound(Local.Motion->Thrust, Local.MotionProperties->ThrustMax,
                                Player.Surprise.bBlockedMotor != 0, Local.bThrustHeld);
    }
    KeepPlayerWeaponSound(Sound, State, Frame);
    if (State.World)
    {
        KeepObjectWeaponSounds(Sound, State, Frame.ObjectWeaponSounds);
    }
    FollowSurpriseMusic(Sound, Player.Surprise.CurrentType, Frame.LastSurpriseType);
}

FLevelMapContext LevelMapContext(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer)
{
    return {Frame.Map,      State.Local().State.Cash,  State.Level, State.ViewWidth, Renderer, Frame.Panel,
            State.Messages, State.Settings.SessionName};
}

void StepPanelAndMap(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer, uint32_t Ms)
{
    if (!Frame.Panel || !State.Local().Motion)
    {
        return;
    }
    // The panel's shake takes the world's generator when there is a world, the frame's own
    // otherwise.
    FRandom& Random = State.World ? State.World->ShakeRandom : Frame.Random;
    Frame.Panel->Update(MakePanelStatus(State, Frame.FullSpeed), int32_t(Ms), Random);
    FLevelMapContext Map = LevelMapContext(State, Frame, Renderer);
    ChargeMap(Map);
}

void LinkHud(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer)
{
    State.Hud.StepPanel = [&Frame, &Renderer](FLevelState& Level, uint32_t Ms)
    { StepPanelAndMap(Level, Frame, Renderer, Ms); };
    State.Hud.CyclePanels = [&Frame](FLevelState&)
    {
        if (Frame.Panel)
        {
            Frame.Panel->StepLevel(false);
        }
    };
    State.Hud.ToggleMap = [&Frame, &Renderer](FLevelState& Level)
    {
        FLevelMapContext Map = LevelMapContext(Level, Frame, Renderer);
        ToggleMap(Map);
    };
}
