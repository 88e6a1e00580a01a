#pragma once

// The bound of the program's end that SIGTERM or SIGINT sets itself, whatever the GUI thread is doing: the toolkit
// hands a signal to the program only from its event loop, which a request of the GUI thread that is never answered
// keeps from running. A handler of the signal's own, run before the toolkit's, wakes a thread of its own, which sets
// the bound after which every connection is aborted (VOpenConnections::AbortAllAfter).

#include <chrono>

// Takes the two signals in front of the handlers set now (the toolkit's), unless it has them already; the bound of the
// first call holds.
void ArmSignalRequestBound(std::chrono::milliseconds bound);
