/*
 * Finds the account for the service manager. A password in the descriptions wins outright;
 * otherwise the installation's password file fills the account, and in both cases a user named in
 * the descriptions has the last word. ApplyServiceAccount then hands the result to
 * SetServiceAdminAccount for the whole process.
 */
#include "uilib/database/ServiceAccountSetting.h"

#include <optional>
#include <vector>

#include <wx/confbase.h>

#include "baselib/strlib/WholeFiles.h"
#include "uilib/program/SettingsFile.h"

namespace
{
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A shell assignment's value without its quotes.
std::string Unquoted(const std::string& value)
{
    // Only the same quote at both ends is dropped: 'ab' gives ab, while 'ab stays as it is. The
    // size test keeps a value that is one lone quote from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The account of the installation's file; a file not read to its end or one without a password changes nothing.
void ReadPasswordFile(const std::string& path, VServiceAccount& account)
{
    const std::optional<std::vector<std::string>> lines = ReadFileLines(path);
    if (!lines)
        return;
    std::string user;
    std::string password;
    for (std::string line : *lines)
    {
        line = Trimmed(line);
        // The first equals sign splits the line, so the value may hold more of them:
        // ISC_PASSWORD=a=b gives a=b.
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Unquoted(Trimmed(line.substr(equals + 1)));
        if (key == "ISC_USER")
            user = value;
        else if (key == "ISC_PASSWORD")
            password = value;
    }
    if (password.empty())
        return;
    // The user is replaced only when the file names one, so a file with a password alone keeps the
    // account's default user.
    account.password = password;
    if (!user.empty())
        account.user = user;
}
} // namespace

VServiceAccount ReadServiceAccount(const wxConfigBase& descriptions, const std::string& passwordFile)
{
    VServiceAccount account;
    wxString user;
    if (const std::optional<wxString> password = ReadVerbatimSetting(descriptions, L"ServicePassword"))
    {
        account.password = password->utf8_string();
        // Read returns false for an absent key, and the default user then stays.
        if (descriptions.Read("ServiceUser", &user))
            account.user = user.utf8_string();
        return account;
    }
    ReadPasswordFile(passwordFile, account);
    if (descriptions.Read("ServiceUser", &user))
        account.user = user.utf8_string();
    return account;
}

void ApplyServiceAccount(const wxConfigBase& descriptions)
{
    SetServiceAdminAccount(ReadServiceAccount(descriptions));
}
