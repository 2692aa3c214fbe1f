/*
 * Runs the sessions check: the stirred round trip of every level, the session header format and
 * parse, and the saving plot on one cave level. After all three pass, every SeenTexts marker must
 * have appeared in at least one written text. The file also holds helpers the round trip uses: the
 * carried-key test and the block splitter.
 */
#include "Verify/Checks/SessionsCheck.h"

#include "Game/Level/Level.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/SavingPlot.h"
#include "Game/Messages/Messages.h"
#include "Game/State/PlayerState.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Resources/Values/ValueParsers.h"
#include "Verify/Checks/SavingPlotReach.h"
#include "Verify/Checks/ScenarioFixture.h"
#include "Verify/Checks/SessionRoundTrip.h"

#include <algorithm>
#include <fmt/format.h>

namespace
{
// Formats a session header, parses it, and formats the result again; the second text must equal
// the first exactly. A fraction such as 4999.5 shield has to survive the round trip.
FCheckOutcome CheckHeaderRoundTrip()
{
    FSession Session;
    Session.LevelPath = "underground\\t1u1";
    Session.Title = "Entering Tower 1";
    Session.PlayTimeMs = 5216;
    Session.Energy = 5000.0f;
    Session.Shield = 4999.5f;
    Session.Weapon = 3;
    Session.Difficulty = 1;
    Session.Killed = 4;
    constexpr std::string_view Folder = "session\\Player\\s000";
    const std::string Text = FormatSessionHeader(Session, Folder);
    const std::optional<FSession> Read = ParseSessionHeader(Text);
    if (!Read || FormatSessionHeader(*Read, Folder) != Text)
    {
        return std::unexpected(std::string("last.txt does not read back"));
    }
    return {};
}

// Records saves for a player with 1 energy and default cash, and for one with 100000 cash. The
// poor player must get no save; the rich one must get exactly one save at 5500 ms or later and end
// with 0 cash. RecordSavingPlotSaves changes the player it is given.
FCheckOutcome CheckSavingPlot(const FResourceArchive& Archive)
{
    FPlayerState Poor;
    Poor.Energy = 1.0f;
    FPlayerState Rich = Poor;
    Rich.Cash = 100000.0f;
    const std::optional<std::vector<int32_t>> PoorSaves = RecordSavingPlotSaves(Archive, Poor);
    const std::optional<std::vector<int32_t>> RichSaves = RecordSavingPlotSaves(Archive, Rich);
    if (!PoorSaves || !RichSaves)
    {
        return std::unexpected(std::string("cave\\t1c1 has no saving plot"));
    }
    if (!PoorSaves->empty() || RichSaves->size() != 1 || RichSaves->front() < 5500 || Rich.Cash != 0.0f)
    {
        return std::unexpected(std::string("the saving plot did not save once after 5.5 seconds for its cost"));
    }
    // Standing on the zone proves the timing and the price, not that a craft
    // can ever get there: something solid on the zone may keep every craft
    // off it.
    return CheckSavingPlotReach(Archive);
}
} // namespace

// A key candidate has an item prototype, both Key and Item types, and a nonzero Indestructible
// value. No placed object may share its Name, so a key added to an inventory cannot be confused
// with one already in the level.
bool IsCarriedKeyCandidate(const FLevel& Level, std::string_view ClassName, const FBlock& Class)
{
    const auto Prototype = Level.Prototypes.find(ClassName);
    if (Prototype == Level.Prototypes.end() || Prototype->second.SubType != "item")
    {
        return false;
    }
    if (Class.FindType("Key") == nullptr || Class.FindType("Item") == nullptr)
    {
        return false;
    }
    const std::optional<float> Indestructible = ParseFloat(Class.Get("Indestructible"));
    if (!Indestructible || *Indestructible == 0.0f)
    {
        return false;
    }
    const std::string_view Name = Class.Get("Name");
    return std::none_of(Level.PlacedObjects.begin(), Level.PlacedObjects.end(),
                        [&](const FPlacedObject& Placed) { return Placed.Class.Get("Name") == Name; });
}

// Cuts the text at each "\nCREATE-OBJECT [" and sorts the pieces. For example, "A\nCREATE-OBJECT
// [y\nCREATE-OBJECT [x" gives "A", "x", "y".
std::vector<std::string> SplitCreateObjectBlocks(std::string_view Text)
{
    constexpr std::string_view Cut = "\nCREATE-OBJECT [";
    std::vector<std::string> Pieces;
    size_t Start = 0;
    for (size_t At = Text.find(Cut); At != std::string_view::npos; At = Text.find(Cut, Start))
    {
        Pieces.emplace_back(Text.substr(Start, At - Start));
        Start = At + Cut.size();
    }
    Pieces.emplace_back(Text.substr(Start));
    std::sort(Pieces.begin(), Pieces.end());
    return Pieces;
}

// Loads cave\t1c1, picks the first plot with a nonzero PlotIndex, and stands the player on its
// zone object. It then updates the plots at clocks 1, 101, …, 6901, which is 70 calls, recording
// each clock that reported a save. A save due at 5500 ms shows as 5501.
std::optional<std::vector<int32_t>> RecordSavingPlotSaves(const FResourceArchive& Archive, FPlayerState& Player)
{
    std::expected<FLevel, std::string> Level = LoadLevel(Archive, "cave\\t1c1");
    if (!Level)
    {
        return std::nullopt;
    }
    std::vector<FSavingPlot> Plots = ParseSavingPlots(*Level);
    const auto Plot = std::find_if(Plots.begin(), Plots.end(), [](const FSavingPlot& P) { return P.PlotIndex; });
    if (Plot == Plots.end())
    {
        return std::nullopt;
    }
    const std::vector<FSavingPlot> Zone{*Plot};
    const FPlacedObject& ZoneObject = Level->PlacedObjects[Plot->ZoneIndex];
    FMotionState Motion;
    Motion.Position = {ZoneObject.X, ZoneObject.Y};
    Motion.WorldPosition = ScreenToWorldPrecise(Motion.Position);
    FMessageList Messages;
    FSavingState State;
    std::vector<int32_t> Saves;
    for (int32_t Clock = 1; Clock <= 6901; Clock += 100)
    {
        if (UpdateSavingPlots(State, Zone, *Level, Motion, 20.0f, Player, Messages, Clock, "Player"))
        {
            Saves.push_back(Clock);
        }
    }
    return Saves;
}

// The checks run in this order and the first failure is returned. Seen is tested last, after every
// level has been tallied.
FCheckReport CheckSessions(const FResourceArchive& Archive)
{
    FSessionTallies Tallies;
    if (FCheckOutcome Levels = RoundTripEveryLevel(Archive, Tallies); !Levels)
    {
        return std::unexpected(Levels.error());
    }
    if (FCheckOutcome Header = CheckHeaderRoundTrip(); !Header)
    {
        return std::unexpected(Header.error());
    }
    if (FCheckOutcome Plot = CheckSavingPlot(Archive); !Plot)
    {
        return std::unexpected(Plot.error());
    }
    const std::array<uint64_t, 6>& Seen = Tallies.Seen;
    if (std::find(Seen.begin(), Seen.end(), 0) != Seen.end())
    {
        return std::unexpected(std::string("a session wrote no motion, turn, tilt, pose or wreck"));
    }
    return fmt::format("{} levels ({} objects) written and loaded back as sessions, with motion in {}, speed in {}, "
                       "turn timeouts in {}, tilts in {}, poses in {} and wrecks in {}, saving plot passed",
                       Tallies.Levels, Tallies.Objects, Seen[0], Seen[1], Seen[2], Seen[3], Seen[4], Seen[5]);
}
