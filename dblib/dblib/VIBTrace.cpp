#include "dblib/dblib/VIBTrace.h"

#include "baselib/log/VProgramLog.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <regex>
#include <string_view>

namespace
{
// Whether the text holds the keyword PASSWORD in any case. A batch's statements pass here once each and most hold
// no password: the scan looks for the first letter alone (only 'p' and 'P' are 'P' in upper case) and compares the
// rest where it finds one.
bool MayHoldSecret(const std::wstring& sql)
{
    static constexpr std::wstring_view rest = L"ASSWORD";
    const auto sameLetter = [](wchar_t a, wchar_t b) { return static_cast<wint_t>(a) == std::towupper(b); };
    for (std::size_t at = 0; at + rest.size() < sql.size(); ++at)
        if ((sql[at] == L'P' || sql[at] == L'p') &&
            std::equal(rest.begin(), rest.end(), sql.begin() + static_cast<std::ptrdiff_t>(at + 1), sameLetter))
            return true;
    return false;
}

const std::wregex& SecretLiteral()
{
    static const std::wregex secret(LR"(\b(PASSWORD\s*)('(?:[^']|'')*'?|"(?:[^"]|"")*"?))",
                                    std::regex::ECMAScript | std::regex::icase);
    return secret;
}
} // namespace

void DbLog(VDbLogLevel level, const std::wstring& text)
{
    DbLog(level, std::wstring(text));
}

void DbLog(VDbLogLevel level, std::wstring&& text)
{
    // The record takes the text as it is, without a stream and its copies between.
    try
    {
        VProgramLog::Instance().Write(VLogRecord(std::move(text), static_cast<int>(level)));
    }
    catch (...)
    {
        // A log that cannot take the message must not turn the database work into a failure.
    }
}

std::wstring MaskSqlSecrets(const std::wstring& sql)
{
    return MaskSqlSecrets(std::wstring(sql));
}

std::wstring MaskSqlSecrets(std::wstring&& sql)
{
    if (!MayHoldSecret(sql))
        return std::move(sql);
    return std::regex_replace(sql, SecretLiteral(), L"$1'***'");
}

bool IsSecretColumnName(const std::string& name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("PASSW") != std::string::npos || upper.find("PWD") != std::string::npos;
}
