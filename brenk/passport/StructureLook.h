#pragma once

// What the bring-ups of a database of an earlier release look for before an import: each a part of a query of the
// catalogue (its FROM and WHERE) whose rows are what the bring-up would change, none once the database is brought
// up. The looks of several bring-ups go in one query of their counts, so that a database brought up already, as every
// import after the first finds it, costs the import one statement in its own transaction and no transaction of the
// bring-ups' own.

#include "dblib/dblib/VIBField.h"

#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

struct VStructureLook
{
    // "from ... where ...", with its parameters in their order.
    std::string rows;
    std::vector<VIBField> params;
};

// Whether no look finds a row, read in the transaction given by one query whose row comes with its execution; throws
// what the database throws.
bool NothingToBringUp(VIBDatabase& database, VIBTransaction& transaction, const std::vector<VStructureLook>& looks);
