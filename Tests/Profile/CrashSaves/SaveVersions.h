#pragma once

// Numbered versions of everything the game saves, written as the game writes
// them and recognisable in every file they touch, so that whatever a crash
// or a full disk leaves can be told apart: one version whole, the parts of
// two versions side by side, or a file cut short.
//
// Where each writer saves below a folder F:
// - settings: F \ "qzconf.txt";
// - scores: F \ "qz.sco";
// - default session and numbered slots: the player folder
//   F \ "session" \ "Pilot";
// - co-op copy: the co-op client's folder of the host's session, in the
//   per-user data folder that F stands for (the default slot of
//   F \ "OpenTalox" \ "Coop").
//
// A version k (1 or more) shows as
// - settings: the music volume (k modulo 65535, near the start of the text)
//   and the second code of the joystick's menu binding (k, the last line);
// - scores: the killed count of the first and of the last record;
// - sessions: the header's play time, the energy of the first and of the
//   last object of the level text and, for numbered slots, the first two
//   pixels of the thumbnail.
// Every other byte follows from k, so a whole file is exactly the one that
// version k gives.

#include "Profile/Scores/ScoreTable.h"
#include "Profile/Sessions/Store/Session.h"
#include "Profile/Settings/Settings.h"
#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FCoopLink;

namespace CrashSaves
{
enum class ESaveWriter : uint8_t
{
    Settings,
    Scores,
    DefaultSession,
    NumberedSlots,
    CoopCopy,
};

inline constexpr ESaveWriter AllSaveWriters[] = {ESaveWriter::Settings, ESaveWriter::Scores,
                                                 ESaveWriter::DefaultSession, ESaveWriter::NumberedSlots,
                                                 ESaveWriter::CoopCopy};

// "settings", "scores", "default-session", "numbered-slots", "coop-copy".
std::string_view SaveWriterName(ESaveWriter Writer);
std::optional<ESaveWriter> SaveWriterOfName(std::string_view Name);

// The player folder of the session writers below F.
std::filesystem::path PlayerFolderIn(const std::filesystem::path& Folder);
// The folder that holds the co-op client's copy of the host's session, with
// the per-user data folder at F (absolute).
std::filesystem::path CoopFolderIn(const std::filesystem::path& Folder);

FSettings SettingsOfVersion(const std::filesystem::path& Folder, uint32_t Version);
// The version the settings' volume and binding each give; nothing where a
// value is still the default.
std::optional<uint32_t> VolumeVersion(const FSettings& Settings);
std::optional<uint32_t> BindingVersion(const FSettings& Settings);
// Whether Version may stand behind the volume part of VolumeVersion.
bool VolumeMatches(uint32_t VolumeValue, uint32_t Version);

FScoreTable ScoresOfVersion(uint32_t Version);

FSession SessionOfVersion(uint32_t Version);
std::string LevelTextOfVersion(uint32_t Version);
// The version in the first and in the last object of a level text the block
// text parser reads; nothing when it does not parse or they differ.
std::optional<uint32_t> LevelTextVersion(std::string_view Text);
std::vector<uint16_t> CaptureOfVersion(uint32_t Version);
uint32_t CaptureVersion(std::span<const uint16_t> Pixels);

// Saves versions of one writer into one folder through the game's own
// writer, as the game calls it.
class FVersionWriter
{
public:
    FVersionWriter(ESaveWriter Writer, std::filesystem::path Folder);
    ~FVersionWriter();
    FVersionWriter(const FVersionWriter&) = delete;
    FVersionWriter& operator=(const FVersionWriter&) = delete;

    // False when the writer reported failure, or when the co-op link (made
    // with the writer, as the game has it before any level starts) could not
    // be made. The co-op copy is saved the game's way where no failure point
    // is given.
    bool Save(uint32_t Version, const FWriteFaults& Faults = {});

    // What the writer printed on the standard error stream in the last save,
    // which kept it from the stream: the player's word of a failure.
    const std::string& PrintedInLastSave() const { return Printed; }

private:
    bool SaveOnce(uint32_t Version, const FWriteFaults& Faults);
    bool SaveSettings(uint32_t Version, const FWriteFaults& Faults) const;
    bool SaveCoopCopy(uint32_t Version, const FWriteFaults& Faults);

    ESaveWriter Writer;
    std::filesystem::path Folder;
    std::unique_ptr<FCoopLink> Link;
    std::string Printed;
};
} // namespace CrashSaves
