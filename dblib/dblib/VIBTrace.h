#pragma once

// How the database layer writes to the program log, and what it keeps out of the SQL trace.

#include <string>

enum class VDbLogLevel : int
{
    Error = 1,
    Warn = 2,
    Info = 3,
    Debug = 4,
    // SQL trace: the file only, never the log pane.
    Sql = 100,
};

void DbLog(VDbLogLevel level, const std::wstring& text);
// The same for a text that the caller hands over: the log keeps it without a copy.
void DbLog(VDbLogLevel level, std::wstring&& text);

// The SQL text with the literal after every PASSWORD keyword (CREATE USER, ALTER USER, attach and
// EXECUTE STATEMENT ... ON EXTERNAL texts) replaced by '***', so that the trace never shows a password.
std::wstring MaskSqlSecrets(const std::wstring& sql);
// The same for a text that the caller hands over: one without a password comes back as it is, without a copy.
std::wstring MaskSqlSecrets(std::wstring&& sql);

// Whether a column name says that its values are passwords (PASSWORD, PASSWD, PWD in any case).
bool IsSecretColumnName(const std::string& name);
