/*
 * Draws network-moved objects at smoothed positions. Each sprite of an object that has a smoothing
 * entry is shifted by the gap between its smoothed and stored positions, and a single position can
 * also be asked for by object id.
 */
#include "Flow/Level/Coop/CoopSmoothedSprites.h"

#include "Flow/Level/LevelState.h"

void ShowSmoothedSprites(FLevelState& State, uint32_t NowMs)
{
    const FSmoothingTable& Table = State.Coop.Smoothing;
    if (Table.empty())
    {
        return;
    }
    const std::vector<FPlacedObject>& Placed = State.Level.PlacedObjects;
    for (FSceneSprite& Sprite : State.Scene.Sprites)
    {
        // Sprites with no entry, or whose index lies past the placed-object list, keep their
        // position.
        const auto Found = Table.find(Sprite.PlacedIndex);
        if (Found == Table.end() || Sprite.PlacedIndex >= Placed.size())
        {
            continue;
        }
        const FVector2 At = GetSmoothedPosition(Found->second, NowMs);
        // Shifting by the difference keeps each sprite's own offset: smoothed X 110 over placed X
        // 100 moves a sprite at 95 to 105.
        Sprite.X += At.X - Placed[Sprite.PlacedIndex].X;
        Sprite.Y += At.Y - Placed[Sprite.PlacedIndex].Y;
    }
}

FVector2 SmoothedPositionOf(const FLevelState& State, uint64_t ObjectId, FVector2 Position, uint32_t NowMs)
{
    const auto Found = State.Coop.Smoothing.find(ObjectId);
    return Found == State.Coop.Smoothing.end() ? Position : GetSmoothedPosition(Found->second, NowMs);
}
