#pragma once

// The score screen: the twenty best runs of "qz.sco" in the game folder over
// the score picture, with a run that just entered the table marked by a
// bright bar.

#include "Profile/Scores/ScoreTable.h"
#include "Render/DrawCommand.h"

#include <filesystem>
#include <optional>
#include <vector>

class FRenderer;
class FResourceArchive;
class FMenuArt;
struct FMenuHost;

inline constexpr std::string_view ScoreFileName = "qz.sco";
inline constexpr std::string_view ScorePicturePath = "common\\data\\extra\\score.gaf";
// The menu font the table is written in.
inline constexpr uint64_t ScoreFont = 4;

// The header and every non-empty row, in the menu art's fourth font; no
// commands when the menu art has no such font.
std::vector<FDrawCommand> BuildScoreTable(const FMenuArt& Art, const FScoreTable& Table);

// The file in the game folder the process recorded.
std::filesystem::path ScoreFilePath();

// Reads the table (a missing or damaged file is an empty table), ranks the
// new record and writes the table back when it entered, then shows it until
// an input that was not held before or the window closes.
void RunScores(const FMenuHost& Host, FRenderer& Renderer, const FResourceArchive& Archive, const FMenuArt& Art,
               const std::optional<FScoreRecord>& NewRecord);
