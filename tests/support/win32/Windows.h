// Gateway of the Windows test helpers: the one header that brings in
// <windows.h>, with the lean set of declarations (which leaves Winsock 2 free
// to follow) and without the min/max macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
