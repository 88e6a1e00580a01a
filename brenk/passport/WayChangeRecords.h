#pragma once

// The record of a way's change (srv_way_change), which the rides decoded before it are checked against, as the triggers
// of the passport tables keep it (wc_*). sql/create.sql makes them record what a database of the last release does not:
// an update of a kilometre's cached start alone (ABS_START, which the imports and the editor's command clear and
// compute again for every way) is no change of its way (wc_tpl_nst_km), and a period, a curve point, a line class or a
// test run moved to another way, or a row moved to a period of another way (none of the suite's imports and pages does
// it; an edit by hand or another program that shares the database may), changes the way it leaves as well as the one it
// joins, the lower id of the two recorded first: the imports take ways in the order of their ids, so that such a move
// beside an import waits for it and never locks against it. A database of the last release, whose structure version is
// the same, is brought to them once, before an import starts and before the editor's command over the starts, beside
// the keys of its periods (PeriodKeys.h): each trigger whose source is the last release's, or the earlier bring-up's
// (which recorded the way left after the one joined), is given today's body, all of them in a transaction of its own,
// which commits whole or leaves every trigger as it was. A trigger of that name whose source is none of them (one the
// user changed or made) is left as it is, and the program log tells why, once a program run for the database. Where
// another program's statements use the tables meanwhile and the server refuses the change, the records go on as the
// last release keeps them and the next import tries again.

#include "brenk/passport/StructureLook.h"

#include <string>

class VIBDatabase;

// The line that tells the user what was done, or why it could not be (which the program log has too); empty when no
// trigger was the last release's. Throws only when the triggers cannot even be read. With todays, also whether no
// trigger of a way's change is left to bring up afterwards (the user's own aside): what a command that writes every
// kilometre's start needs, for the last release's triggers take that for a change of every way.
std::wstring BringUpWayChangeRecords(VIBDatabase& database, bool* todays = nullptr);
// The bring-up's look (StructureLook.h): the triggers of a way's change that lack today's body, the user's own among
// them (which the bring-up leaves as they are).
VStructureLook WayChangeRecordsLook();

// The trigger's source with its line comments left out and every run of blanks and line breaks one space, without the
// AS that the server may keep before the body: two sources of the same trigger compare equal whatever their layout.
std::string SpacedTriggerSource(const std::string& source);
