#include "dblib/dblib/VIBClientText.h"

#include "baselib/strlib/Strings.h"

#include <stdexcept>

std::string WStringToClient(const std::wstring& text)
{
    return WStringToCp1251(text);
}

std::wstring ClientToWString(const std::string& bytes)
{
    try
    {
        return Cp1251ToWString(bytes);
    }
    catch (const std::runtime_error&)
    {
        // Some byte has no CP1251 character: decode byte by byte so that only that byte is lost.
        std::wstring result;
        for (const char byte : bytes)
        {
            if (byte == '\0')
                break;
            try
            {
                result += Cp1251ToWString(std::string(1, byte));
            }
            catch (const std::runtime_error&)
            {
                result += L'?';
            }
        }
        return result;
    }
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
