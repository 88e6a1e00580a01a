#pragma once

// A failure that the Firebird client reported in a status vector, raised with the vector's native codes beside
// its text, so that a caller can tell a lock conflict from a broken constraint without reading the message.
//
// The class is both kinds of error this layer has always raised: a VSimpleException (a message for the user and
// the status text as details) and a std::runtime_error (the text a runtime failure of the layer gives), so every
// handler written for either kind still catches it.

#include "baselib/strlib/VException.h"

#include <ibase.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class VIBException : public VSimpleException, public std::runtime_error
{
public:
    // runtimeText is what std::exception::what() gives; empty, it is the narrow message, a blank and the details.
    VIBException(const std::wstring& message, const std::wstring& details, const ISC_STATUS* status, const char* path,
                 int line, const std::string& runtimeText = std::string());

    // Through the class itself, what() is the message for the user, as for every VException.
    using VSimpleException::what;

    // The error code of the vector's first error (its word 1, an isc_* / GDS code); 0 when it reported none.
    ISC_STATUS GetCode() const { return codes.empty() ? 0 : codes.front(); }
    // The error codes of the vector's errors, in order; warnings are not among them.
    const std::vector<ISC_STATUS>& GetCodes() const { return codes; }
    bool HasCode(ISC_STATUS code) const;
    // The SQL code of the vector (isc_sqlcode): -803 for a duplicate key, -913 for a lock or update conflict.
    ISC_LONG GetSqlCode() const { return sqlCode; }
    // The constraint or unique index that refused a duplicate, as the engine names it in the vector (the text of the
    // message may tell a known constraint in words); empty when it names none.
    const std::wstring& GetRefusingKey() const { return refusingKey; }
    // The transaction that holds the row a change met (an update conflict, a lock timeout), as the engine names it
    // in the vector; none when it names none.
    std::optional<ISC_STATUS> GetConcurrentTransaction() const { return concurrentTransaction; }

private:
    std::vector<ISC_STATUS> codes;
    ISC_LONG sqlCode = 0;
    std::wstring refusingKey;
    std::optional<ISC_STATUS> concurrentTransaction;
};

// What a request of a lost connection is told.
inline constexpr const wchar_t* kConnectionLostMessage = L"Соединение с базой потеряно.";

// What a status is of: a request of a connection made, or the attach (or the creation of a database) that makes one,
// which has no connection to lose.
enum class VStatusOf
{
    Request,
    Attach
};

// VIBException with the message and the status text of the vector as details; a write refused for want of room on
// the disk (DiskFullRefusal.h), or a change of rows that another transaction changed (RowConflictRefusal.h), is told
// as such, the message before what to do. A request of a lost connection is told by kConnectionLostMessage in place
// of the message; an attach keeps its message whatever the server answered (a database shut down, a network that
// failed on the way).
[[noreturn]] void ThrowStatusException(const std::wstring& message, const ISC_STATUS* status, const char* path,
                                       int line, VStatusOf of = VStatusOf::Request);
#define STATUS_EXCEPTION(message, status) ThrowStatusException((message), (status), __FILE__, __LINE__)
#define ATTACH_STATUS_EXCEPTION(message, status)                                                                       \
    ThrowStatusException((message), (status), __FILE__, __LINE__, VStatusOf::Attach)
