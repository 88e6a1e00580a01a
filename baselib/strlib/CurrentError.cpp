/*
 * Finds out the type of the exception being handled by rethrowing it inside a try block; the catch
 * clause that takes it decides the text.
 */
#include "baselib/strlib/CurrentError.h"

#include <exception>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

std::wstring CurrentErrorText(VErrorText form)
{
    try
    {
        // With no exception being handled, a bare throw ends the process through std::terminate.
        throw;
    }
    catch (const VException& error)
    {
        switch (form)
        {
        case VErrorText::Message:
            return error.what();
        case VErrorText::Text:
            return error.GetText();
        case VErrorText::FullText:
            break;
        }
        return error.GetFullText();
    }
    catch (const std::exception& error)
    {
        return CharsToWString(error.what());
    }
}

std::wstring CurrentExceptionText(VErrorText form, const std::wstring& unknown)
{
    try
    {
        // An exception of neither error type leaves this call by its rethrow and lands in the
        // catch below.
        return CurrentErrorText(form);
    }
    catch (...)
    {
        return unknown;
    }
}

void RethrowUnlessError()
{
    try
    {
        throw;
    }
    catch (const VException&)
    {
    }
    catch (const std::exception&)
    {
    }
}
