#pragma once

// The option pages' view of the input layer: the held keys and buttons for
// the key capture, binding names and the key pages' action rows.

#include "FrontEnd/Menus/Options/OptionsContext.h"
#include "Platform/Input/InputBackend.h"

// The back end must outlive the result.
FOptionsInput MakeOptionsInput(FInputBackend& Backend);

// What the key capture sees now: the held keys of the key table, mouse
// buttons 1 to 5 and the wheel event of the current pump.
FCaptureSnapshot ReadCaptureSnapshot(FInputBackend& Backend);
