#pragma once

// The parts of a level frame between the level step and the drawing: the
// scene's animation for this frame, the crafts' frames, the shield alarm and
// the craft sounds.

class FRenderer;
struct FLevelFrame;
struct FLevelState;

void PrepareScene(FLevelState& State, FLevelFrame& Frame);
void SoundShieldAlarm(FLevelState& State, FLevelFrame& Frame);
void KeepCraftSounds(FLevelState& State, FLevelFrame& Frame);
// The panel's animations and the map's charge, once per sub-step that the
// level step ran.
void StepPanelAndMap(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer);
