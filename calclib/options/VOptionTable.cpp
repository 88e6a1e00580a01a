#include "calclib/options/VOptionTable.h"

void FillOptionSet(VOptionSet& set, std::span<const VOptionRow> rows)
{
    const wchar_t* lastSection = nullptr;
    for (const auto& row : rows)
    {
        if (lastSection == nullptr || std::wstring(lastSection) != row.section)
            set.AddSection(row.section);
        lastSection = row.section;
        VOptionVar var = row.choices != nullptr
                             ? VOptionVar(row.kind, row.key, row.defaultValue, row.section, row.title, row.choices)
                             : VOptionVar(row.kind, row.key, row.defaultValue, row.section, row.title);
        var.SetStorage(row.storage);
        set.AddVar(var);
    }
}
