/*
 * Presents the gap and creep records of a ride as points for the x-ordered base class. A record
 * holds a frame index and a value, so x comes from the ride's coordinate series and y from the
 * record itself. The constructors load the list before any accessor reads it, and the data set is
 * shared, so changes to its lists show at the next call. Records are passed on in list order
 * without sorting, and the base's searches rely on that order being ascending in x.
 */
#include "grlib/providers/VZazorData.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/signal/VZazor.h"
#include "grlib/providers/ProviderTexts.h"

VZazorData::VZazorData(std::shared_ptr<VDataSet> dataSet, std::int32_t code) : dataSet(std::move(dataSet)), code(code)
{
    // The parameter of the same name was moved from and is now empty, so the member has to be
    // named through this.
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(code);
    // A code of no gap list is refused here rather than at the first drawing.
    this->dataSet->GetZazorList(code);
}

std::uint64_t VZazorData::GetCount() const
{
    return dataSet->GetZazorList(code).GetCount();
}

double VZazorData::GetX(std::uint64_t index) const
{
    // Two look-ups: the record gives its frame, then the frame picks the coordinate. A record with
    // index 400 lies at item 400 of the coordinates.
    const VZazor& gap = dataSet->GetZazorList(code).GetItem(index);
    return dataSet->GetAbsCoord().GetItem(static_cast<std::uint64_t>(gap.index));
}

double VZazorData::GetY(std::uint64_t index) const
{
    return dataSet->GetZazorList(code).GetItem(index).GetValue();
}

std::uint64_t VZazorData::GetFlags(std::uint64_t index) const
{
    return dataSet->GetZazorList(code).GetItem(index).corrupt != 0 ? 1 : 0;
}

std::wstring VZazorData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.0f", GetY(index));
}

double VZazorData::GetMaxY() const
{
    // Starting from 0 settles the empty list; widths 8, 14 and 11 give 14. Records marked corrupt
    // count too.
    double widest = 0;
    for (const VZazor& gap : dataSet->GetZazorList(code).GetRecords())
        widest = std::max(widest, static_cast<double>(gap.GetValue()));
    return widest;
}

VUgonData::VUgonData(std::shared_ptr<VDataSet> dataSet, std::int32_t code) : dataSet(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(code);
    // A code of no creep list is refused here rather than at the first drawing.
    this->dataSet->GetUgonList(code);
}

std::uint64_t VUgonData::GetCount() const
{
    return dataSet->GetUgonList(code).GetCount();
}

double VUgonData::GetX(std::uint64_t index) const
{
    return dataSet->GetAbsCoord().GetItem(dataSet->GetUgonList(code).GetItem(index).index);
}

double VUgonData::GetY(std::uint64_t index) const
{
    return dataSet->GetUgonList(code).GetItem(index).value;
}

std::uint64_t VUgonData::GetFlags(std::uint64_t index) const
{
    return dataSet->GetUgonList(code).GetItem(index).corrupt ? 1 : 0;
}

std::wstring VUgonData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.1f", GetY(index));
}

double VUgonData::GetMinY() const
{
    // Starting from 0 keeps the zero line in range: values 3 and 7 give 0 here and 7 in GetMaxY,
    // values -2 and 5 give -2 and 5.
    double lowest = 0;
    for (const VUgon& record : dataSet->GetUgonList(code).GetRecords())
        lowest = std::min(lowest, static_cast<double>(record.value));
    return lowest;
}

double VUgonData::GetMaxY() const
{
    double highest = 0;
    for (const VUgon& record : dataSet->GetUgonList(code).GetRecords())
        highest = std::max(highest, static_cast<double>(record.value));
    return highest;
}
