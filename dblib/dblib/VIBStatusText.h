#pragma once

// Readable texts of the Firebird client's status vectors, with the database's constraint names replaced by
// sentences that tell the user which rule the data broke.

#include <ibase.h>

#include <map>
#include <string>

// The status vector of one client call: ISC_STATUS_LENGTH words in the client's layout.
using VIBStatusVector = ISC_STATUS_ARRAY;

// A call failed when word 0 is 1 and word 1 is not 0.
bool StatusFailed(const ISC_STATUS* status);

// The messages of the vector (each followed by one blank) or "Success!", constraint names replaced;
// a narrow text in the local code page.
std::string StatusVectorToText(const ISC_STATUS* status);

// Constraint name (upper case) -> message; built once, read-only afterwards.
const std::map<std::wstring, std::wstring>& ConstraintMessages();

// Replaces every whole constraint name of the text (any letter case) by its message.
std::wstring ReplaceConstraintNames(const std::wstring& text);

// VIBException (VIBException.h) whose std::runtime_error text is "%1% %2%:%3%" with the status text, the source
// file and the line; as a VException its message is the status text. A write refused for want of room on the disk
// (DiskFullRefusal.h), or a change of rows that another transaction changed (RowConflictRefusal.h), is told as such.
[[noreturn]] void ThrowStatusError(const ISC_STATUS* status, const char* path, int line);
#define STATUS_ERROR(status) ThrowStatusError((status), __FILE__, __LINE__)
