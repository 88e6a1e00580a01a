/*
 * Holds the texts of the program's own exceptions and builds and throws the located errors of
 * internal checks. VException keeps message, details and location apart and joins them on request;
 * VSimpleException fills the location from a path and a line. The Throw functions format their
 * text with the matching text function and throw std::runtime_error, which is unrelated to
 * VException, so a handler for one does not catch the other. WithoutLocation takes such source
 * places out of a text again.
 */
#include "baselib/strlib/VException.h"

#include <boost/format.hpp>

#include <regex>
#include <stdexcept>

VException::VException(std::wstring message, std::wstring details, std::wstring location)
    : message(std::move(message)), details(std::move(details)), location(std::move(location))
{
}

VException::~VException() = default;

const std::wstring& VException::what() const { return message; }

const std::wstring& VException::GetDetails() const { return details; }

const std::wstring& VException::GetLocation() const { return location; }

// The parts are read through the virtual getters, so a derived class that overrides one changes
// the joined text too.
std::wstring VException::GetText() const { return boost::str(boost::wformat(L"%s %s") % what() % GetDetails()); }

std::wstring VException::GetFullText() const
{
    return boost::str(boost::wformat(L"%s %s %s") % what() % GetDetails() % GetLocation());
}

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details, const std::wstring& path,
                                   int line)
    : VException(message, details, boost::str(boost::wformat(L"%s:%d") % SourceFileName(path) % line))
{
}

// With no source place the location stays empty, and GetFullText then ends in a blank.
VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& details)
    : VException(message, details, std::wstring())
{
}

namespace
{
// Building the separators from narrow characters lets one template serve both string types. A path
// without a separator comes back whole; one that ends in a separator gives an empty name.
template <class String> String LastPathToken(const String& path)
{
    // Runs of separators count as one; the token after the last separator is the file part.
    const auto pos = path.find_last_of(String(1, '/') + String(1, '\\'));
    return pos == String::npos ? path : path.substr(pos + 1);
}

// Each format must use exactly the two arguments, file and line, because boost::format throws when
// the number differs. A kind without a case gets the bare place.
const char* LocationFormat(VLocationError kind)
{
    switch (kind)
    {
    case VLocationError::NullPointer:
        return "Null pointer %1%:%2%";
    case VLocationError::OutOfBounds:
        return "Out of bounds %1%:%2%";
    case VLocationError::ItemNotFound:
        return "Item not found %1%:%2%";
    case VLocationError::BadAllocation:
        return "Bad allocation %1%:%2%";
    case VLocationError::StatementTooLong:
        return "Statement too long %1%:%2%";
    case VLocationError::BadParameterCode:
        return "Bad parameter code %1%:%2%";
    }
    return "%1%:%2%";
}
}

std::string SourceFileName(const std::string& path) { return LastPathToken(path); }

std::wstring SourceFileName(const std::wstring& path) { return LastPathToken(path); }

std::string LocationErrorText(VLocationError kind, const char* path, int line)
{
    return boost::str(boost::format(LocationFormat(kind)) % SourceFileName(std::string(path)) % line);
}

std::string LocationErrorText(const std::wstring& message, const char* path, int line)
{
    // The message goes in as an argument and not as part of the format, so percent signs in it do
    // no harm.
    return boost::str(boost::format("%1% %2%:%3%") % WStringToString(message) % SourceFileName(std::string(path)) %
                      line);
}

std::string NumericErrorText(const char* path, int line)
{
    return boost::str(boost::format("Exception raised at %1%:%2%") % path % line);
}

std::wstring WithoutLocation(const std::wstring& text)
{
    // A source place is a word of its own: a C or C++ file name, a colon and the line.
    static const std::wregex place(L"(^|[ \\t]+)[^\\s]*[^\\s/\\\\]\\.(cpp|cc|cxx|c|hpp|h):[0-9]+(?=\\s|$)");
    // The blanks before a place go with it: "iconv error Strings.cpp:425" becomes "iconv error".
    // The blank after it is only looked at and stays.
    std::wstring result = std::regex_replace(text, place, L"");
    // A place at the start leaves its following blank behind; if only blanks remain, the search
    // gives npos and the whole text is erased.
    result.erase(0, result.find_first_not_of(L" \t"));
    return result;
}

void ThrowLocationError(VLocationError kind, const char* path, int line)
{
    throw std::runtime_error(LocationErrorText(kind, path, line));
}

void ThrowLocationError(const std::wstring& message, const char* path, int line)
{
    throw std::runtime_error(LocationErrorText(message, path, line));
}

void ThrowNumericError(const char* path, int line) { throw std::runtime_error(NumericErrorText(path, line)); }
