#include "Flow/Level/LevelSession.h"

#include "Flow/Level/LevelState.h"

#include <cmath>
#include <cstdio>

FSessionSnapshot SnapshotSession(FLevelState& State)
{
    const FPlayerState& Player = State.Local().State;
    FSessionSnapshot Session;
    Session.Level = State.LevelPath;
    Session.Title = State.Level.Name;
    Session.PlayTimeMs = State.World ? static_cast<uint32_t>(State.World->Time) : 0;
    Session.Energy = Player.Energy;
    Session.Shield = Player.Shield;
    Session.SelectedWeapon = Player.Weapons.Slot;
    Session.Difficulty = State.Settings.DifficultyLevel;
    Session.Hits = Player.Hits;
    Session.Misses = Player.Misses;
    Session.Kills = Player.Killed;
    Session.MoneyTotal = static_cast<int32_t>(std::trunc(Player.MoneyEarned));
    Session.Money = static_cast<int32_t>(std::trunc(Player.Cash));
    for (size_t I = 1; I < State.Players.size(); ++I)
    {
        if (State.Players[I].PlacedIndex)
        {
            Session.LeftOut.push_back(*State.Players[I].PlacedIndex);
        }
    }
    Session.StrengthDivisor = State.StrengthFactor;
    return Session;
}

bool WriteSessionOrWarn(FLevelState& State, const FSessionSnapshot& Session, bool bDefaultSlot)
{
    // Co-op crafts are not level objects of a save: hidden while it is written.
    std::vector<std::pair<size_t, bool>> Hidden;
    for (const uint64_t Index : Session.LeftOut)
    {
        if (Index < State.Level.PlacedObjects.size())
        {
            Hidden.emplace_back(Index, State.Level.PlacedObjects[Index].bRemoved);
            State.Level.PlacedObjects[Index].bRemoved = true;
        }
    }
    const bool bWritten = State.WriteSession && State.WriteSession(Session, State, bDefaultSlot);
    for (const auto& [Index, bWasRemoved] : Hidden)
    {
        State.Level.PlacedObjects[Index].bRemoved = bWasRemoved;
    }
    if (!bWritten)
    {
        std::fprintf(stderr, "Cannot write a session in %s\n", State.Settings.SessionName.c_str());
    }
    return bWritten;
}
