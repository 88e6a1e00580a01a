/*
 * Edits a route's sections by value; only adding sorts, so a replacement may stand out of order
 * until then.
 */
#include "report/routes/VRoute.h"

#include <algorithm>

void VRoute::AddItem(const VRouteSection& section)
{
    sections.push_back(section);
    // Stable: sections with equal keys keep their relative order.
    std::stable_sort(sections.begin(), sections.end(), RouteSectionLess);
}

void VRoute::RemoveSection(const VRouteSection& section)
{
    const auto found = std::find(sections.begin(), sections.end(), section);
    if (found != sections.end())
        sections.erase(found);
}

void VRoute::ReplaceSection(const VRouteSection& old, const VRouteSection& replacement)
{
    const auto found = std::find(sections.begin(), sections.end(), old);
    if (found != sections.end())
        *found = replacement;
}
