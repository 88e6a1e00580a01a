#pragma once

// The refusals of the embedded engine, told in Russian: each names the file the engine could not use (the database
// file an alias names, a file of the engine's own in the lock folder) and what to do.

#include <ibase.h>

#include <string>

#include <sys/types.h>

// The error of a refused embedded attach or create of the database name (a path, or an alias of the engine's
// databases.conf): the file held by a program that cannot share it, a lock folder the user may not write, a file of
// the engine in it that the user may not open (another user's, left by a program started through sudo), a database
// shut down, a file of an on-disk structure the engine does not work with (UnsupportedStructure.h), a character set
// module the engine cannot load, a file the user may not change (read only, another owner's), a folder the user may not
// create the file in. Any other refusal is the message with the client's text. Each but the first two and the folder of
// a creation is a VIBException that keeps the engine's codes.
[[noreturn]] void ThrowEmbeddedRefusal(const std::wstring& message, const ISC_STATUS* status, const std::string& name);
// The box of a database file that a program holds which this one cannot share it with, and what to do.
[[noreturn]] void ThrowFileHeldByAnotherProgram(const std::string& file);
// The refusal of the database name whose file, of the mode given (a pipe, a device, a folder), is no database file:
// told before anything opens it, as opening some of them waits without end.
[[noreturn]] void ThrowNoDatabaseFile(const std::string& name, const std::string& file, mode_t mode);
