#pragma once

// The terminal-style screen shown at the end of a won game: three green lines
// typed out, until a key is pressed or ten seconds have passed.

#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/MessageDrawing/MessageDrawing.h"

class FRenderer;

// Fonts.Panel gives the lines' font and the bitmaps of the one sheet drawn.
void ShowNetworkFailure(const FMenuHost& Host, FRenderer& Renderer, const FMessageFonts& Fonts);

// The screen's draw function for its message list.
void DrawFailureMessage(std::vector<FDrawCommand>& Commands, const FMessageFonts& Fonts, const FMessage& Message,
                        int32_t X, int32_t Y, std::string_view Visible);
