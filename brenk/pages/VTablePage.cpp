/*
 * Builds the condition naming a row by its identifier or, that being null, old values.
 */
#include "brenk/pages/VTablePage.h"

std::wstring RowIdentity(std::size_t idColumn, const std::wstring& fallback)
{
    const std::wstring id = L"cast('$OLD_#" + std::to_wstring(idColumn) + L"' as bigint)";
    return L"(id=" + id + L" or (" + id + L" is null and " + fallback + L"))";
}
