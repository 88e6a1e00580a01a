/*
 * Builds and raises the error for a singleton read before it was filled; the place reported is
 * this file's, not the reader's.
 */
#include "baselib/singleton/VSingleton.h"

#include "baselib/strlib/VException.h"

#include <boost/format.hpp>

#include <string>

void ThrowSingletonNotInitialized(const char* className)
{
    const std::wstring message = boost::str(boost::wformat(L"Object %1% is not initialaized.") %
                                            StringToWString(std::string("class ") + className));
    LOCATION_ERROR(message);
}
