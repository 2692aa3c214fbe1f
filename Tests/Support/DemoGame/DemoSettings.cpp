/*
 * Adds three text entries: the commented settings file, the difficulty table and the start prompt.
 * The settings text groups key = value lines under control, audio, video and user headings. The
 * difficulty table is a flat list of difficulty-level lines, each followed by the keys that level
 * sets. A final difficulty-level=1 chooses the level in force.
 */
#include "Support/DemoGame/DemoSettings.h"

#include "Support/DemoGame/DemoGameEntries.h"

namespace DemoGame
{
namespace
{
// Start-up refuses an archive whose settings text does not begin with '#'.
constexpr std::string_view SettingsText = "#\n"
                                          "# Talox configuration options.\n"
                                          "#\n"
                                          "\n"
                                          "# * Control\n"
                                          "#\n"
                                          "absolute-command\t= 0\n"
                                          "use-keyboard = 1\n"
                                          "\n"
                                          "# * Audio\n"
                                          "#\n"
                                          "music\t= 1\n"
                                          "sound-fx\t= 1\n"
                                          "voices\t= 1\n"
                                          "music-volume\t= 65535\n"
                                          "sound-fx-volume\t= 32767\n"
                                          "voices-volume\t= 65535\n"
                                          "\n"
                                          "# * Video, Graphic display\n"
                                          "#\n"
                                          "shadow\t= 1\n"
                                          "reactor-fx\t= 1\n"
                                          "hud-green-info\t= 1\n"
                                          "translucent-panel\t= 1\n"
                                          "tv-borders\t= 1\n"
                                          "low-details\t= 0\n"
                                          "gamma-fx\t= 1\n"
                                          "gamma\t = 0, 0, 0\n"
                                          "\n"
                                          "# * User\n"
                                          "#\n"
                                          "session-name\t= Pilot\n"
                                          "language\t= english\n"
                                          "voice-type\t= english\n";

// Read by its own key=value reader and, being a ".3dc" directly inside
// "common", also parsed as block text by the level loader: its lines are
// then root properties that declare no class. The player's maxima are in
// the scale of the demo's damage (a shell takes 4): twice as much on Easy.
constexpr std::string_view DifficultyText = "1.3\n"
                                            "difficulty-level=0\n"
                                            "player-shield-max=200\n"
                                            "player-nrj-max=200\n"
                                            "nmy-scan-delay-ratio=1\n"
                                            "nmy-scan-range-ratio=0.5\n"
                                            "nmy-shield-up-step-ratio=0.5\n"
                                            "player-shield-up-step-ratio=2\n"
                                            "mine-random-count-ratio=0\n"
                                            "nmy-fire-delay-ratio=2\n"
                                            "shield-up-item-value-ratio=0.5\n"
                                            "nrj-up-item-value-ratio=0.5\n"
                                            "difficulty-level=1\n"
                                            "player-shield-max=100\n"
                                            "player-nrj-max=100\n"
                                            "difficulty-level=2\n"
                                            "player-shield-max=100\n"
                                            "player-nrj-max=100\n"
                                            "nmy-scan-delay-ratio=0.5\n"
                                            "nmy-scan-range-ratio=2\n"
                                            "nmy-shield-up-step-ratio=3\n"
                                            "mine-random-count-ratio=2\n"
                                            "nmy-fire-delay-ratio=0.5\n"
                                            "difficulty-level=3\n"
                                            "player-shield-max=100\n"
                                            "player-nrj-max=100\n"
                                            "nmy-scan-delay-ratio=0.5\n"
                                            "nmy-scan-range-ratio=4\n"
                                            "nmy-shield-up-step-ratio=6\n"
                                            "mine-random-count-ratio=4\n"
                                            "nmy-fire-delay-ratio=0.25\n"
                                            "# the level in force\n"
                                            "difficulty-level=1\n";
} // namespace

void AddSettings(FEntrySet& Entries)
{
    // The key lines mix a tab, a space or both before '=', exactly as written in the text.
    Entries.AddText(SettingsEntry, SettingsText);
    // Level 0 gives the player 200 on both maxima and softer enemy ratios. Levels 2 and 3 raise
    // the scan range ratio to 2 and then 4, and cut the fire delay ratio to 0.5 and then 0.25.
    // Level 1 sets only the two maxima.
    Entries.AddText(DifficultyEntry, DifficultyText);
    // The prompt ends with a CR LF pair.
    Entries.AddText(StartTextEntry, "Press a key to start\r\n");
}
} // namespace DemoGame
