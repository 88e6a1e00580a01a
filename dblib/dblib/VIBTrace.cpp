#include "dblib/dblib/VIBTrace.h"

#include "baselib/log/VLogStream.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <regex>

void DbLog(VDbLogLevel level, const std::wstring& text)
{
    VLogStream(static_cast<int>(level)) << text;
}

std::wstring MaskSqlSecrets(const std::wstring& sql)
{
    // The statements of a batch pass here once each: most hold no password, and the search costs far less than
    // the expression.
    static const std::wstring keyword = L"PASSWORD";
    const auto found = std::search(sql.begin(), sql.end(), keyword.begin(), keyword.end(),
                                   [](wchar_t a, wchar_t b) { return std::towupper(a) == b; });
    if (found == sql.end())
        return sql;
    static const std::wregex secret(LR"(\b(PASSWORD\s*)('(?:[^']|'')*'?|"(?:[^"]|"")*"?))",
                                    std::regex::ECMAScript | std::regex::icase);
    return std::regex_replace(sql, secret, L"$1'***'");
}

bool IsSecretColumnName(const std::string& name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("PASSW") != std::string::npos || upper.find("PWD") != std::string::npos;
}
