/*
 * Fills the blank-padded buffer of a fixed-length text parameter.
 */
#include "dblib/dblib/VIBStatement.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"

#include <cstring>

void VIBStatement::SetParamFixedString(const std::string& name, const std::string& value, VIBNullFlag null)
{
    const auto& info = Input(name, SQL_TEXT);
    // The sign is tested before the cast, since -1 as size_t would let every value pass.
    if (info.length < 0 || static_cast<size_t>(info.length) < value.size())
        throw VSIMPLE_EXCEPTION(L"Ошибка!", L"VIBStatement: строка превышает максимальную длину параметра");
    if (!TakeNullFlag(info, null))
        return;
    char* buffer = inputStores.fixed.at(info.slot).get();
    // Length 5 and "ab" give "ab" and three blanks.
    std::memset(buffer, ' ', static_cast<size_t>(info.length));
    std::memcpy(buffer, value.data(), value.size());
}
