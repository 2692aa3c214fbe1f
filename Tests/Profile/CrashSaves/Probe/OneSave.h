#pragma once

// One save in a process of its own, for tests that run a writer elsewhere
// (in another pid namespace, say) and meet it with saves and loads of their
// own:
//   CrashSavesProbe save WRITER FOLDER VERSION [no-flags]
//   CrashSavesProbe paused WRITER FOLDER VERSION RENAMES [no-flags]
//   CrashSavesProbe load WRITER FOLDER
// "save" saves the version once. "paused" does the same, but stops right
// before the RENAMES-th rename of its save's files and folders (the first is
// 1; those of the folder's lock file do not count), prints "paused"
// and goes on once a line arrives on its standard input. Both print "saved
// in T ms" or "failed in T ms", and end with 0 when the save reported
// success, 1 when it did not, 2 on a refused call.
// "load" loads the writer's one save (the default slot for the session
// writers) with the game's own loaders and prints "version N in T ms" (0),
// or "no whole version in T ms" (1).
// With no-flags the writer goes the ways of a file system that refuses the
// rename flags.

#include <string_view>
#include <vector>

namespace CrashSaves
{
// Whether the arguments (the program's own, without its name) name one of
// the roles above.
bool IsOneSaveRole(const std::vector<std::string_view>& Arguments);

int RunOneSave(const std::vector<std::string_view>& Arguments);
} // namespace CrashSaves
