#include "kesp/acquisition/ControlSource.h"

#include "baselib/time/VDateTime.h"
#include "kesp/acquisition/VKespRideDescr.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<std::int32_t> reportCounter{0};

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + EscapeJsonText(text) + L"\"";
}

std::wstring Member(const wchar_t* key, const std::wstring& quotedValue)
{
    return std::wstring(L"\"") + key + L"\": " + quotedValue;
}

std::wstring TimeStamp()
{
    const VDateTime now = VDateTime::Now();
    wchar_t text[32];
    std::swprintf(text, 32, L"%04i-%02i-%02i %02i:%02i:%02i", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    return text;
}
} // namespace

std::wstring EscapeJsonText(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'"':
            escaped += L"\\\"";
            break;
        case L'\\':
            escaped += L"\\\\";
            break;
        case L'\n':
            escaped += L"\\n";
            break;
        case L'\r':
            escaped += L"\\r";
            break;
        case L'\t':
            escaped += L"\\t";
            break;
        default:
            if (c < 0x20)
            {
                wchar_t code[8];
                std::swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                escaped += code;
            }
            else
                escaped += c;
        }
    }
    return escaped;
}

std::wstring MakeRouteSiteJson(const VDirWay& dirWay)
{
    return Member(L"siteid", Quoted(dirWay.roadNumber)) + L", " + Member(L"upnom", Quoted(dirWay.directionCode)) +
           L", " + Member(L"putnom", Quoted(dirWay.wayNumber));
}

std::wstring MakeOmbrikReportJson(std::int32_t code, const std::wstring& comment, const std::wstring& objectText)
{
    const std::int32_t packet = reportCounter.fetch_add(1);
    std::wstring text = L"{\n";
    text += L"  " + Member(L"meta", L"{") + L"\n";
    text += L"    " + Member(L"protocolVersion", L"\"1.0\"") + L",\n";
    text += L"   " + Member(L"softwareVersion", L"\"1.0\"") + L",\n";
    text += L"   " + Member(L"timeStamp", Quoted(TimeStamp())) + L"\n";
    text += L"  },\n";
    text += L"  " + Member(L"common", L"{") + L"\n";
    text += L"    " + Member(L"code", Quoted(std::to_wstring(code))) + L",\n";
    if (!comment.empty())
        text += L"    " + Member(L"comment", Quoted(comment)) + L",\n";
    if (!objectText.empty())
        text += L"    " + Member(L"ombrik", objectText) + L", \n";
    text += L"    " + Member(L"NumPac", Quoted(std::to_wstring(packet))) + L"\n";
    text += L"  }\n";
    text += L"}\n";
    return text;
}
