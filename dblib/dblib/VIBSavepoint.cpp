/*
 * Sets a savepoint when the scope opens and undoes the work done since when it closes, unless
 * Release went through first. WorkOrItsRefusal runs a callable inside such a scope and returns its
 * exception as a value. The caller's transaction must already be started and is neither committed
 * nor rolled back here.
 */
#include "dblib/dblib/VIBSavepoint.h"

#include "baselib/strlib/CurrentError.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTrace.h"

#include <utility>

VIBSavepoint::VIBSavepoint(VIBDatabase& database, VIBTransaction& transaction, const char* name,
                           std::wstring undoFailure)
    : database(database), transaction(transaction), name(name), undoFailure(std::move(undoFailure))
{
    database.ExecuteImmediate(transaction, ("savepoint " + this->name).c_str());
}

void VIBSavepoint::Release()
{
    // Without "only" Firebird would also release the savepoints set after this one.
    database.ExecuteImmediate(transaction, ("release savepoint " + name + " only").c_str());
    released = true;
}

VIBSavepoint::~VIBSavepoint()
{
    // A closed connection or an ended transaction has ended the savepoint with it.
    if (released || transaction.handle == 0 || !database.IsConnected())
        return;
    try
    {
        database.ExecuteImmediate(transaction, ("rollback to savepoint " + name).c_str());
        // Rolling back to a savepoint leaves it in place, so it is released separately.
        Release();
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, undoFailure + L": " + CurrentExceptionText(VErrorText::Text));
    }
}

std::exception_ptr WorkOrItsRefusal(VIBDatabase& database, VIBTransaction& transaction, const char* name,
                                    std::wstring undoFailure, const std::function<void()>& work)
{
    VIBSavepoint scope(database, transaction, name, std::move(undoFailure));
    try
    {
        work();
        scope.Release();
    }
    catch (...)
    {
        return std::current_exception();
    }
    return nullptr;
}
