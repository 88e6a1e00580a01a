#pragma once

// The exception classes of the suite and the location errors of internal checks.

#include <string>

#include "baselib/strlib/Strings.h"

class wxWindow;

// Base of the program's own errors: a message for the user, a detail text and the source place.
class VException
{
public:
    VException() = default;
    VException(std::wstring message, std::wstring details, std::wstring location);
    VException(const VException&) = default;
    VException& operator=(const VException&) = default;
    virtual ~VException();

    virtual const std::wstring& what() const;
    virtual const std::wstring& GetDetails() const;
    virtual const std::wstring& GetLocation() const;
    // Message, one space, details.
    virtual std::wstring GetText() const;
    // Message, space, details, space, location.
    virtual std::wstring GetFullText() const;
    // Logs the full text as an error and shows message and details in the error box of the user-interface
    // library, which defines it (uilib/common/ErrorBoxes.cpp); the parent may be null.
    void ShowMessage(wxWindow* parent) const;

private:
    std::wstring message;
    std::wstring details;
    std::wstring location;
};

// The exception that library code throws; its location is "file.ext:line".
class VSimpleException : public VException
{
public:
    VSimpleException(const std::wstring& message, const std::wstring& details, const std::wstring& path, int line);
    VSimpleException(const std::wstring& message, const std::wstring& details);
};

// The user stopped a long operation. Deliberately not a VException, so error handlers do not report it.
class VUserException
{
public:
    explicit VUserException(std::wstring message) : message(std::move(message)) {}
    const std::wstring& what() const { return message; }

private:
    std::wstring message;
};

// The last component of a source path ("a/b\\c.cpp" -> "c.cpp"); runs of separators count as one.
std::string SourceFileName(const std::string& path);
std::wstring SourceFileName(const std::wstring& path);

// The fixed texts of the location errors.
enum class VLocationError
{
    NullPointer,
    OutOfBounds,
    ItemNotFound,
    BadAllocation,
    StatementTooLong,
    BadParameterCode,
};

// Texts of the location errors, as they reach std::runtime_error::what().
std::string LocationErrorText(VLocationError kind, const char* path, int line);
std::string LocationErrorText(const std::wstring& message, const char* path, int line);
std::string NumericErrorText(const char* path, int line);
// The text without the source places that the located forms put in it (a blank and "file.cpp:12", also with a
// folder before the name): what the user is shown of an error whose log line keeps them.
std::wstring WithoutLocation(const std::wstring& text);

[[noreturn]] void ThrowLocationError(VLocationError kind, const char* path, int line);
[[noreturn]] void ThrowLocationError(const std::wstring& message, const char* path, int line);
// "Exception raised at %1%:%2%" with the whole path: a numeric routine cannot go on.
[[noreturn]] void ThrowNumericError(const char* path, int line);

#define NULL_POINTER_ERROR ThrowLocationError(VLocationError::NullPointer, __FILE__, __LINE__)
#define OUT_OF_BOUNDS_ERROR ThrowLocationError(VLocationError::OutOfBounds, __FILE__, __LINE__)
#define ITEM_NOT_FOUND_ERROR ThrowLocationError(VLocationError::ItemNotFound, __FILE__, __LINE__)
#define BAD_ALLOCATION_ERROR ThrowLocationError(VLocationError::BadAllocation, __FILE__, __LINE__)
#define STATEMENT_TOO_LONG_ERROR ThrowLocationError(VLocationError::StatementTooLong, __FILE__, __LINE__)
#define BAD_PARAMETER_CODE_ERROR ThrowLocationError(VLocationError::BadParameterCode, __FILE__, __LINE__)
// "%1% %2%:%3%" with a wide message.
#define LOCATION_ERROR(message) ThrowLocationError(message, __FILE__, __LINE__)
#define NUMERIC_ERROR ThrowNumericError(__FILE__, __LINE__)
// A VSimpleException carrying the place in the source that raised it.
#define VSIMPLE_EXCEPTION(message, details) VSimpleException((message), (details), CharsToWString(__FILE__), __LINE__)
