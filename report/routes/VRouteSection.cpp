/*
 * Orders route sections by where they start and turns coordinate text into numbers, throwing on
 * bad text.
 */
#include "report/routes/VRouteSection.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <tuple>

bool RouteSectionLess(const VRouteSection& a, const VRouteSection& b)
{
    return std::tie(a.direction, a.way, a.startKm, a.startM) < std::tie(b.direction, b.way, b.startKm, b.startM);
}

std::int32_t ParseRouteKm(const std::string& text)
{
    return boost::lexical_cast<std::int32_t>(text);
}

float ParseRouteMetres(const std::string& text)
{
    const float value = boost::lexical_cast<float>(text);
    // lexical_cast accepts "nan" and "inf"; a NaN start would break the ordering above.
    if (!std::isfinite(value))
        throw boost::bad_lexical_cast(typeid(std::string), typeid(float));
    return value;
}
