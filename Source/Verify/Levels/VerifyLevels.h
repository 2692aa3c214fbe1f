#pragma once

// --verify-levels: every level of the archive loaded with everything that
// drawing and playing it needs: sprite files and their animation ranges,
// animated map decorations, terrain collision and patrol behaviours.

class FResourceArchive;

// One summary line per level that loaded, "FAIL" lines for the others and a
// closing count; 0 when at least one level loaded and none failed, else 1.
int VerifyLevelsCommand(const FResourceArchive& Archive);
