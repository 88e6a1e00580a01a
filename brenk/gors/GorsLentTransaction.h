#pragma once

// The conversions that the editor's commands run in its open transaction, which the main window lends them. The
// main window settles its unsaved changes first, since a failed conversion takes the whole transaction back; the
// transaction is started when it is not. An exception of the conversion rolls the transaction back and goes on to
// the caller, so that no half conversion stays behind. What a conversion leaves in the transaction is the main
// window's to save or discard.

#include <functional>

class VIBDatabase;
struct VIBTransaction;

// False, with nothing run, when the main window's question about its pending changes (confirmPendingChanges: true
// once they are saved or discarded) was answered with Cancel.
bool RunInLentTransaction(VIBDatabase& database, VIBTransaction& transaction,
                          const std::function<bool()>& confirmPendingChanges, const std::function<void()>& conversion);
