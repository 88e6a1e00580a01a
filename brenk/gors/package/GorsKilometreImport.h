#pragma once

// The non-standard kilometres of a GORS package (package KM) into TPL_NST_KM under each way's current period: the
// kilometre's number and the metres at which it begins and ends, as the package gives them; no length and no
// absolute start (the driver computes the starts after the import). The database's trigger that computes the
// absolute starts row by row is switched off for the import and switched on again on every way out of it.

#include "brenk/gors/package/VGorsImportRun.h"

#include <functional>
#include <string>

class VIBDatabase;
struct VIBTransaction;

// A trigger switched off for a scope: inactive and committed at construction, so that the caller's transaction
// goes on in a new one; Restore switches it on in the caller's transaction (committed with the caller's work).
// Left by an error (also one after Restore, before the caller's commit) or without Restore, the scope rolls the
// caller's transaction back and switches the trigger on in a transaction of its own; a failure of that is logged
// and never leaves the destructor. Before that rollback, quiesce (when given) ends the caller's work that still runs
// in the transaction on another thread (a commit step on its way to the server); it must not throw.
class VTriggerSwitchedOff
{
public:
    VTriggerSwitchedOff(VIBDatabase& database, VIBTransaction& transaction, std::string trigger,
                        std::function<void()> quiesce = {});
    VTriggerSwitchedOff(const VTriggerSwitchedOff&) = delete;
    VTriggerSwitchedOff& operator=(const VTriggerSwitchedOff&) = delete;
    ~VTriggerSwitchedOff();

    void Restore();

private:
    std::string Statement(bool active) const;

    VIBDatabase& database;
    VIBTransaction& transaction;
    std::string trigger;
    std::function<void()> quiesce;
    // Exceptions already in flight when the scope began; more of them at its end means it is left by one.
    int exceptionsAtStart;
    bool restored = false;
};

const VGorsImporter& GorsKilometreImporter();
