#pragma once

// The refusal of a write that found the disk full (the engine's isc_io_error with the operating system's ENOSPC, or
// EDQUOT when the user's quota on the disk is spent), told in Russian: the file the engine could not write and that
// room on its disk is what lets the work go on. The same for a server's file and an embedded one.

#include <ibase.h>

#include <string>

// Throws, when the failed vector names a write refused for want of room, a VIBException that names the file and the
// full disk, with what was being done (the failure, may be empty), what to do, and the engine's text; the engine's
// codes are kept. Returns when the vector names no full disk.
void ThrowIfDiskFull(const std::wstring& failure, const ISC_STATUS* status, const char* path, int line);
