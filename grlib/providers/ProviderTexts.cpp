#include "grlib/providers/ProviderTexts.h"

#include <locale>

#include <boost/format.hpp>

std::wstring FormatNumber(const wchar_t* pattern, double value)
{
    return boost::str(boost::wformat(pattern, std::locale::classic()) % value);
}
