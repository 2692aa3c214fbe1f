/*
 * Storage for the shared game-folder path, empty until it is set.
 */
#include "Services/GameFolder.h"

std::filesystem::path GameFolder;
