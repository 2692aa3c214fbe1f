/*
 * Carries a level's starting save across the co-op link. The host packs the save's header text and
 * its level bytes into the level data it sends. A client checks that data against the level it is
 * about to run, writes it into its co-op folder and reads the header back, so that both sides
 * start from the same save.
 */
#include "Flow/Campaign/CoopLevelStart.h"

#include "Coop/Session/CoopLink.h"
#include "Profile/Sessions/LevelText/SessionLevel.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionStore.h"

void StartCoopLevelAsHost(FCoopLink& Link, const std::string& LevelPath, const FSession* SessionToPlay)
{
    std::optional<FCoopLevelData> Data;
    // Without a save, or when its level bytes cannot be read, the host sends the level path with
    // no data.
    if (SessionToPlay)
    {
        if (const std::optional<std::vector<uint8_t>> Level = ReadSessionLevel(*SessionToPlay))
        {
            Data = FCoopLevelData{FormatSessionHeader(*SessionToPlay, ""), std::string(Level->begin(), Level->end())};
        }
    }
    Link.StartLevel(LevelPath, std::move(Data));
}

std::optional<FSession> TakeHostSession(const FCoopLink& Link, const std::string& LevelPath,
                                        const std::filesystem::path& CoopFolder)
{
    if (!Link.LevelData)
    {
        return std::nullopt;
    }
    const std::optional<FSession> Session = ParseSessionHeader(Link.LevelData->HeaderText);
    if (!Session || Session->LevelPath != LevelPath)
    {
        return std::nullopt;
    }
    if (!SaveSession(CoopFolder, true, *Session, Link.LevelData->LevelText, {}))
    {
        return std::nullopt;
    }
    // What comes back is the header read from the default slot after writing, not the parsed one;
    // a failed write or read gives nothing.
    return LoadSessionHeader(DefaultSessionFolder(CoopFolder));
}
