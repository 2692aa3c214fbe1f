/*
 * Reads a level's patrol paths from its parsed block tree. ReadPatrolPaths keeps the CREATE-PATH
 * children of the root in their order, and ReadPatrolPath turns each one into a path. The first
 * bad point or count ends the whole read with an error that names the level's .3dp file.
 */
#include "Game/Level/PatrolPaths.h"

#include "Resources/Values/ValueParsers.h"

#include <fmt/format.h>

namespace
{
std::expected<FPatrolPath, std::string> ReadPatrolPath(const FBlock& Block, std::string_view LevelPath)
{
    FPatrolPath Path;
    // A missing or unparsable Id reads as 0 rather than failing the path.
    Path.Id = ParseInt(Block.Get("Id")).value_or(0);
    // Point properties are kept in the order they appear, and any other key is skipped.
    for (const FBlockProperty& Property : Block.Properties)
    {
        if (Property.Key != "Point")
        {
            continue;
        }
        const auto Point = ParsePathPoint(Property.Value);
        if (!Point)
        {
            return std::unexpected(
                fmt::format("{}.3dp: invalid point '{}' in path {}", LevelPath, Property.Value, Path.Id));
        }
        Path.Points.push_back(*Point);
    }
    const auto Count = ParseInt(Block.Get("Count"));
    // Count is required: when it is absent, negative or differs from the points read, as with
    // Count 3 and two Point lines, the path fails.
    if (!Count || *Count < 0 || static_cast<size_t>(*Count) != Path.Points.size())
    {
        return std::unexpected(fmt::format("{}.3dp: path {} Count does not match its points", LevelPath, Path.Id));
    }
    return Path;
}
} // namespace

std::optional<FPathPoint> ParsePathPoint(std::string_view Text)
{
    // Splits at the first comma, so "12,-4" gives X 12 and Y -4, and text without a comma fails.
    const size_t Comma = Text.find(',');
    if (Comma == std::string_view::npos)
    {
        return std::nullopt;
    }
    const auto X = ParseInt(Text.substr(0, Comma));
    const auto Y = ParseInt(Text.substr(Comma + 1));
    if (!X || !Y)
    {
        return std::nullopt;
    }
    return FPathPoint{*X, *Y};
}

std::expected<std::vector<FPatrolPath>, std::string> ReadPatrolPaths(const FBlock& Root, std::string_view LevelPath)
{
    std::vector<FPatrolPath> Paths;
    for (const FBlock& Child : Root.Children)
    {
        if (Child.Keyword != "CREATE-PATH")
        {
            continue;
        }
        auto Path = ReadPatrolPath(Child, LevelPath);
        if (!Path)
        {
            return std::unexpected(std::move(Path.error()));
        }
        Paths.push_back(std::move(*Path));
    }
    return Paths;
}
