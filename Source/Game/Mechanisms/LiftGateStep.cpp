/*
 * Advances each lift and gate record by one step. It moves the record's animation, decides whether
 * the record is due, then runs the gate or lift state machine, which goes from closed through
 * Opening to Open and back through Close. Both machines look for a player near the object's tile
 * who holds the record's key, and UseKey may spend that key from the player's shared inventory and
 * post a note. The Open and Opening flags, Countdown and the object's bInactive carry the state
 * between steps, and Close and SetAnimation reset it together. UpdateLiftsAndGates builds the
 * placed-index map once per call and returns the first lift that reports a boarding rider.
 */
#include "Game/Mechanisms/LiftGate.h"

#include "Game/Level/Level.h"
#include "Game/State/Item.h"
#include "Game/State/ItemMessage.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Resources/Text/TextFormat.h"
#include "Services/PlayerView.h"

#include <algorithm>

namespace
{
constexpr uint32_t WhiteText = 0xFFFFFF;

// True while the playback is unfinished and its frame index equals the current animation's frame
// count; with Countdown still at Delay, this alone makes a record due.
bool ShowsLastFrame(const FLiftGate& Record)
{
    const FGafAnimation& Animation = Record.Animations[Record.CurrentAnimation];
    return !Record.Playback.bFinished && Record.Playback.Frame == Animation.Frames.size();
}

// Co-op players may point at one shared state; cash and inventory are read there when it exists,
// else in the player's own state.
FPlayerState& SharedOf(const FPlayerView& Player)
{
    return Player.SharedState != nullptr ? *Player.SharedState : *Player.State;
}

// Clears both Open and Opening so the next step takes the closed branch, makes the object active
// again, restarts the countdown from Delay and plays animation 1.
void Close(FLiftGate& Record, FObject& Object)
{
    Record.Flags &= ~(FLiftGate::Open | FLiftGate::Opening);
    Object.bInactive = 0;
    Record.Countdown = Record.Delay;
    Record.SetAnimation(1);
}

// Clamps at zero: Countdown 300 with 500 ms elapsed becomes 0, not -200.
void CountDownToZero(FLiftGate& Record, int32_t ElapsedMs)
{
    Record.Countdown = std::max(Record.Countdown - ElapsedMs, 0);
}

// Compares squares, not circles: the player's box of half-size PlayerR must lie inside the lift's
// box of half-size R on both axes, edges included.
bool IsWhollyInside(const FObject& Lift, const FPlayerView& Player)
{
    const float X = Lift.Motion.WorldPosition.X;
    const float Y = Lift.Motion.WorldPosition.Y;
    const float R = Lift.Props.Radius;
    const float PlayerX = Player.Motion->WorldPosition.X;
    const float PlayerY = Player.Motion->WorldPosition.Y;
    const float PlayerR = Player.Radius;
    return X - R <= PlayerX - PlayerR && PlayerX + PlayerR <= X + R && Y - R <= PlayerY - PlayerR &&
           PlayerY + PlayerR <= Y + R;
}

// A non-negative Reward means no fare; a negative one is the fare, so Reward -50 needs at least 50
// cash in the shared state.
bool CanPayFare(const FObject& Lift, const FPlayerView& Player)
{
    return Lift.Reward >= 0.0f || -Lift.Reward <= SharedOf(Player).Cash;
}

// Stops at the first player who is wholly inside and can pay; players without motion or state, and
// invisible ones, never count.
bool HasRiderAboard(const FObject& Lift, std::span<const FPlayerView> Players)
{
    for (const FPlayerView& Player : Players)
    {
        if (Player.Motion == nullptr || Player.State == nullptr || Player.Motion->bInvisible)
        {
            continue;
        }
        if (IsWhollyInside(Lift, Player) && CanPayFare(Lift, Player))
        {
            return true;
        }
    }
    return false;
}

// A lift with a key is usable only while a player holding it is near; the
// key is then spent as the flags say.
bool TakeUsableLift(FLiftGate& Lift, FObject& Object, const FLevel& Level, const FObjectMap& Map,
                    std::span<const FPlayerView> Players, FMessageList& Messages)
{
    // Id 0 needs no key, so the lift is usable at once and its object is made inactive.
    if (Lift.Id == 0)
    {
        Object.bInactive = 1;
        return true;
    }
    const FOccupant Occupant =
        FindOccupantNearTile(Level, Map, Players, TileOf(Object.Motion.Position.X, Object.Motion.Position.Y), Lift.Id);
    // Nobody with the key is near: bInactive is left as it was and the lift is not usable this
    // step.
    if (Occupant.Kind == 0)
    {
        return false;
    }
    Object.bInactive = 1;
    // UseKey may set Id to 0, after which later steps take the keyless branch above.
    Lift.UseKey(Occupant, Messages);
    return true;
}
} // namespace

void FLiftGate::SetAnimation(uint64_t Index)
{
    CurrentAnimation = Index;
    const FGafAnimation& Animation = Animations[Index];
    Playback = FAnimationState(Animation, Sound);
    // Animations with fewer than three frames get an empty playback marked finished, so
    // ShowsLastFrame stays false for them.
    if (Animation.Frames.size() < 3)
    {
        Playback = FAnimationState();
        Playback.bFinished = true;
        return;
    }
    // Otherwise playback starts at frame 2 and is advanced once by its own TimeLeft.
    Playback.Frame = 2;
    Playback.Advance(Animation, Playback.TimeLeft, Sound);
}

void FLiftGate::UseKey(const FOccupant& Occupant, FMessageList& Messages)
{
    // The key is taken only with DestroyKey, and only when the occupant is a player who has a
    // state.
    if ((Flags & FLiftGate::DestroyKey) && Occupant.Player != nullptr && Occupant.Player->State != nullptr)
    {
        std::vector<FInventoryEntry>& Inventory = SharedOf(*Occupant.Player).Inventory;
        // Every entry with this Id is erased, duplicates included; the note is posted only when at
        // least one was there.
        const size_t Removed =
            std::erase_if(Inventory, [this](const FInventoryEntry& Entry) { return Entry.Id == Id; });
        if (Removed > 0)
        {
            const char* Format = (Flags & FLiftGate::NeedsCode) ? "Using Code #%d !" : "Using Key #%d !";
            Messages.Add(
                MakeNoteMessage(FormatText(Format, {Id}), CentredX(Messages, -100), 140.0f, 2000, false, WhiteText),
                MessageAddReplace);
        }
    }
    // Without KeyAlwaysNeeded the first use unlocks the record for good by zeroing Id; with it,
    // every opening needs the key again.
    if (!(Flags & FLiftGate::KeyAlwaysNeeded))
    {
        Id = 0;
    }
}

void StepGate(FLiftGate& Gate, FObject& Object, const FLevel& Level, const FObjectMap& Map,
              std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages)
{
    const std::array<uint32_t, 2> Tile = TileOf(Object.Motion.Position.X, Object.Motion.Position.Y);
    if (Gate.Flags & FLiftGate::Open)
    {
        Object.bInactive = 1;
        // Countdown 400 with 150 ms elapsed leaves 250 and waits; with 150 left and 150 ms elapsed
        // the step goes on.
        if (ElapsedMs < Gate.Countdown)
        {
            Gate.Countdown -= ElapsedMs;
            return;
        }
        const FOccupant Occupant = FindOccupantNearTile(Level, Map, Players, Tile, Gate.Id);
        // A key holder near the tile keeps the gate open; with Id 0 no key is spent.
        if (Occupant.Kind != 0)
        {
            if (Gate.Id != 0)
            {
                Gate.UseKey(Occupant, Messages);
            }
            return;
        }
        // Anything still in the box, or the StayOpen flag, leaves the gate open.
        if (!IsBoxOccupied(Level, Map, Players, Object) && !(Gate.Flags & FLiftGate::StayOpen))
        {
            Close(Gate, Object);
        }
        return;
    }
    // Opening lasts one step: Open is set beside it, and Open is tested first from then on.
    if (Gate.Flags & FLiftGate::Opening)
    {
        Object.bInactive = 1;
        Gate.Flags |= FLiftGate::Open;
        CountDownToZero(Gate, ElapsedMs);
        return;
    }
    FOccupant Occupant;
    // A sensor gate opens only for an occupant near its tile; otherwise it is marked StayClosed
    // and stays shut.
    if (Gate.Flags & FLiftGate::Sensor)
    {
        Occupant = FindOccupantNearTile(Level, Map, Players, Tile, Gate.Id);
        if (Occupant.Kind == 0)
        {
            Gate.Flags |= FLiftGate::StayClosed;
            return;
        }
    }
    Gate.Flags &= ~FLiftGate::StayClosed;
    // A key is spent only when an occupant was found.
    if (Occupant.Kind != 0 && Gate.Id != 0)
    {
        Gate.UseKey(Occupant, Messages);
    }
    Gate.Countdown = Gate.Delay;
    Gate.SetAnimation(0);
    Gate.Flags |= FLiftGate::Opening;
}

// True only in a step where an Open lift whose countdown has ended has something in its box and a
// player wholly inside who can pay.
bool StepLift(FLiftGate& Lift, FObject& Object, const FLevel& Level, const FObjectMap& Map,
              std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages)
{
    if (Lift.Flags & FLiftGate::Open)
    {
        // Runs before the countdown test, so every Open step looks for a key holder and may spend
        // a key.
        const bool bUsable = TakeUsableLift(Lift, Object, Level, Map, Players, Messages);
        if (ElapsedMs < Lift.Countdown)
        {
            Lift.Countdown -= ElapsedMs;
            return false;
        }
        // With UsageCount below 1, an open lift neither reports a rider nor closes.
        if (Lift.UsageCount < 1)
        {
            return false;
        }
        // An occupied box keeps the lift open; the rider test decides whether this step reports
        // boarding.
        if (IsBoxOccupied(Level, Map, Players, Object))
        {
            return bUsable && HasRiderAboard(Object, Players);
        }
        if (!(Lift.Flags & FLiftGate::StayOpen))
        {
            Close(Lift, Object);
        }
        return false;
    }
    if (Lift.Flags & FLiftGate::Opening)
    {
        TakeUsableLift(Lift, Object, Level, Map, Players, Messages);
        Lift.Flags |= FLiftGate::Open;
        CountDownToZero(Lift, ElapsedMs);
        return false;
    }
    // A lift marked StayClosed neither counts down nor opens.
    if (Lift.Flags & FLiftGate::StayClosed)
    {
        return false;
    }
    if (ElapsedMs < Lift.Countdown)
    {
        Lift.Countdown -= ElapsedMs;
        return false;
    }
    Lift.Countdown = Lift.Delay;
    Lift.SetAnimation(0);
    Lift.Flags |= FLiftGate::Opening;
    return false;
}

// Returns the first lift in span order whose step reported a rider, or null; lifts after it are
// still stepped.
FLiftGate* UpdateLiftsAndGates(std::span<FLiftGate> LiftsAndGates, FLevel& Level, std::span<FObject> Objects,
                               std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages)
{
    const FObjectMap Map = MapByPlacedIndex(Level, Objects);
    FLiftGate* Boarded = nullptr;
    for (FLiftGate& Record : LiftsAndGates)
    {
        // A record whose PlacedIndex is past the map or maps to no object is skipped, and its
        // animation is not advanced.
        FObject* Object = Record.PlacedIndex < Map.size() ? Map[Record.PlacedIndex] : nullptr;
        if (Object == nullptr)
        {
            continue;
        }
        // Every mapped record's animation advances, active or not, before the due test.
        Record.Playback.Advance(Record.Animations[Record.CurrentAnimation], ElapsedMs, Record.Sound);
        const bool bDue = Record.Countdown != Record.Delay || ShowsLastFrame(Record);
        if (!(Record.Flags & FLiftGate::Active) || !bDue)
        {
            continue;
        }
        if (!Record.bLift)
        {
            StepGate(Record, *Object, Level, Map, Players, ElapsedMs, Messages);
        }
        else if (StepLift(Record, *Object, Level, Map, Players, ElapsedMs, Messages) && Boarded == nullptr)
        {
            Boarded = &Record;
        }
    }
    return Boarded;
}
