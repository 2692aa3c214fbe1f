/*
 * Reads the parts of an edited Tiled map that the rebuild needs: property lists as name and value
 * texts, a lookup by name, and a layer lookup by name. It also formats positions the same way for
 * both directions.
 */
#include "Tools/Levels/TiledMapRead.h"

#include "Tools/JsonNumbers.h"

#include <fmt/format.h>

std::vector<FMapPair> ReadTiledProperties(const FJsonValue& Owner)
{
    std::vector<FMapPair> Pairs;
    for (const FJsonValue& Item : FindJsonMember(Owner, "properties").Items)
    {
        // The name is read with JsonText and the value with JsonNumberToText, so each pair is two
        // strings.
        Pairs.push_back({JsonText(FindJsonMember(Item, "name")), JsonNumberToText(FindJsonMember(Item, "value"))});
    }
    return Pairs;
}

std::string FindPairValue(const std::vector<FMapPair>& Pairs, std::string_view Name)
{
    for (const FMapPair& Pair : Pairs)
    {
        if (Pair.Name == Name)
        {
            return Pair.Value;
        }
    }
    return std::string();
}

const FJsonValue* FindTiledLayer(const FJsonValue& Map, std::string_view Name)
{
    for (const FJsonValue& Layer : FindJsonMember(Map, "layers").Items)
    {
        const FJsonValue& LayerName = FindJsonMember(Layer, "name");
        // A layer whose name is missing or is not a string never matches.
        if (LayerName.Kind == EJsonKind::String && LayerName.String == Name)
        {
            return &Layer;
        }
    }
    return nullptr;
}

std::string FormatLevelPosition(double X, double Y)
{
    // Both values are written with three decimals. For example, (12, -3.5) gives "12.000, -3.500".
    return fmt::format("{:.3f}, {:.3f}", X, Y);
}
