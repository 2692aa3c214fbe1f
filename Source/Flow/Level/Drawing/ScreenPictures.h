#pragma once

// The pictures and colour changes of the level's screen layer.

struct FDrawContext;

void DrawFailurePicture(FDrawContext& Context);
void DrawAimPointer(FDrawContext& Context);
void DrawPausePicture(FDrawContext& Context);
// The entry and exit fades, and the entry fade's advance.
void DrawFades(FDrawContext& Context);
// The darken malus, the victory flashes and the explosion tint.
void ApplyColourEffects(FDrawContext& Context);
