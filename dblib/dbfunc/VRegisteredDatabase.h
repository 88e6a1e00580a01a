#pragma once

// One configured database of the description configuration (".databases") and its one-line text form:
// name;server;path;rides folder;backup reminder days;validation reminder days.

#include <cstdint>
#include <string>

struct VRegisteredDatabase
{
    // Days without a backup or a validation after which no reminder is ever given.
    static constexpr std::int32_t NeverWarn = 2147483647;

    std::wstring name;
    // A new entry of the list dialog starts with "localhost".
    std::wstring server;
    // The database file as the server sees it.
    std::wstring path;
    std::wstring ridesFolder;
    std::int32_t backupWarnDays = NeverWarn;
    std::int32_t checkWarnDays = NeverWarn;

    // The six fields joined by ";", the limits as decimal integers.
    std::wstring GetText() const;
    // "server:path", the path alone without a server.
    std::wstring GetConnectionString() const;
};

// An empty text gives a fresh description; four, five or six ";"-separated parts give the fields they hold
// (a missing backup limit is 7, a missing validation limit NeverWarn). Any other count throws
// std::runtime_error "Ошибка разбора строки: <text> <file>:<line>".
VRegisteredDatabase ParseDatabaseString(const std::wstring& text);

// The leading integer of a text as the C library's atoi reads it: blanks skipped, an optional sign, digits up
// to the first other character; 0 without leading digits. Values beyond 32 bits are clamped.
std::int32_t LeadingInteger(const std::wstring& text);

// Whether a text typed for a field can be stored in the text form (it holds no ";").
bool IsStorableField(const std::wstring& text);
