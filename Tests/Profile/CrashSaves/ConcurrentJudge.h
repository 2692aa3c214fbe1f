#pragma once

// What a player finds after saves of one slot from several games at once:
// the folder loaded with the game's own loaders and compared with what each
// save reported. The saves come in groups: those of one group ran at once,
// and a group started only after the one before had ended, so the slot must
// hold a version of the newest group that has one to give.

#include "Profile/CrashSaves/SaveVersions.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace CrashSaves
{
// How a save among others ended.
enum class ESaverEnd : uint8_t
{
    Saved,
    Failed,
    // Killed before it reported the end of its save.
    Killed,
    // Did not start, ended without a report or overran the patience.
    Broken,
};

struct FGroupedSave
{
    uint32_t Version = 0;
    size_t Group = 0;
    ESaverEnd End = ESaverEnd::Saved;
};

enum class EFindingKind : uint8_t
{
    // A save that does not load whole: parts of two versions, a file cut
    // short, a header without its level text or a slot without its
    // thumbnail.
    Broken,
    // Nothing where a save was made, a version no save of the newest group
    // can have left, or a numbered save missing from the session page.
    Lost,
    // A file of the player's own that a save did not carry.
    CarriedLost,
};

struct FFinding
{
    EFindingKind Kind = EFindingKind::Lost;
    std::string Detail;
};

// Whether the writer saves into a slot that holds the player's own files.
bool HasCarriedFiles(ESaveWriter Writer);
// The folder of the writer's one slot below Folder (the default slot).
std::filesystem::path SlotFolderOf(ESaveWriter Writer, const std::filesystem::path& Folder);

class FConcurrentJudge
{
public:
    FConcurrentJudge(ESaveWriter InWriter, std::filesystem::path InFolder);

    // From now on every check expects the player's own files in the slot.
    void ExpectCarriedFiles() { bCarried = true; }

    // Judges the folder after the newest group; Saves holds every save so
    // far, that group's last.
    std::vector<FFinding> JudgeGroup(const std::vector<FGroupedSave>& Saves);

private:
    void JudgeSlot(const std::vector<FGroupedSave>& Saves, std::vector<FFinding>& Findings);
    void JudgeListedSlots(const std::vector<FGroupedSave>& Saves, std::vector<FFinding>& Findings) const;

    ESaveWriter Writer;
    std::filesystem::path Folder;
    bool bCarried = false;
    // The version the slot held whole at the last check; 0 for none.
    uint32_t LastLoaded = 0;
};
} // namespace CrashSaves
