/*
 * Defines the game folder global, which start-up sets to the archive's folder.
 */
#include "Flow/Services/GameFolder.h"

std::filesystem::path GameFolder;
