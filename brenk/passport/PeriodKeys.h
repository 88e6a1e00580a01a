#pragma once

// The unique key of every period table (ADM_WAY_ID, START_DATE; in APR_SPEED_TR_PERIOD with ENU_TYPE_TRAIN_ID
// between them), by which the database holds a way's period of a start once, whatever programs make it at the same
// time (RowMadeMeanwhile.h). sql/create.sql gives it to every period table; a database of an earlier release lacks it
// in six of them, which the bring-up knows by name (no other table, a table of the user's own never, is touched), and
// may hold there several periods of one way and start, which two imports of one road at once made, the way's rows
// split between them. Brought up once, before an import starts: first the periods of one way and start merge, in a
// transaction of their own, into the one of the lowest id, which takes the rows of every table that refers to the
// others, and the latest end of those with rows under them (of them all when none has) (nothing stored is lost; a row
// that its own table's key refuses there keeps the whole merge from going), and the others go; then the keys are
// added, in a transaction of their own. A kill or a power cut leaves each step whole or undone (the server rolls the
// transaction back). The writers of periods lock the way before they make one (RowMadeMeanwhile.h), so that a
// database that lacks the keys, in the editor's own transaction too, gets no period twice meanwhile.

#include "brenk/passport/StructureLook.h"

#include <string>

class VIBDatabase;

// The line that tells the user what was done, or why it could not be (which the program log has too); empty when
// every period table had its key. Throws only when the structure cannot even be read.
std::wstring BringUpPeriodKeys(VIBDatabase& database);
// The bring-up's look (StructureLook.h): the period tables without their key.
VStructureLook PeriodKeysLook();
