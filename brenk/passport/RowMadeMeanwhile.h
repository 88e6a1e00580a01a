#pragma once

// A row that a unique key of the database holds once (a way's period, a direction by its code, a way by its
// direction and code), which an import makes when it finds none: another program importing at the same time may make
// the same row. The insert of the second then waits for the first one's transaction, and the key refuses it once that
// commits (or the wait passes its bound while the first still holds the row): nothing is written twice, and the
// row to use is the other program's, read again.

#include <functional>
#include <string>

// Runs the insert. False when the key refused it so, which the program log tells with what the row is; any other
// error goes on to the caller.
bool InsertUnlessMadeMeanwhile(const std::function<void()>& insert, const std::wstring& what);
