#pragma once

// The timing of the level's entry and exit fades: one step each 25 ms, or
// 50 ms with gamma effects.

class FRenderer;
struct FLevelFrame;
struct FLevelState;

void AdvanceEntryFade(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer);
// Starts or advances the exit fade once a level is pending and the craft is
// there to leave; true when the fade is over.
bool AdvanceExitFade(FLevelState& State, FLevelFrame& Frame);
