/*
 * Helpers the co-op rules share over the level's player records. The first record is treated as
 * the local craft: it takes its name from the session settings and shows its messages on the
 * level's own list. Each remote record keeps its own deferred list, 640 wide, which the host's
 * frame exchange sends to that player. A player who leaves keeps a record that is only made
 * inactive, so the lookups and counts here check activity.
 */
#include "Flow/Level/Coop/CoopPlayers.h"

#include "Coop/Adapters/CoopStrength.h"
#include "Flow/Level/LevelState.h"
#include "Resources/Text/LocalisedText.h"
#include "Resources/Text/TextFormat.h"

#include <algorithm>

namespace
{
constexpr float CoopMessageY = 140.0f;
constexpr uint32_t CoopMessageLifeMs = 3000;
constexpr uint32_t CoopMessageFont = 6;
} // namespace

FLevelPlayer* FindPlayerByNumber(FLevelPlayers& Players, uint32_t Number)
{
    for (FLevelPlayer& Player : Players)
    {
        // A player who left and joined again has an inactive record of its
        // earlier craft before the one it steers now.
        if (Player.PlayerNumber == Number && Player.IsActive())
        {
            return &Player;
        }
    }
    return nullptr;
}

size_t CountActivePlayers(const FLevelPlayers& Players)
{
    return static_cast<size_t>(std::ranges::count_if(Players, [](const FLevelPlayer& P) { return P.IsActive(); }));
}

bool HasSeveralPlayers(const FLevelPlayers& Players)
{
    return CountActivePlayers(Players) > 1;
}

std::string PlayerDisplayName(const FLevelState& State, const FLevelPlayer& Player)
{
    return &Player == &State.Players.front() ? State.Settings.SessionName : Player.Name;
}

void ShowCoopMessage(FLevelState& State, const FLevelPlayer& Concerned, std::string_view OwnText,
                     std::string_view OthersText, uint32_t Colour)
{
    const std::string Own(Translate(OwnText));
    const std::string Others = FormatText(OthersText, {PlayerDisplayName(State, Concerned)});
    for (FLevelPlayer& Player : State.Players)
    {
        // The first record's message goes on the level's own list, and every other message goes on
        // its record's list.
        FMessageList& List = &Player == &State.Players.front() ? State.Messages : Player.Messages;
        FMessage Message;
        Message.Text = &Player == &Concerned ? Own : Others;
        // The message starts 100 left of the list's middle, for example at x 220 on a 640-wide
        // list.
        Message.X = static_cast<float>(static_cast<int32_t>(List.Width / 2) - 100);
        Message.Y = CoopMessageY;
        Message.LifeMs = CoopMessageLifeMs;
        Message.Font = CoopMessageFont;
        Message.Colour = {255, Colour, 0};
        List.Add(std::move(Message), MessageAddReplace);
    }
}

std::vector<FVoiceEvent>* VoiceCaptureFor(FLevelState& State, FLevelPlayer& Player)
{
    // Null means the local craft's voices are not captured. On a client, even the local craft's
    // voices are captured.
    if (&Player != &State.Players.front() || State.Coop.bClient)
    {
        return &Player.VoiceCaptures;
    }
    return nullptr;
}

FLevelPlayer* AddRemotePlayer(FLevelState& State, uint8_t Number, std::string Name, FVector2 Position)
{
    FLevelPlayer* Player = SpawnRemotePlayer(State, Number, std::move(Name), Position);
    if (Player == nullptr)
    {
        return nullptr;
    }
    Player->bRemote = true;
    Player->Messages.Width = 640;
    Player->Messages.bDeferred = true;
    return Player;
}

void RemovePlayer(FLevelPlayer& Player)
{
    // Resetting the motion leaves the record in the list but inactive.
    Player.Motion.reset();
    if (Player.HasPlacedObject())
    {
        Player.PlacedObject().bRemoved = true;
    }
}

void RescaleForPlayers(FLevelState& State)
{
    // Enemy strength follows the number of active records, so it is rescaled after joins and
    // leaves.
    ScaleForPlayerCount(CountActivePlayers(State.Players), State.StrengthFactor, State.Objects);
}
