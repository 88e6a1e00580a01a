#pragma once

// One way section of a user route: a stretch of one way of one direction between two track coordinates, and the
// number forms its coordinates take in route files and in the section dialog.

#include <cstdint>
#include <string>

struct VRouteSection
{
    std::wstring direction;
    std::wstring way;
    std::int32_t startKm = 0;
    float startM = 0;
    std::int32_t endKm = 0;
    float endM = 0;

    bool operator==(const VRouteSection& other) const = default;
};

// The section order: direction code, way code, start km, start m, each ascending; the ends play no part.
bool RouteSectionLess(const VRouteSection& a, const VRouteSection& b);

// A kilometre: an optional sign and decimal digits, nothing else, within 32 bits. Anything else is
// boost::bad_lexical_cast.
std::int32_t ParseRouteKm(const std::string& text);
// A metre: a decimal number with optional sign, fraction and exponent. Anything else, not-a-number and the
// infinities included, is boost::bad_lexical_cast.
float ParseRouteMetres(const std::string& text);
