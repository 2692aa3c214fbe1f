#pragma once

// The modal screens that close a game: the game-over picture, the ending
// pages after the last level, and the score table with the run's record.

struct FGameSession;
struct FLevelState;

// The game-over picture, for at most five seconds.
void ShowGameOverPicture(FGameSession& Game);

// A won game first shows the terminal's failure screen; then the fade sound
// and the two closing pages over their picture, each until an input.
void ShowGameEnding(FGameSession& Game, bool bGameWon);

// The score table with the run entered (and written when it ranks); nothing
// when the level's id names no tower and level.
void EnterRunScore(FGameSession& Game, const FLevelState& State);
