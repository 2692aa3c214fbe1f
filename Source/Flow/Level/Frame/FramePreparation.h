#pragma once

// The parts of a level frame between the level step and the drawing: the
// scene's animation for this frame, the crafts' frames, the shield alarm and
// the craft sounds.

#include "FrontEnd/Hud/LevelMap.h"

#include <cstdint>

class FRenderer;
struct FLevelFrame;
struct FLevelState;

void PrepareScene(FLevelState& State, FLevelFrame& Frame);
void SoundShieldAlarm(FLevelState& State, FLevelFrame& Frame);
void KeepCraftSounds(FLevelState& State, FLevelFrame& Frame);
// The map as the frame's keys and the level step toggle and charge it.
FLevelMapContext LevelMapContext(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer);
// The panel's animations and the map's charge for one sub-step of Ms.
void StepPanelAndMap(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer, uint32_t Ms);
// Gives the level step the frame's panel and map, for every sub-step and for
// a replay's presses. Both must outlive the level state's use of them.
void LinkHud(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer);
