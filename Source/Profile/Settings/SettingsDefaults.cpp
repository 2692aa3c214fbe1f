/*
 * Holds the settings key of each action row, the player-name rule and the defaults an FSettings
 * starts with: the system user name, the default binding table and the default difficulty rows.
 */
#include "Profile/Settings/Settings.h"

#include "Platform/UserEnvironment.h"

#include <algorithm>

namespace
{
// The settings key of each action row.
constexpr std::string_view ActionKeys[] = {
    "",
    "action-fire",
    "action-forward",
    "action-backward",
    "action-left",
    "action-right",
    "action-strafe-left",
    "action-strafe-right",
    "action-next-weapon",
    "action-toggle-hilo-speed",
    "action-map",
    "action-inventory",
    "action-help",
    "action-pause",
    "action-cycle-panels",
    "action-menu",
    "action-weapon-1",
    "action-weapon-2",
    "action-weapon-3",
    "action-weapon-4",
    "action-weapon-5",
    "action-weapon-6",
    "action-weapon-7",
    "action-weapon-8",
    "action-weapon-9",
    "action-pannel-help",
};
// The table must hold exactly one key per action row, row 0 included, or the build fails.
static_assert(std::size(ActionKeys) == ActionCount);

constexpr size_t PlayerNameLimit = 14;
} // namespace

std::string_view ActionKey(size_t Row)
{
    // A row past the table gives an empty key, the same as row 0.
    return Row < ActionCount ? ActionKeys[Row] : std::string_view();
}

// Control characters are refused too: a line feed in a name would end its
// line in the settings text and in a session header.
bool IsValidPlayerName(std::string_view Name)
{
    const auto IsControl = [](char C) { return static_cast<unsigned char>(C) < 0x20; };
    return !Name.empty() && Name.find_first_of("\\/:*?\"<>|.") == std::string_view::npos &&
           std::none_of(Name.begin(), Name.end(), IsControl);
}

std::string DefaultPlayerName()
{
    std::string Name = SystemUserName();
    // The cut counts bytes, so a 20-byte user name keeps its first 14. An empty or refused name
    // falls back to "Player".
    Name.resize(std::min(Name.size(), PlayerNameLimit));
    return IsValidPlayerName(Name) ? Name : std::string("Player");
}

FSettings::FSettings()
    : SessionName(DefaultPlayerName()), Bindings(DefaultBindingTable()), Difficulties(DefaultDifficulty().Rows)
{
}

const FDifficultyRow& FSettings::CurrentDifficulty() const
{
    // A level above 3 picks the last row, Insane, so a bad level never indexes past the table.
    return Difficulties[std::min<uint64_t>(DifficultyLevel, Difficulties.size() - 1)];
}

void FSettings::SetPlayerName(std::string Name)
{
    // Only the last path component changes, so a folder Profiles/Ann becomes Profiles/Bob. The
    // name is not checked here.
    PlayerFolder = PlayerFolder.parent_path() / Name;
    SessionName = std::move(Name);
}
