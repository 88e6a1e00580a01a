#pragma once

// One statement in a transaction of its own, for the settings and maintenance windows.

#include <vector>

class VIBDatabase;
class VIBField;

// Runs the statement (with its parameters, when it has any) and commits; when anything fails the transaction is
// rolled back and the error thrown on.
void RunStatementInTransaction(VIBDatabase& database, const char* sql, const std::vector<VIBField>& params);
