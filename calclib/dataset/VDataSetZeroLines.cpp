// The zero lines of a ride as the ride file stores them.

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"

VZeroLine& VDataSet::GetZeroLine(std::int32_t code)
{
    if (auto found = lists->zeroLines.find(code); found != lists->zeroLines.end())
        return found->second;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как VZeroLine", L"");
}

bool VDataSet::LoadZeroLineMember(std::int32_t code, std::wstring& detail)
{
    // GetZeroLine throws for a code without a zero line, so false here means only that Load
    // failed. The detail is written just in that case, and a caller's text stays untouched on
    // success.
    if (GetZeroLine(code).Load(*this, code))
        return true;
    detail = L"Не удалось загрузить параметр из файла: ";
    return false;
}
