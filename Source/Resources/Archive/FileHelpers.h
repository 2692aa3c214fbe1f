#pragma once

// Saving a file so that its previous version survives as a backup, and
// making console output reach the terminal the program was started from.

#include <cstdint>
#include <filesystem>
#include <span>

// Leaves the previous file beside the new one with ".bak" appended to the
// whole path (one generation only). The new content is written to a
// temporary file first and moved into place, so a failed or interrupted
// write never loses the last good copy. False when not every byte was
// written, and always for a path naming a directory.
bool WriteFileKeepingBackup(const std::filesystem::path& Path, std::span<const uint8_t> Bytes);

// Standard output and error already reach the starting terminal here, and a
// redirected output stays redirected, so there is nothing to attach.
void AttachParentConsole();
