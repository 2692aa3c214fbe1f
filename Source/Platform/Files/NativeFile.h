#pragma once

// The file type the program uses: the POSIX one where the system has it, the
// standard library one elsewhere (or everywhere with TALOX_PORTABLE_FILES).

#if defined(_WIN32) || defined(TALOX_PORTABLE_FILES)
#include "Platform/Files/PortableFile.h"
using FNativeFile = FPortableFile;
#else
#include "Platform/Files/PosixFile.h"
using FNativeFile = FPosixFile;
#endif
