#pragma once

// Everything of a level frame that sits on the screen rather than in the
// level: bloom and aberration, the low-shield vignette, the messages, the
// panel and radar, the map, the briefing, the failure and pause pictures,
// the aim pointer, the panel help, the fades and the colour effects.

struct FDrawContext;

void DrawScreenLayer(FDrawContext& Context);
