/*
 * Formats single numbers as text that does not depend on the user's locale.
 */
#include "grlib/providers/ProviderTexts.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include <boost/format.hpp>

std::wstring FormatNumber(const wchar_t* pattern, double value)
{
    // The pattern must take exactly one argument, otherwise boost::format throws by default.
    return boost::str(boost::wformat(pattern, std::locale::classic()) % value);
}

std::string FixedText(double value, int decimals)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}
