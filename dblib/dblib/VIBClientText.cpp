#include "dblib/dblib/VIBClientText.h"

#include "baselib/strlib/Strings.h"

std::string WStringToClient(const std::wstring& text)
{
    return WStringToCp1251(text);
}

std::wstring ClientToWString(const std::string& bytes)
{
    // A byte without a CP1251 character loses only itself, not the server's whole text.
    return Cp1251ToWStringReplacing(bytes, L'?');
}

std::string LocalToClient(const std::string& text)
{
    return WStringToClient(StringToWString(text));
}

std::string ClientToLocal(const std::string& bytes)
{
    return WStringToString(ClientToWString(bytes));
}

std::wstring DecodeClientMessage(const std::string& bytes)
{
    return IsUtf8Text(bytes) ? Utf8ToWString(bytes) : ClientToWString(bytes);
}
