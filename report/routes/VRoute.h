#pragma once

// A user route: a name and its way sections, kept in the section order whenever a section is added.

#include "report/routes/VRouteSection.h"

#include <string>
#include <vector>

class VRoute
{
public:
    const std::wstring& GetName() const { return name; }
    void SetName(const std::wstring& value) { name = value; }

    // Appends a copy, then sorts all sections into the section order.
    void AddItem(const VRouteSection& section);
    void Clear() { sections.clear(); }
    // std::out_of_range past the end.
    const VRouteSection& GetItem(size_t index) const { return sections.at(index); }
    size_t GetCount() const { return sections.size(); }
    // The first section equal to the given one; nothing when there is none.
    void RemoveSection(const VRouteSection& section);
    // The first section equal to the old one takes the new value and keeps its place; nothing when there is none.
    void ReplaceSection(const VRouteSection& old, const VRouteSection& replacement);

private:
    std::wstring name;
    std::vector<VRouteSection> sections;
};
