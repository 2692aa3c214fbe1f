#pragma once

// Reading an edited Tiled map: its properties and its layers. The markers
// that the level export adds so that a level survives the trip (names of
// non-object blocks, positions that come from the class) are named here,
// where both directions see them.

#include "Tools/JsonValue.h"

#include <string>
#include <string_view>
#include <vector>

// Object properties that carry what a map object cannot show by itself.
inline constexpr std::string_view BlockKeywordProperty = "Block-keyword";
inline constexpr std::string_view BlockNameProperty = "Block-name";
// The position that the record's class supplies; the record has none.
inline constexpr std::string_view ClassPositionProperty = "Position-from-class";

struct FMapPair
{
    std::string Name;
    std::string Value;
};

// The "properties" of a map or object as (name, value) texts in file order,
// duplicates kept.
std::vector<FMapPair> ReadTiledProperties(const FJsonValue& Owner);

// The first pair of that name (byte for byte); empty when none.
std::string FindPairValue(const std::vector<FMapPair>& Pairs, std::string_view Name);

// The first item of the map's "layers" named exactly Name; null when none.
const FJsonValue* FindTiledLayer(const FJsonValue& Map, std::string_view Name);

// The position text of a level record, as the rebuild writes it.
std::string FormatLevelPosition(double X, double Y);
