/*
 * Turns a running level into a session save and writes it. SnapshotSession builds the header from
 * the front player's figures and hides the co-op crafts' placed objects while WriteSessionLevel
 * runs. When co-op strengthened the enemies, it writes them scaled back to one player's strength,
 * and afterwards it restores the hidden flags. WriteSessionOrWarn hands the result to the session
 * store.
 */
#include "Flow/Level/LevelSession.h"

#include "Flow/Level/LevelState.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionStore.h"

#include <cmath>
#include <cstdio>

namespace
{
FSession MakeSessionHeader(const FLevelState& State)
{
    // Reads Players.front(), so the level needs at least one player record.
    const FPlayerState& Player = State.Players.front().State;
    FSession Session;
    Session.LevelPath = State.LevelPath;
    Session.Title = State.Level.Name;
    // Play time is 0 when the level has no world.
    Session.PlayTimeMs = State.World ? static_cast<uint32_t>(State.World->Time) : 0;
    Session.Energy = Player.Energy;
    Session.Shield = Player.Shield;
    Session.Weapon = Player.Weapons.Slot;
    Session.Difficulty = State.Settings.DifficultyLevel;
    Session.Hits = Player.Hits;
    Session.Misses = Player.Misses;
    Session.Killed = Player.Killed;
    // Money and cash are truncated toward zero: 12.9 gives 12 and -3.7 gives -3.
    Session.Money = static_cast<int32_t>(std::trunc(Player.MoneyEarned));
    Session.Cash = static_cast<int32_t>(std::trunc(Player.Cash));
    return Session;
}

FSessionPlayer DescribeLocalPlayer(const FLevelPlayer& Local)
{
    FSessionPlayer Player;
    Player.State = &Local.State;
    if (Local.Motion)
    {
        // -1 marks a craft with no placed object. Position, direction and motion are filled only
        // while the craft exists.
        Player.PlacedIndex = Local.PlacedIndex ? static_cast<int64_t>(*Local.PlacedIndex) : -1;
        Player.X = Local.Motion->Position.X;
        Player.Y = Local.Motion->Position.Y;
        Player.Direction = static_cast<int32_t>(Local.Motion->Direction);
        Player.Motion = &*Local.Motion;
    }
    Player.TurnTimeout = Local.MotionProperties ? Local.MotionProperties->TurnTimeout : 0;
    return Player;
}

// The enemies that co-op strengthens, brought back to one player's strength.
std::vector<FObject> OnePlayerStrength(std::span<const FObject> Objects, float Factor)
{
    std::vector<FObject> Copy(Objects.begin(), Objects.end());
    for (FObject& Object : Copy)
    {
        if (Object.IsEnemy())
        {
            // Divides by the factor: with Factor 2, energy 100 becomes 50.
            Object.Energy *= 1.0f / Factor;
            Object.Shield *= 1.0f / Factor;
            Object.ShieldMax *= 1.0f / Factor;
        }
    }
    return Copy;
}
} // namespace

FSessionSave SnapshotSession(FLevelState& State)
{
    FSessionSave Save{MakeSessionHeader(State), {}};
    // Co-op crafts are not level objects of a save: hidden while it is written.
    std::vector<std::pair<size_t, bool>> Hidden;
    // Starts at 1 so that the local craft's object stays in the save.
    for (size_t I = 1; I < State.Players.size(); ++I)
    {
        const FLevelPlayer& Player = State.Players[I];
        if (Player.HasPlacedObject())
        {
            Hidden.emplace_back(*Player.PlacedIndex, Player.PlacedObject().bRemoved);
            Player.PlacedObject().bRemoved = true;
        }
    }
    const FSessionPlayer Player = DescribeLocalPlayer(State.Local());
    if (State.StrengthFactor != 1.0f)
    {
        const std::vector<FObject> Objects = OnePlayerStrength(State.Objects, State.StrengthFactor);
        Save.LevelText = WriteSessionLevel(State.Level, Objects, State.Lifts, Player, State.Settings.DifficultyLevel);
    }
    else
    {
        Save.LevelText =
            WriteSessionLevel(State.Level, State.Objects, State.Lifts, Player, State.Settings.DifficultyLevel);
    }
    // Restored in reverse order, so if two crafts shared an index, the first flag recorded, which
    // is the original one, is written last.
    for (auto It = Hidden.rbegin(); It != Hidden.rend(); ++It)
    {
        State.Level.PlacedObjects[It->first].bRemoved = It->second;
    }
    return Save;
}

bool WriteSessionOrWarn(const FLevelState& State, const FSessionSave& Save, bool bDefaultSlot,
                        std::span<const uint16_t> Thumbnail)
{
    const std::filesystem::path& Folder = State.Settings.PlayerFolder;
    // An empty player folder counts as a failure and gets the same warning.
    if (!Folder.empty() && SaveSession(Folder, bDefaultSlot, Save.Session, Save.LevelText, Thumbnail))
    {
        return true;
    }
    std::fprintf(stderr, "Cannot write a session in %s\n", Folder.string().c_str());
    return false;
}
