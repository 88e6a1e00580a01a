#include "baselib/singleton/VSingleton.h"

#include "baselib/strlib/VException.h"

#include <boost/core/demangle.hpp>
#include <boost/format.hpp>

std::string SingletonTypeName(const std::type_info& type)
{
    return "class " + boost::core::demangle(type.name());
}

void ThrowSingletonNotInitialized(const std::type_info& type)
{
    const std::wstring message =
        boost::str(boost::wformat(L"Object %1% is not initialaized.") % StringToWString(SingletonTypeName(type)));
    LOCATION_ERROR(message);
}
