/*
 * Guards a row's replacement with one named savepoint, whose open and refused flags make the
 * rollback happen at most once and let Close report the refusal and clear it.
 */
#include "brenk/ekasui/VEkasuiRowSavepoint.h"

#include "dblib/dblib/VIBDatabase.h"

#include <utility>

VEkasuiRowSavepoint::VEkasuiRowSavepoint(VIBDatabase& database, VIBTransaction& transaction)
    : database(database), transaction(transaction)
{
}

void VEkasuiRowSavepoint::Open()
{
    database.ExecuteImmediate(transaction, "savepoint ekasui_replacing_row");
    open = true;
    refused = false;
}

void VEkasuiRowSavepoint::Refused()
{
    if (!open || refused)
        return;
    // Rolling back leaves the savepoint itself in place, so Close still has to release it.
    database.ExecuteImmediate(transaction, "rollback to savepoint ekasui_replacing_row");
    refused = true;
}

void VEkasuiRowSavepoint::Release()
{
    database.ExecuteImmediate(transaction, "release savepoint ekasui_replacing_row only");
}

bool VEkasuiRowSavepoint::Close()
{
    if (open)
        Release();
    open = false;
    return !std::exchange(refused, false);
}
