#pragma once

// The busiest campaign level of the synthetic game folder, and copies of its
// own objects to crowd it with, for the level benchmarks.

#include "Flow/Level/LevelState.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <string>
#include <vector>

namespace BenchLevel
{
inline std::string BusiestLevel(const FResourceArchive& Archive)
{
    std::string Busiest;
    size_t Most = 0;
    for (const DemoGame::FCampaignLevel& Entry : DemoGame::CampaignLevels)
    {
        const std::string Path = std::string(Entry.Zone) + "\\" + std::string(Entry.File);
        const auto Level = LoadLevel(Archive, Path);
        if (Level && Level->PlacedObjects.size() > Most)
        {
            Most = Level->PlacedObjects.size();
            Busiest = Path;
        }
    }
    return Busiest;
}

// Copies of the level's own objects born as if a generator had made them, so
// they get their sprites, legs and animators; the N-th attempt goes to
// Where(N). Stops at Target objects or after four attempts for each.
template <typename FWhere>
void GrowTo(FLevelState& State, size_t Target, const FWhere& Where)
{
    std::vector<size_t> Models;
    for (const FObject& Object : State.Objects)
    {
        Models.push_back(Object.PlacedIndex);
    }
    for (size_t N = 0; State.Objects.size() < Target && !Models.empty() && N < Target * 4; ++N)
    {
        const FPlacedObject Model = State.Level.PlacedObjects[Models[N % Models.size()]];
        const FVector2 At = Where(N);
        const std::optional<size_t> Index = SpawnPlacedObject(State.Level, Model.ClassName, At.X, At.Y);
        if (!Index)
        {
            continue;
        }
        if (std::optional<FObject> Object = BuildObject(State.Level, *Index))
        {
            State.Objects.push_back(std::move(*Object));
        }
        State.World->NewPlacedObjects.push_back(*Index);
    }
}
} // namespace BenchLevel
