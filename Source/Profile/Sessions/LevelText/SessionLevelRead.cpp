#include "Profile/Sessions/LevelText/SessionLevel.h"

#include "Game/Level/Level.h"
#include "Profile/Sessions/LevelText/SessionTileOrder.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Resources/BlockText/BlockText.h"

namespace
{
// The object of that name before the holder that is still in the level,
// the one furthest down and right on the map first. An empty name, from a
// lone "HAVE", names nothing: it would otherwise match every object without
// a "Name" and take the last of them out of the level for good.
std::optional<size_t> FindCarriedItem(const FLevel& Level, size_t Holder, std::string_view Name)
{
    if (Name.empty())
    {
        return std::nullopt;
    }
    std::optional<size_t> Found;
    for (size_t Index = 0; Index < Holder; ++Index)
    {
        const FPlacedObject& Placed = Level.PlacedObjects[Index];
        if (Placed.bRemoved || Placed.Class.Get("Name") != Name)
        {
            continue;
        }
        if (!Found || SessionTileKey(Placed.X, Placed.Y, Index) >
                          SessionTileKey(Level.PlacedObjects[*Found].X, Level.PlacedObjects[*Found].Y, *Found))
        {
            Found = Index;
        }
    }
    return Found;
}

// The item timer written after the name goes back into its TYPE Item block.
void RestoreItemTimeout(FPlacedObject& Item, std::string_view Rest)
{
    const size_t Start = Rest.find_first_not_of(" \t");
    if (Start == std::string_view::npos)
    {
        return;
    }
    if (FBlock* ItemBlock = FindChildBlock(Item.Class, "type", "item"))
    {
        ItemBlock->Properties.push_back({"Timeout", std::string(Rest.substr(Start))});
    }
}
} // namespace

std::optional<std::vector<uint8_t>> ReadSessionLevel(const FSession& Session)
{
    return ReadSessionFile(SessionFilePath(Session, "3do"));
}

std::vector<std::vector<uint64_t>> AttachCarriedItems(FLevel& Level)
{
    std::vector<std::vector<uint64_t>> Carried(Level.PlacedObjects.size());
    for (size_t Holder = 0; Holder < Level.PlacedObjects.size(); ++Holder)
    {
        for (const std::string& Have : Level.PlacedObjects[Holder].HaveItems)
        {
            const size_t NameEnd = std::min(Have.find_first_of(" \t"), Have.size());
            const std::string_view Name = std::string_view(Have).substr(0, NameEnd);
            const auto Found = FindCarriedItem(Level, Holder, Name);
            if (!Found)
            {
                continue;
            }
            FPlacedObject& Item = Level.PlacedObjects[*Found];
            Item.bRemoved = true;
            Carried[Holder].push_back(*Found);
            RestoreItemTimeout(Item, std::string_view(Have).substr(NameEnd));
        }
    }
    return Carried;
}
