#pragma once

// The "О программе" box: the program's title line with the versions of the program, the libraries and the
// database server and client.

#include <string>

// The text of the box: title, revision, branch, build date (in Russian) and time, toolkit, cairo and boost
// versions, the local database server's line and the client library's version, one per line.
std::wstring AboutBoxText(const std::wstring& title);
// Shows the text in a plain box captioned "О программе" with an OK button, no parent.
void ShowAboutBox(const std::wstring& title);

// The compiler's build date ("Dec 28 2026", a single-digit day padded with a blank) in Russian: "28 декабря 2026".
// A text of another form stays as it is.
std::wstring RussianBuildDate(const std::string& compilerDate);

// The line of the local database server, as the about box and the start of the program log give it: "Локальный
// сервер: " and the version of the server on 127.0.0.1 asked with the service account, as GetServerVersion asks it
// ("запущен, версия не получена (вход отклонен)" for a server that refuses the account); where no server runs,
// "Локальный сервер не запущен; используется встроенная база" (a database without a server opens through the
// client's embedded engine).
std::wstring LocalServerLine();
