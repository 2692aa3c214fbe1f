#pragma once

// What a level frame needs besides the level state, made once after set-up
// and released when the level returns.

#include "Services/Bindings.h"

class FRenderer;
class FResourceArchive;
struct FInputBackend;
struct FLevelFrame;
struct FLevelState;

void MakeLevelSheets(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer);
void LoadLevelArt(FLevelFrame& Frame, const FResourceArchive& Archive);
// The briefing text of the level in the current language, when there is one,
// naming the inputs the player bound instead of the classic keys.
void ReadBriefing(FLevelState& State, const FResourceArchive& Archive, const FBindingTable& Bindings);
// The speed toggle's full speed and normal turn time.
void RememberCraftSpeed(FLevelFrame& Frame, const FLevelState& State);
void ReleaseLevelTextures(FLevelFrame& Frame, FLevelState& State, FRenderer& Renderer);
