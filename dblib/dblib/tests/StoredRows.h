#pragma once

// The rows that a query of a test reads, each as the texts of its columns in the classic locale, every one followed
// by "|" ("7|к|"), so that the rows of two runs compare as texts.

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <locale>
#include <string>
#include <vector>

inline std::vector<std::string> StoredRows(VIBDatabase& database, VIBTransaction& transaction, const char* sql)
{
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, sql, rows);
    std::vector<std::string> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        std::string text;
        for (std::size_t column = 0; column < rows.GetColumnCount(); ++column)
            text += WStringToUtf8(rows.GetField(row, column).GetText(std::locale::classic())) + "|";
        texts.push_back(text);
    }
    return texts;
}
