// The raw steps of a statement whose handle and descriptor areas the caller owns.

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBException.h"

void VIBDatabase::AllocStatement(isc_stmt_handle* statement)
{
    if (statement == nullptr)
        NULL_POINTER_ERROR;
    // A handle in use is not overwritten: its statement would be lost to its owner.
    if (*statement != 0)
        throw VSIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.\nNot NULL.", L"");
    SendWithoutRoundTrip(status, [&] { return isc_dsql_allocate_statement(status, &dbHandle, statement); });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось выделить память под запрос.", status);
}

void VIBDatabase::DescribeInput(isc_stmt_handle* statement, XSQLDA* inputArea)
{
    if (statement == nullptr || inputArea == nullptr)
        NULL_POINTER_ERROR;
    SendWithoutRoundTrip(status, [&] { return isc_dsql_describe_bind(status, statement, SQLDA_VERSION1, inputArea); });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось связать входные параметры запроса.", status);
}

void VIBDatabase::DescribeOutput(isc_stmt_handle* statement, XSQLDA* outputArea)
{
    if (statement == nullptr || outputArea == nullptr)
        NULL_POINTER_ERROR;
    SendWithoutRoundTrip(status, [&] { return isc_dsql_describe(status, statement, SQLDA_VERSION1, outputArea); });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось связать выходные параметры запроса.", status);
}

void VIBDatabase::FreeStatement(isc_stmt_handle* statement)
{
    if (statement == nullptr)
        NULL_POINTER_ERROR;
    // On a connection known lost the statement is given up with it.
    if (!Release(status, [&] { return isc_dsql_free_statement(status, statement, DSQL_drop); }))
        *statement = 0;
    else if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось освободить память из-под запроса.", status);
}
