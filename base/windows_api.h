#pragma once

// The Win32 API, as every Windows source of this project includes it: without the min and
// max macros, which would hide std::min and std::max, and without the parts it never uses.
// The layer check counts this header as the Win32 API itself.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
