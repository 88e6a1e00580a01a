#pragma once

// The refusal of a change of rows that another transaction changed, told in Russian: the other transaction still
// holds its change and the wait for it passed this transaction's bound, or it committed the change after this one
// began (the engine tells both as an update conflict; a wait for another lock that passed its bound as a lock
// timeout). The data are busy in another program's or user's work, the change is not written, and the action may be
// repeated once that work is over. The same for a server's database and an embedded one.

#include <ibase.h>

#include <string>

// Throws, when the failed vector names such a conflict, a VIBException that says so, with what was being done (the
// failure, may be empty), what to do, and the engine's text; the engine's codes are kept, and its runtime text ends
// with the place of the call. Returns otherwise.
void ThrowIfRowConflict(const std::wstring& failure, const ISC_STATUS* status, const char* path, int line);
