#pragma once

// What the world drawing changes on the frame's draw list before drawing:
// the fading of objects and of the invisible craft, the hit and shield
// flashes, the engine glows, the split image, the time-warp ring, the silhouette colours and
// the marks of taken items.

struct FDrawContext;

void UpdateFades(FDrawContext& Context);
void FlashCrafts(FDrawContext& Context);
void AddCraftOverlays(FDrawContext& Context);
// Two copies of the local craft beside it while its split distance is set.
void AddSplitImage(FDrawContext& Context);
void AddTimeWarpRing(FDrawContext& Context);
void MarkSilhouettesAndTakenItems(FDrawContext& Context);
