#pragma once

// The saved-sessions page: the player's saved games with level title, play
// time, energy, shield and difficulty, the thumbnail of the row under the
// pointer, and the chosen one. The co-op lobby uses it too.

#include "Profile/Sessions/Store/Session.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FRenderer;
class FMenuArt;
struct FMenu;
struct FMenuHost;
struct FMenuSheets;
struct FMenuState;
struct FRandom;
struct FSpriteSheet;

inline constexpr size_t SessionMenuRows = 7;
inline constexpr float SessionThumbnailX = 8;
inline constexpr float SessionThumbnailY = 150;

// "Easy", "Normal", "Hard", "Insane"; anything above 3 is the last.
std::string_view SessionDifficultyName(uint64_t Difficulty);

// The row text: title, three blanks, the play time in brackets, one blank.
std::string SessionRowText(const FSession& Session);

// The help text of the main menu's Restart Level row.
std::string DescribeSession(const FSession& Session);

// The first seven sessions in the order given, a spacer when there are
// fewer, then "Back".
FMenu MakeSessionMenu(std::span<const FSession> Sessions);

// What the page draws over itself: per session row the index of its
// thumbnail in Sheet, or none.
struct FSessionThumbnails
{
    std::vector<std::optional<size_t>> RowThumbnail;
    const FSpriteSheet* Sheet = nullptr;
};

// The thumbnail of the row under the pointer at (8, 150), when it has one.
void DrawHoveredSessionThumbnail(FRenderer& Renderer, const FSessionThumbnails& Thumbnails, const FMenuState& State);

// The index of the chosen session, or none for Back or a close.
std::optional<size_t> RunSessionMenu(const FMenuHost& Host, FRenderer& Renderer, const FMenuArt& Art,
                                     const FMenuSheets& Sheets, FRandom& Random, std::span<const FSession> Sessions);
