#pragma once

// The folder that holds the opened game archive. The game flow records it
// once at start-up; the session store and the score screen build their
// paths from it.

#include <filesystem>

extern std::filesystem::path GameFolder;
