#pragma once

// The lexical rules by which SQL scripts are cut into statements: quoted texts ('...' and "...") are never taken
// for comments or terminators, nor is anything inside a comment taken for a terminator.

#include <string>

// Removes every "--" comment together with its line break and every "/* */" comment that closes on its own line;
// comments that span lines stay, for the server reads them as part of the statement.
std::wstring RemoveScriptComments(const std::wstring& script);

// The position of the first terminator at or after start that stands outside quoted texts and comments;
// std::string::npos when there is none. The terminator is not empty.
size_t FindScriptTerminator(const std::string& text, const std::string& terminator, size_t start);
