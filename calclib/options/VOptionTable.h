#pragma once

// The form in which the option classes keep their tables: one row per option, in the order of the option file.

#include "calclib/options/VOptionSet.h"

#include <span>

struct VOptionRow
{
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* title;
    const wchar_t* defaultValue;
    // The choices separated by ";"; nullptr for a free option.
    const wchar_t* choices = nullptr;
    VOptionKind kind = VOptionKind::Text;
    VOptionStorage storage = VOptionStorage::Plain;
};

// Choice lists that many rows share.
inline constexpr const wchar_t* YesNoChoices = L"Да;Нет";
inline constexpr const wchar_t* YesNoAutoChoices = L"Да;Нет;авто";

// Appends the rows to the set in order; a section text goes to the set's section list before its first row. A row
// whose key or section the set holds already (the table filled in again) puts its default in the option's place.
void FillOptionSet(VOptionSet& set, std::span<const VOptionRow> rows);
