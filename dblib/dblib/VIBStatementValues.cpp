// The setters of the editor's inserts (fixed text, dates, NULL, scaled numbers), the insert's text with its
// values and copies of its values.

#include "dblib/dblib/VIBStatement.h"

#include "dblib/dblib/VIBField.h"

#include "baselib/strlib/VException.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
[[noreturn]] void Refuse(const wchar_t* text)
{
    throw VSIMPLE_EXCEPTION(L"Ошибка!", text);
}
} // namespace

void VIBStatement::SetParamChar(const std::string& name, char value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_TEXT);
    char* buffer = inputStores.fixed.at(info.slot).get();
    if (info.length < 1)
        Refuse(L"VIBStatement: строка превышает максимальную длину параметра");
    if (!TakeNullFlag(info, null))
        return;
    std::memset(buffer, ' ', static_cast<size_t>(info.length));
    buffer[0] = value;
}

void VIBStatement::SetParamDate(const std::string& name, ISC_DATE value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_TYPE_DATE);
    ISC_DATE& slot = inputStores.dates.at(info.slot);
    if (TakeNullFlag(info, null))
        slot = value;
}

void VIBStatement::SetParamNull(const std::string& name)
{
    const auto found = inputs.find(name);
    if (found == inputs.end())
        Refuse(L"VIBStatement: такого параметра не существует");
    TakeNullFlag(found->second, VIBNullFlag::Null);
}

void VIBStatement::SetParamNumeric(const std::string& name, double value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_LONG);
    // A plain integer column keeps its value in another store: SetParamInt32 serves it.
    if (info.scale >= 0)
        Refuse(L"VIBStatement: тип значения не совпадает с типом параметра");
    std::int32_t& slot = inputStores.scaled.at(info.slot);
    if (null == VIBNullFlag::Null)
    {
        TakeNullFlag(info, null);
        return;
    }
    // std::round takes halves away from zero.
    const double scaled = std::round(value * std::pow(10.0, -info.scale));
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<std::int32_t>::min() ||
        scaled > std::numeric_limits<std::int32_t>::max())
        Refuse(L"VIBStatement: значение не помещается в параметр");
    TakeNullFlag(info, null);
    slot = static_cast<std::int32_t>(scaled);
}

std::string VIBStatement::GetTextWithValues() const
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << head;
    LogValues(VIBDirection::Input, out);
    out << ")" << returning;
    return out.str();
}

std::vector<VIBField> VIBStatement::GetValues() const
{
    std::vector<VIBField> values;
    const XSQLDA* area = inputArea->Get();
    values.reserve(static_cast<std::size_t>(area->sqld));
    for (short i = 0; i < area->sqld; ++i)
    {
        const XSQLVAR& entry = area->sqlvar[i];
        const bool null = (entry.sqltype & 1) != 0 && entry.sqlind != nullptr && *entry.sqlind == -1;
        if (null || (entry.sqltype & ~1) != SQL_VARYING)
        {
            values.emplace_back(entry);
            continue;
        }
        // A varying text goes over as the fixed text of its length: the same value, without its length word.
        short length = 0;
        std::memcpy(&length, entry.sqldata, sizeof length);
        VIBField text;
        text.Assign(SQL_TEXT, length > 0 ? entry.sqldata + sizeof length : "", length);
        values.push_back(std::move(text));
    }
    return values;
}
