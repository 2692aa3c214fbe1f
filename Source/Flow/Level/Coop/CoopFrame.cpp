/*
 * Carries one level frame's co-op traffic through the link held in the level's co-op state.
 * ExchangeCoopFrameStart polls the link and then takes one of two paths. The host takes joins and
 * leaves, rescales enemies, applies pause toggles and trades messages, voices and craft states
 * with each remote record. A client takes the host's level start, messages, voices, spawns and
 * snapshot, and sends its own craft at most every CoopCraftSendIntervalMs. Voice captures are
 * cleared after either path. ExchangeCoopFrameEnd sends the host update at most every
 * CoopHostUpdateIntervalMs.
 */
#include "Flow/Level/Coop/CoopFrame.h"

#include "Coop/Adapters/CoopCraftMotion.h"
#include "Coop/Session/CoopLink.h"
#include "Flow/Level/Coop/CoopClientApply.h"
#include "Flow/Level/Coop/CoopCraftExchange.h"
#include "Flow/Level/Coop/CoopHostUpdate.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/LevelState.h"
#include "Sound/System/SoundSystem.h"

#include <algorithm>

namespace
{
// A joining craft appears this far to the right of the local craft.
constexpr float RemoteSpawnOffset = 64.0f;

// A join is added only when that number has no active record yet, the local craft is active to
// give a position, and the link lists the number with a name.
void TakeJoinsAndLeaves(FLevelState& State, FCoopLink& Link)
{
    for (const uint8_t Number : Link.TakeJoinedPlayers())
    {
        const FLevelPlayer& Local = State.Local();
        const auto Listed = std::ranges::find(Link.GetPlayers(), Number, &FCoopPlayer::Number);
        if (FindPlayerByNumber(State.Players, Number) || !Local.IsActive() || Listed == Link.GetPlayers().end())
        {
            continue;
        }
        const FVector2 At = Local.Motion->Position;
        AddRemotePlayer(State, Number, Listed->Name, {At.X + RemoteSpawnOffset, At.Y});
    }
    for (const uint8_t Number : Link.TakeLeftPlayers())
    {
        if (FLevelPlayer* Player = FindPlayerByNumber(State.Players, Number))
        {
            RemovePlayer(*Player);
        }
    }
}

void TakeRemoteCraft(FLevelState& State, FCoopLink& Link, FLevelPlayer& Player)
{
    std::optional<FCoopCraftState> Craft = Link.TakeCraftState(Player.PlayerNumber);
    // A state is ignored when it is for an inactive record or for another life of the craft, since
    // the life serial goes up on respawn. Without motion properties, the state is checked against
    // default limits.
    if (!Craft || !Player.IsActive() || static_cast<uint32_t>(Craft->LifeSerial) != Player.LifeSerial)
    {
        return;
    }
    const FCoopCraftLimits Limits =
        Player.MotionProperties ? CraftLimitsOf(*Player.MotionProperties) : FCoopCraftLimits{};
    if (const std::optional<FCoopCraftState> Checked = CheckCraftState(*Craft, Limits))
    {
        ApplyRemotePlayerState(State, Player, *Checked);
    }
}

void ExchangeAsHost(FLevelState& State, FCoopLink& Link)
{
    TakeJoinsAndLeaves(State, Link);
    RescaleForPlayers(State);
    // Toggles that arrive in pairs cancel out; only an odd count flips the pause.
    if (Link.TakePauseToggles() % 2 == 1)
    {
        State.bPaused = !State.bPaused;
    }
    // The loop starts at 1 because the first record is the host's own craft, whose messages go to
    // the level's list.
    for (size_t I = 1; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        // std::exchange empties the pending list as it hands it over, so no message is sent twice.
        Link.SendPlayerMessages(Player.PlayerNumber, std::exchange(Player.Messages.Pending, {}));
        Link.SendVoiceEvents(Player.PlayerNumber, Player.VoiceCaptures);
        if (Player.bRemote && Player.IsActive())
        {
            TakeRemoteCraft(State, Link, Player);
        }
    }
}

void ShowHostMessages(FLevelState& State, FCoopLink& Link)
{
    // Host messages are laid out for a 640-wide list. Messages not tied to the camera are shifted
    // by half the width difference, for example 160 on a 960-wide list.
    const int32_t Shift = (static_cast<int32_t>(State.Messages.Width) - 640) / 2;
    for (FCoopPlayerMessage& Entry : Link.TakePlayerMessages())
    {
        if (!Entry.Message.bCameraRelative)
        {
            Entry.Message.X += static_cast<float>(Shift);
        }
        // The mode read from the wire is capped at 2 before the cast.
        State.Messages.Add(std::move(Entry.Message), static_cast<EMessageAddMode>(std::min<uint8_t>(Entry.Mode, 2)));
    }
}

void ExchangeAsClient(FLevelState& State, FCoopLink& Link)
{
    // A level start is kept only if none is pending yet. Once one is pending, spawns, snapshots
    // and craft sends stop, while messages and voices still play.
    if (std::optional<std::string> Level = Link.TakeLevelStart(); Level && !State.PendingNextLevel)
    {
        State.PendingNextLevel = std::move(*Level);
    }
    ShowHostMessages(State, Link);
    for (const FVoiceEvent& Voice : Link.TakeVoiceEvents())
    {
        FSoundSystem::PlayVoice(Voice.Id, Voice.Delay, Voice.Duration, Voice.Grace);
    }
    if (State.PendingNextLevel)
    {
        return;
    }
    ApplyHostSpawns(State, Link.TakeSpawns());
    if (std::optional<FCoopSnapshot> Snapshot = Link.TakeSnapshot())
    {
        ApplySnapshot(State, *Snapshot);
    }
    const uint32_t Now = CoopClockMs();
    // Unsigned subtraction keeps the interval correct when the millisecond clock wraps.
    if (Now - State.Coop.LastCraftSendMs >= CoopCraftSendIntervalMs)
    {
        State.Coop.LastCraftSendMs = Now;
        Link.SendCraftState(MakeCoopInput(State.Local()));
    }
}
} // namespace

std::optional<FLevelEnd> ExchangeCoopFrameStart(FLevelState& State)
{
    FCoopLink* Link = State.Coop.Link;
    if (Link == nullptr)
    {
        return std::nullopt;
    }
    Link->Poll();
    if (Link->IsHost())
    {
        ExchangeAsHost(State, *Link);
    }
    else if (Link->bEnded)
    {
        // A client whose link has ended ends the game, and nothing else is exchanged.
        return FLevelEnd{ELevelEndKind::EndGame, {}};
    }
    else
    {
        ExchangeAsClient(State, *Link);
    }
    for (FLevelPlayer& Player : State.Players)
    {
        Player.VoiceCaptures.clear();
    }
    return std::nullopt;
}

void ExchangeCoopFrameEnd(FLevelState& State)
{
    FCoopLink* Link = State.Coop.Link;
    if (Link == nullptr || !Link->IsHost())
    {
        return;
    }
    const uint32_t Now = CoopClockMs();
    if (Now - State.Coop.LastHostUpdateMs >= CoopHostUpdateIntervalMs)
    {
        State.Coop.LastHostUpdateMs = Now;
        SendHostUpdate(State);
    }
}
