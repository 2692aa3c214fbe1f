#pragma once

// Steps through the menus that several tests take, each input sent once the
// page it is meant for shows.

#include "GameProcess.h"

#include <string>

namespace EndToEnd
{
// From a running level: Escape pauses, and the pause page (the reference
// PausePicture) shows with the pointer away from its rows.
void OpenPauseMenu(FGameProcess& Process, const std::string& Window, const char* PausePicture = "PauseMenu");

// From the main menu, on screen: with the pointer on "Exit", below the
// answers of the question to come, Escape asks "Exit Now ?", and once the
// question shows a click answers "Yes, bye."; the game ends with status 0.
void ExitThroughQuestion(FGameProcess& Process, const std::string& Window);
} // namespace EndToEnd
