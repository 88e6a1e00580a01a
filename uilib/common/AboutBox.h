#pragma once

// The "О программе" box: the program's title line with the versions of the program, the libraries and the
// database server and client.

#include <string>

// The text of the box: title, revision, branch, build date and time, toolkit, cairo and boost versions, the
// local database server's version and the client library's version, one per line.
std::wstring AboutBoxText(const std::wstring& title);
// Shows the text in a plain box captioned "О программе" with an OK button, no parent.
void ShowAboutBox(const std::wstring& title);
