#pragma once

// What a level frame needs besides the level state, made once after set-up
// and released when the level returns.

class FRenderer;
class FResourceArchive;
struct FInputBackend;
struct FLevelFrame;
struct FLevelState;

void MakeLevelSheets(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer);
void LoadLevelArt(FLevelFrame& Frame, const FResourceArchive& Archive);
// The briefing text of the level in the current language, when there is one.
void ReadBriefing(FLevelState& State, const FResourceArchive& Archive);
// The speed toggle's full speed and normal turn time.
void RememberCraftSpeed(FLevelFrame& Frame, const FLevelState& State);
void ReleaseLevelTextures(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer);
