#pragma once

// The record of a way's change (srv_way_change) that an update of its kilometres makes (the trigger wc_tpl_nst_km),
// which the rides of the way are checked against: an update that changes a kilometre's cached start alone (the cache
// cleared or computed again, by the imports and the editor's command) is no change of the way, as sql/create.sql
// makes the trigger. A database of an earlier release records every update, so that a recompute of the whole cache
// marks every way changed: its trigger is made anew once, in a transaction of its own, before the cache is written.

class VIBDatabase;
struct VIBTransaction;

// Makes the trigger anew, in a transaction of its own, when the database has the earlier one (looked at in the
// transaction given); nothing when it has the current one or none. What the database refuses of it is logged, and
// the cache's writes then go on under the earlier trigger.
void BringUpKmStartChangeRecord(VIBDatabase& database, VIBTransaction& reading);
