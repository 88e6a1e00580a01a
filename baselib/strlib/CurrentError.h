#pragma once

// The text of the exception being handled, for the error handlers of the suite. A handler is one catch (...) clause
// that asks these for the exception; they may be called only there:
//
//   catch (...)
//   {
//       WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
//   }
//
// A VException gives its text in the form asked, a standard exception its what() taken from the local code page.

#include <string>

// Which text of a VException a handler reports.
enum class VErrorText
{
    Message,  // what()
    Text,     // GetText(): message and details
    FullText, // GetFullText(): message, details and the source place
};

inline constexpr wchar_t UnknownExceptionText[] = L"Неизвестное исключение";

// The text of the error being handled. Any other exception (a VUserException, which is no error) is rethrown, so
// that the handler takes just what handlers of VException and std::exception take.
std::wstring CurrentErrorText(VErrorText form);
// For a handler that takes every exception: any other exception gives the unknown text.
std::wstring CurrentExceptionText(VErrorText form, const std::wstring& unknown = UnknownExceptionText);
// For a handler that needs no text: rethrows the exception being handled unless it is an error.
void RethrowUnlessError();
