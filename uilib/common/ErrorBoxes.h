#pragma once

// The error boxes of the windows' catch handlers: each writes the error to the program log first (level 1),
// then shows the toolkit's plain box captioned "Ошибка" with the error icon. The box leaves out the source places
// of the text ("DocumentFunctions.cpp:178", WithoutLocation); the log line keeps them. They never throw, so a
// handler can end in one of them; VException::ShowMessage is the third, a member of the exception class.

#include <exception>
#include <functional>
#include <string>

class wxWindow;

// The text as it stands; the parent may be null.
void ShowErrorMessage(const std::wstring& text, wxWindow* parent);
// what() in the local code page.
void ShowStdExceptionMessage(const std::exception& error, wxWindow* parent);
// In a catch (...) handler: shows the error being handled as VException::ShowMessage or ShowStdExceptionMessage
// shows it; anything that is no error (a VUserException) is rethrown.
void ShowCurrentError(wxWindow* parent);
// Runs the action; a VException or std::exception it throws is shown in one of the boxes above over the parent
// (which may be null) and goes no further. True when the action ended without throwing.
bool ShowingErrors(wxWindow* parent, const std::function<void()>& action);
// What a work on another thread raised, shown as ShowingErrors shows it; true when the error is null.
bool ShowRaised(std::exception_ptr error, wxWindow* parent);
