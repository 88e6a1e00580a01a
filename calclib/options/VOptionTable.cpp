#include "calclib/options/VOptionTable.h"

#include <algorithm>
#include <string>
#include <vector>

void FillOptionSet(VOptionSet& set, std::span<const VOptionRow> rows)
{
    for (const auto& row : rows)
    {
        // A set that holds the table already (its defaults set again) keeps each section and option once.
        const std::vector<std::wstring>& sections = set.GetSections();
        if (std::find(sections.begin(), sections.end(), row.section) == sections.end())
            set.AddSection(row.section);
        VOptionVar var = row.choices != nullptr
                             ? VOptionVar(row.kind, row.key, row.defaultValue, row.section, row.title, row.choices)
                             : VOptionVar(row.kind, row.key, row.defaultValue, row.section, row.title);
        var.SetStorage(row.storage);
        if (set.HasVar(row.key))
            set.GetVar(row.key) = var;
        else
            set.AddVar(var);
    }
}
