/*
 * Runs an SQL query and keeps its rows in memory as graph points. Load does the work, first from
 * the constructor and again on each later call, with the same statement and parameters; it
 * replaces the rows and their extremes together. The accessors and the visible range then read
 * only those stored rows.
 */
#include "grlib/providers/VQueryData.h"

#include <algorithm>
#include <locale>
#include <stdexcept>

#include <boost/format.hpp>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
double NumberOf(const VIBDataHandlerParameter& result, std::size_t row, const std::wstring& name)
{
    return result.HasColumn(name) ? result.GetField(row, name).GetDouble() : 0;
}

std::wstring TextOf(const VIBDataHandlerParameter& result, std::size_t row, const std::wstring& name)
{
    return result.HasColumn(name) ? result.GetField(row, name).GetText(std::locale::classic()) : std::wstring();
}
} // namespace

VQueryData::VQueryData(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                       const std::wstring& sql, std::vector<VIBField> params)
    : database(std::move(database)), transaction(std::move(transaction)), sql(sql), params(std::move(params))
{
    // The members are tested through this->, because the parameters of the same names have been
    // moved from and are empty by now.
    if (!this->database || !this->transaction)
        NULL_POINTER_ERROR;
    // A virtual call in a constructor runs this class's Load, even when a derived class overrides
    // it.
    Load();
}

void VQueryData::Load()
{
    VIBDataHandlerParameter result;
    database->SelectReadOnly(*transaction, sql, params, result);
    if (result.GetColumnCount() < 2)
        throw std::runtime_error(WStringToString(boost::str(boost::wformat(L"Ошибка в запросе: %1%") % sql)));
    // Rows and extremes are built aside and moved in at the end, so an exception while reading a
    // field cannot leave a half-filled result.
    std::vector<Row> loaded(result.GetRowCount());
    Extremes widened;
    for (std::size_t i = 0; i < loaded.size(); ++i)
    {
        Row& row = loaded[i];
        row.x = NumberOf(result, i, L"x");
        row.y = NumberOf(result, i, L"y");
        row.sizeX = NumberOf(result, i, L"size_x");
        row.sizeY = NumberOf(result, i, L"size_y");
        row.label = TextOf(result, i, L"label");
        row.shortLabel = TextOf(result, i, L"short_label");
        row.labelX = TextOf(result, i, L"label_x");
        row.labelY = TextOf(result, i, L"label_y");
        row.flags = result.HasColumn(L"flags") ? result.GetField(i, L"flags").GetInt() : 0;
        // A negative extent reaches back from the point.
        widened.minX = std::min({widened.minX, row.x, row.x + row.sizeX});
        // Both ends of the extent count: x 10 with size_x -4 widens the range to 6 and 10, with
        // size_x 4 to 10 and 14.
        widened.maxX = std::max({widened.maxX, row.x, row.x + row.sizeX});
        widened.minY = std::min({widened.minY, row.y, row.y + row.sizeY});
        widened.maxY = std::max({widened.maxY, row.y, row.y + row.sizeY});
    }
    rows = std::move(loaded);
    extremes = widened;
}

std::uint64_t VQueryData::GetFlags(std::uint64_t index) const
{
    // The signed column value is reinterpreted, so -1 becomes a number with all 64 bits set.
    return static_cast<std::uint64_t>(rows.at(index).flags);
}

std::vector<std::uint64_t> VQueryData::GetVisibleRange(double left, double, double right, double) const
{
    if (rows.empty())
        return {};
    const auto below = [](const Row& row, double x) { return row.x < x; };
    const auto lo = static_cast<std::uint64_t>(std::lower_bound(rows.begin(), rows.end(), left, below) - rows.begin());
    const auto hi = static_cast<std::uint64_t>(std::lower_bound(rows.begin(), rows.end(), right, below) - rows.begin());
    const std::uint64_t last = rows.size() - 1;
    // An inclusive pair of first and last index. For x 0, 10, 20, 30 and a window from 12 to 18
    // both searches stop at index 2, and the result is 1 and 2. A window beyond the last row gives
    // that row twice.
    return {lo == 0 ? 0 : lo - 1, std::min(hi, last)};
}
