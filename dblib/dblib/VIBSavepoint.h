#pragma once

// The scope of a savepoint in a transaction that outlives it (a lent transaction the caller commits or rolls back
// later): Release keeps what the scope did and ends the savepoint; a scope left any other way, by an early return or
// by an exception (an error, the program's end), takes the transaction back to the savepoint and then releases it,
// so that the transaction goes on holding no savepoint of a scope that has ended. A failed rollback or release is
// written to the program log after the scope's own words (undoFailure) and never leaves the destructor, so it
// cannot replace the error on its way out.

#include <exception>
#include <functional>
#include <string>

class VIBDatabase;
struct VIBTransaction;

class VIBSavepoint
{
public:
    // name: an SQL identifier of the code's own, never an outside value.
    VIBSavepoint(VIBDatabase& database, VIBTransaction& transaction, const char* name, std::wstring undoFailure);
    VIBSavepoint(const VIBSavepoint&) = delete;
    VIBSavepoint& operator=(const VIBSavepoint&) = delete;
    ~VIBSavepoint();

    // Keeps the scope's work: the savepoint released; a release the server refuses throws, and the scope's end then
    // takes the work back.
    void Release();

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    std::string name;
    std::wstring undoFailure;
    bool released = false;
};

// Runs work under a savepoint of its own (name, undoFailure as VIBSavepoint's): kept when it goes through, taken back
// alone when it throws. Gives that refusal (none when the work went through), for the caller to pass on once it has
// kept what the transaction did before the work, so that one commit keeps both where the work goes through.
std::exception_ptr WorkOrItsRefusal(VIBDatabase& database, VIBTransaction& transaction, const char* name,
                                    std::wstring undoFailure, const std::function<void()>& work);
