#pragma once

// A program built for the windowed subsystem has no console of its own: text
// for the user (the usage text, a usage error) goes to the console of the
// shell that started it. Elsewhere the standard streams already reach it.
void AttachParentConsole();
