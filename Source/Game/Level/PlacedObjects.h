#pragma once

// Placed objects built from merged class blocks: the rendering properties a
// class gives its objects and the archive paths of their GAF files.

#include "Game/Level/Level.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// The class block is taken over into the object's Class.
std::expected<FPlacedObject, std::string> BuildPlacedObject(const std::vector<std::string>& ArchiveNames,
                                                            std::string_view Zone, std::string ClassName,
                                                            FBlock ClassBlock);

// "<zone>\data\<name>", else "common\data\<name>", lower-cased, when the
// archive lists it; an empty name gives an empty path.
std::expected<std::string, std::string> FindObjectGaf(const std::vector<std::string>& ArchiveNames,
                                                      std::string_view Zone, std::string_view GafName);

// Sub-types whose objects are drawn with 24 directional frames.
bool IsActorSubType(std::string_view SubType);
