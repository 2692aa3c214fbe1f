/*
 * Turns held action states into one-shot presses each frame and acts on them. Pressed,
 * HandleWeapons, the N key and the briefing's Fire check each compare the current state with a
 * flag in Frame.Edges, then store the current state. As a result each press fires once, and each
 * input should be read once per frame. HandlePauseAndBriefing works while the rest waits, and
 * HandleActions returns at once while paused or while a briefing is shown. RememberHeldActions
 * seeds the flags so keys already held do not count as presses, and HandleActions can return a
 * level end from the menu or the level jump.
 */
#include "Flow/Level/Frame/ActionKeys.h"

#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Level/Frame/FramePreparation.h"
#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/Frame/PauseMenu.h"
#include "Flow/Level/LevelState.h"
#include "FrontEnd/Hud/Panel.h"
#include "Game/Combat/Weapons.h"
#include "Services/ProcessGlobals.h"
#include "Sound/System/SoundSystem.h"

#include <cstdio>

namespace
{
constexpr EAction WeaponActions[10] = {EAction::NextWeapon, EAction::Weapon1, EAction::Weapon2, EAction::Weapon3,
                                       EAction::Weapon4,    EAction::Weapon5, EAction::Weapon6, EAction::Weapon7,
                                       EAction::Weapon8,    EAction::Weapon9};

bool Pressed(FActionContext& Context, EAction Action)
{
    // Storing bDown on every call is what makes the next call see a held key as not new. A second
    // call for the same action in one frame would therefore return false.
    const bool bDown = Context.Actions.IsActionDown(Action);
    bool& bWas = Context.Frame.Edges.bWasDown[size_t(Action)];
    const bool bEdge = bDown && !bWas;
    bWas = bDown;
    return bEdge;
}

bool IsAlive(const FLevelState& State)
{
    // Only the first player is checked.
    return State.Players.front().IsActive() && !State.Players.front().IsDead();
}

// Alive, no demo, level not won: most actions need all three.
bool MayAct(const FLevelState& State)
{
    return IsAlive(State) && !State.bDemo && !State.bLevelWon;
}

FLevelMapContext MapContext(FActionContext& Context)
{
    return LevelMapContext(Context.State, Context.Frame, Context.Renderer);
}

void ToggleSpeed(FActionContext& Context)
{
    FLevelPlayer& Local = Context.State.Local();
    FMotionProperties& Props = *Local.MotionProperties;
    // At full speed, the top speed drops to a third and the turn time grows by half (200 becomes
    // 300). The other branch restores both from the frame's stored values rather than undoing the
    // arithmetic.
    if (Props.SpeedMax >= Context.Frame.FullSpeed)
    {
        Props.SpeedMax = Context.Frame.FullSpeed * 0.33333334f;
        Props.TurnTimeout = int32_t(float(Props.TurnTimeout) * 1.5f);
        FSoundSystem::PlayVoice(19, 0, 1000, 2000);
    }
    else
    {
        Props.SpeedMax = Context.Frame.FullSpeed;
        Props.TurnTimeout = Context.Frame.NormalTurnTime;
        FSoundSystem::PlayVoice(18, 0, 1000, 2000);
    }
}

void HandleWeapons(FActionContext& Context)
{
    FLevelState& State = Context.State;
    FActionEdges& Edges = Context.Frame.Edges;
    std::bitset<10> Held;
    for (size_t I = 0; I < 10; ++I)
    {
        Held[I] = Context.Actions.IsActionDown(WeaponActions[I]);
    }
    // Bit 0 is the next-weapon action and bits 1 to 9 are the weapon slots, in the order of
    // WeaponActions.
    const bool bPrevious = PreviousWeaponRequested(Context.Actions.ActiveSet());
    const std::bitset<10> Edge = Held & ~Edges.WeaponBits;
    const bool bPreviousEdge = bPrevious && !Edges.bWasPreviousWeapon;
    // Held states are stored before the early return, so a key held during a demo or without a
    // world does not fire later.
    Edges.WeaponBits = Held;
    Edges.bWasPreviousWeapon = bPrevious;
    if (!State.World || State.bDemo)
    {
        return;
    }
    FWorld& World = *State.World;
    FPlayerState& Player = State.Local().State;
    if (Edge[0])
    {
        SelectWeapon(World, World.NextWeapon(Player), Player, State.Messages);
    }
    for (uint64_t Slot = 1; Slot <= 9; ++Slot)
    {
        // Picking the current slot again does nothing. Direct slots are refused once the level is
        // won, while next and previous still work.
        if (Edge[Slot] && Slot != Player.Weapons.Slot && !State.bLevelWon)
        {
            SelectWeapon(World, Slot, Player, State.Messages);
        }
    }
    if (bPreviousEdge)
    {
        SelectWeapon(World, World.PreviousWeapon(Player), Player, State.Messages);
    }
}

std::optional<FLevelEnd> JumpToNextLevel(FActionContext& Context)
{
    FLevelFrame& Frame = Context.Frame;
    // Co-op clients never jump, and an empty list leaves nowhere to go.
    if (Frame.LevelList.empty() || bCoopClient)
    {
        return std::nullopt;
    }
    // The index wraps to the first level: index 4 of 5 gives 0, printed as level 1 of 5.
    const size_t Next = (Frame.LevelIndex + 1) % Frame.LevelList.size();
    std::printf("Debug: level %zu of %zu\n", Next + 1, Frame.LevelList.size());
    std::fflush(stdout);
    // The carried player is reset to its default before the jump.
    if (Frame.Carried)
    {
        *Frame.Carried = FCarriedPlayer{};
    }
    return FLevelEnd{ELevelEndKind::NextLevel, Frame.LevelList[Next]};
}

// The menu, the continue request of a destroyed craft, and the map closing
// before either.
std::optional<FLevelEnd> HandleMenu(FActionContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    bool bMenu = false;
    // In a demo the menu key ends the game outright.
    if (Pressed(Context, EAction::Menu))
    {
        if (State.bDemo)
        {
            return FLevelEnd{ELevelEndKind::EndGame, {}};
        }
        bMenu = true;
    }
    FLevelPlayer& Local = State.Local();
    bool bContinue = false;
    if (Local.IsDead())
    {
        // The first dead frame only creates the snapshot; later frames ask it whether a new key
        // has come, which counts as a request to continue.
        if (!Frame.ContinueSnapshot)
        {
            Frame.ContinueSnapshot.emplace(Context.Backend);
        }
        else
        {
            bContinue = Frame.ContinueSnapshot->AnyNewKey();
        }
    }
    // While the map is open, a menu press only closes the map.
    if (bMenu && Frame.Map.bShown)
    {
        FLevelMapContext Map = MapContext(Context);
        ToggleMap(Map);
        return std::nullopt;
    }
    if (!bMenu && !bContinue)
    {
        return std::nullopt;
    }
    // While a death countdown exists, a menu press or continue request sets it to 0 instead of
    // opening anything.
    if (Local.DeathCountdown)
    {
        *Local.DeathCountdown = 0;
        return std::nullopt;
    }
    if (bMenu && Frame.bHasMenuArt && !State.bLevelWon)
    {
        return OpenPauseMenu(Context.State, Context.Frame, Context.Actions);
    }
    return std::nullopt;
}
} // namespace

void ShowLevelNameMessage(FLevelState& State)
{
    FMessage Message;
    Message.Text = State.Level.Name;
    // X is half the view width less 100 and Y is 480, the bottom of the 480-high view. VelY -1
    // carries the name upward over its 5 seconds.
    Message.X = float((int32_t(State.ViewWidth) >> 1) - 100);
    Message.Y = 480.0f;
    Message.VelY = -1.0f;
    Message.LifeMs = 5000;
    Message.bTypewriter = true;
    Message.bFirstFontSet = false;
    Message.Font = 5;
    Message.Colour = {255, 0xFFE010, 0};
    State.Messages.Add(std::move(Message), MessageAddReplace);
}

void RememberHeldActions(FActionContext& Context)
{
    // Fire is included because the briefing checks its edge directly. The N key is read from the
    // backend, not from the actions.
    for (EAction Action : {EAction::Menu, EAction::ToggleHiloSpeed, EAction::Pause, EAction::CyclePanels, EAction::Map,
                           EAction::Inventory, EAction::Help, EAction::PanelHelp, EAction::Fire})
    {
        Context.Frame.Edges.bWasDown[size_t(Action)] = Context.Actions.IsActionDown(Action);
    }
    Context.Frame.Edges.bWasNKey = Context.Backend.IsKeyDown(GLFW_KEY_N);
}

void HandlePauseAndBriefing(FActionContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    // Pressed comes first, so the pause edge is consumed even while dead, in a demo or after the
    // win.
    if (Pressed(Context, EAction::Pause) && IsAlive(State) && !State.bDemo && !State.bLevelWon)
    {
        FSoundSystem::PlayVoice(24, 0, 1000, 5000);
        // With the map open, pause closes the map instead of pausing.
        if (Frame.Map.bShown)
        {
            FLevelMapContext Map = MapContext(Context);
            ToggleMap(Map);
        }
        else if (bCoopClient)
        {
            // The host's pause holds every player; its snapshot brings the
            // flag back here.
            Frame.Hooks.SendPauseToggle();
        }
        else
        {
            State.bPaused = !State.bPaused;
        }
    }
    if (State.Briefing.empty())
    {
        return;
    }
    // A missing snapshot counts as no new input.
    const bool bNewInput = Frame.Snapshot && Frame.Snapshot->AnyNewKey();
    const bool bFire = Context.Actions.IsActionDown(EAction::Fire);
    const bool bFireEdge = bFire && !Frame.Edges.bWasDown[size_t(EAction::Fire)];
    Frame.Edges.bWasDown[size_t(EAction::Fire)] = bFire;
    // Fire dismisses the briefing at once; any other new key dismisses it only when RevealCount
    // has reached the briefing's size. Otherwise RevealCount grows by one per call, so a briefing
    // of size 3 is fully revealed after three calls.
    if (bFireEdge || (Frame.RevealCount >= State.Briefing.size() && bNewInput))
    {
        State.Briefing.clear();
        ShowLevelNameMessage(State);
    }
    else
    {
        Frame.RevealCount = std::min<uint64_t>(Frame.RevealCount + 1, State.Briefing.size());
    }
}

std::optional<FLevelEnd> HandleActions(FActionContext& Context)
{
    FLevelState& State = Context.State;
    FLevelFrame& Frame = Context.Frame;
    // Pause or an open briefing blocks every action below, weapons included.
    if (State.bPaused || !State.Briefing.empty())
    {
        return std::nullopt;
    }
    if (std::optional<FLevelEnd> End = HandleMenu(Context))
    {
        return End;
    }
    // The N key has its own edge flag, kept apart from the actions.
    const bool bNKey = Context.Backend.IsKeyDown(GLFW_KEY_N);
    const bool bNEdge = bNKey && !Frame.Edges.bWasNKey;
    Frame.Edges.bWasNKey = bNKey;
    if (bNEdge)
    {
        if (std::optional<FLevelEnd> End = JumpToNextLevel(Context))
        {
            return End;
        }
    }
    // Pressed comes first in each condition, so its edge flag updates even when the rest fails and
    // the press is dropped.
    if (Pressed(Context, EAction::CyclePanels) && Frame.Panel && !State.bDemo && !State.bLevelWon)
    {
        Frame.Panel->StepLevel(Context.Backend.IsKeyDown(GLFW_KEY_LEFT_SHIFT));
    }
    if (Pressed(Context, EAction::ToggleHiloSpeed) && MayAct(State) && State.Local().MotionProperties)
    {
        ToggleSpeed(Context);
    }
    if (Pressed(Context, EAction::Map) && MayAct(State))
    {
        FLevelMapContext Map = MapContext(Context);
        ToggleMap(Map);
        FSoundSystem::PlayVoice(22, 0, 1000, 5000);
    }
    // These three are read before the MayAct check for the same reason: a press made while unable
    // to act is consumed, not held for later.
    const bool bHelp = Pressed(Context, EAction::Help);
    const bool bPanelHelp = Pressed(Context, EAction::PanelHelp);
    const bool bInventory = Pressed(Context, EAction::Inventory);
    if (MayAct(State))
    {
        if (bHelp)
        {
            Frame.bHelpRequested = true;
            FSoundSystem::PlayVoice(20, 0, 1000, 5000);
        }
        // The assignment toggles panel help, and the voice plays only when it turns on.
        if (bPanelHelp && (Frame.bPanelHelp = !Frame.bPanelHelp))
        {
            FSoundSystem::PlayVoice(20, 0, 1000, 5000);
        }
        if (bInventory)
        {
            Frame.bInventoryRequested = true;
            FSoundSystem::PlayVoice(21, 0, 1000, 2000);
        }
    }
    // Weapons run on every unblocked frame so that their edge bits stay current.
    HandleWeapons(Context);
    return std::nullopt;
}
